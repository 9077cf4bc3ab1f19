#include "ready_probe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace caliora::bench {

qint64 monotonic_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The peak resident set of this process so far, in kilobytes (Linux: VmHWM). The
// rusage of a child is no help here: it starts from the parent's peak at the fork.
long peak_resident_kb()
{
    long kb = -1;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kb = std::atol(line + 6);
                break;
            }
        }
        std::fclose(status);
    }
    return kb;
}

// Watches the window's paint events; the first time the event loop is about to block
// after one of them, the window is on screen and start-up has settled.
class IdleProbe : public QObject
{
public:
    IdleProbe(QWidget &window, std::function<bool()> settled)
        : QObject(&window)
        , m_window(window)
        , m_settled(std::move(settled))
    {
        window.installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                this, &IdleProbe::onAboutToBlock);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    void onAboutToBlock()
    {
        if (!m_reported) {
            if (!m_painted || !m_window.windowHandle() || !m_window.windowHandle()->isExposed())
                return;
            m_reported = true;
            report("ready");
        }
        if (m_settled && !m_settled())
            return;
        if (m_settled)
            report("settled");
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
        QCoreApplication::exit(0);
    }

    static void report(const char *what)
    {
        const long long now = monotonic_ns();
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("%s %lld %ld %lld\n", what, now, peak_resident_kb(),
                    static_cast<long long>(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec);
        std::fflush(stdout);
    }

    QWidget &m_window;
    std::function<bool()> m_settled;
    bool m_painted = false;
    bool m_reported = false;
};

} // namespace

void report_when_idle(QWidget &window, std::function<bool()> settled)
{
    new IdleProbe(window, std::move(settled));
}

} // namespace caliora::bench
