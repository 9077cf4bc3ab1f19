#include "support/test_support.h"
#include "ui/calculators_page.h"
#include "ui/dashboard.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_converter_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "ui/settings_page.h"

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace caliora;

namespace {

// Throws from its event handler, as a page handler whose query fails would.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw db::DatabaseError(QStringLiteral("no such table: drugs"));
        return QObject::event(event);
    }
};

// Runs the event loop as the application does, waiting for events between them (which
// QTest's waits never do, so no idle moment ever comes), until `done` or the time is up.
bool run_event_loop_until(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

class TestGuiMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_database = std::make_unique<test::TestDatabase>(db::Dialect::SQLite);
        m_database->create_tables();
        m_session = std::make_unique<db::Session>(m_database->engine());
        m_window = std::make_unique<ui::MainWindow>(*m_session);
        ui::dialogs::reset();
    }
    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_database.reset();
    }

    void windowLayout_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::newRow("all pages at once") << false;
        QTest::newRow("pages that read nothing after the first paint") << true;
    }

    void windowLayout()
    {
        QFETCH(bool, staged);
        if (staged) {
            m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                        ui::MainWindow::PageStaging::AfterFirstPaint);
            // Checked before the window is shown, when its layout imposes its own minimum.
            QCOMPARE(m_window->minimumSize(), QSize(0, 0));
            m_window->show();
            // Built when the event loop is idle, without any click.
            QVERIFY(run_event_loop_until([&] { return m_window->all_pages_built(); }));
            QCOMPARE(m_window->stack->currentIndex(), 0);
        }
        ui::MainWindow &w = *m_window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Caliora - Medical Toolkit"));
        QCOMPARE(w.size(), QSize(1200, 800));
        if (!staged)
            QCOMPARE(w.minimumSize(), QSize(0, 0));
        QCOMPARE(w.sidebar->objectName(), QStringLiteral("sidebar"));
        QCOMPARE(w.sidebar->width(), 250);
        QCOMPARE(w.stack->parentWidget()->objectName(), QStringLiteral("content"));
        QCOMPARE(w.stack->count(), 9);

        QStringList texts;
        for (QPushButton *button : w.nav_buttons) {
            texts << button->text();
            QVERIFY(button->isCheckable());
            QCOMPARE(button->height(), 50);
            QVERIFY(button->icon().isNull());
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(texts, (QStringList{"Dashboard", "Health Tools", "Calculators", "Medical Abbreviations",
                                     "Medical German", "Normal Values", "Notes", "Unit Converter", "Settings"}));
        const QList<QWidget *> pages{w.dashboard_page, w.health_tools_page, w.calculators_page,
                                     w.medical_abbr_page, w.medical_german_page, w.normal_values_page,
                                     w.notes_page, w.medical_converter_page, w.settings_page};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(w.stack->widget(i), pages[i]);

        // The sidebar ends with the version, the project's own.
        auto *sidebarLayout = w.sidebar->layout();
        auto *footer = qobject_cast<QLabel *>(sidebarLayout->itemAt(sidebarLayout->count() - 1)->widget());
        QVERIFY(footer);
        QCOMPARE(footer->text(), QStringLiteral("v" CALIORA_VERSION));
        QCOMPARE(footer->styleSheet(), QStringLiteral("color: #555; padding: 10px;"));
        QCOMPARE(footer->alignment(), Qt::AlignCenter);
    }

    void settingsButtonStaysAtTheBottom_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("default height") << 800;
        QTest::newRow("tall window") << 1400;
    }
    void settingsButtonStaysAtTheBottom()
    {
        QFETCH(int, height);
        ui::MainWindow &w = *m_window;
        w.resize(1200, height);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int bottom = w.sidebar->height();
        // Only the footer lies below the Settings button; a stretch separates it from the rest.
        QVERIFY(w.btn_settings->geometry().bottom() > bottom - 60);
        QVERIFY(w.btn_settings->geometry().top() > w.btn_converter->geometry().bottom() + 50);
    }

    void navigationKeepsExactlyOneButtonChecked_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("staged");
        for (const bool staged : {false, true}) {
            // Staged: the clicks come before the event loop has built any waiting page.
            const auto row = [staged](const char *name, const QList<int> &clicks) {
                const QByteArray how = staged ? " (clicked before the pages that wait are built)" : "";
                QTest::newRow((name + how).constData()) << clicks << staged;
            };
            row("start", {});
            row("one page", {3});
            row("a page that waits", {2});
            row("same button twice", {1, 1});
            row("waiting page twice", {7, 7});
            row("current page at start", {0});
            row("walk", {8, 2, 7, 7, 0, 6, 5, 4});
        }
    }
    void navigationKeepsExactlyOneButtonChecked()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, staged);
        if (staged)
            m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                        ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        w.show();
        for (int index : clicks) {
            QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
            // The page is there, built, as it is shown.
            QCOMPARE(w.stack->currentIndex(), index);
            QVERIFY(w.stack->currentWidget()->layout());
        }
        const int expected = clicks.isEmpty() ? 0 : clicks.last();
        QCOMPARE(w.stack->currentIndex(), expected);
        for (int i = 0; i < w.nav_buttons.size(); ++i)
            QCOMPARE(w.nav_buttons[i]->isChecked(), i == expected);
    }

    // Staged start-up: the pages that read the database are built in the constructor, the
    // others in place of placeholders once the window has painted, or at once when shown
    // first; either way each page is built once, where the table puts it.
    void pagesThatWaitAreBuiltWhenNeeded()
    {
        m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                    ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        QCOMPARE(w.stack->count(), 9);
        QVERIFY(!w.all_pages_built());
        QVERIFY(w.dashboard_page && w.medical_abbr_page && w.medical_german_page && w.normal_values_page
                && w.notes_page);
        QVERIFY(!w.health_tools_page && !w.calculators_page && !w.medical_converter_page && !w.settings_page);

        // Not shown, nothing is built later; shown through the stack itself, the page comes.
        QVERIFY(!run_event_loop_until([&] { return w.calculators_page != nullptr; }, 200));
        w.stack->setCurrentIndex(2);
        QVERIFY(w.calculators_page);
        QCOMPARE(w.stack->currentWidget(), w.calculators_page);
        QCOMPARE(w.stack->widget(2), w.calculators_page);
        QVERIFY(!w.health_tools_page && !w.medical_converter_page);

        // The settings page built late still drives the window.
        QTest::mouseClick(w.btn_settings, Qt::LeftButton);
        QVERIFY(w.settings_page);
        QCOMPARE(w.stack->currentWidget(), w.settings_page);
        w.settings_page->theme_combo->setCurrentText(QStringLiteral("Light"));
        QCOMPARE(w.property("class").toString(), QStringLiteral("LightTheme"));

        QTest::mouseClick(w.btn_dashboard, Qt::LeftButton);
        ui::CalculatorsPage *const calculators = w.calculators_page;
        w.show();
        QVERIFY(run_event_loop_until([&] { return w.all_pages_built(); }));
        QCOMPARE(w.calculators_page, calculators);
        QCOMPARE(w.stack->count(), 9);
        const QList<QWidget *> pages{w.dashboard_page, w.health_tools_page, w.calculators_page,
                                     w.medical_abbr_page, w.medical_german_page, w.normal_values_page,
                                     w.notes_page, w.medical_converter_page, w.settings_page};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(w.stack->widget(i), pages[i]);
        QCOMPARE(w.stack->currentIndex(), 0);
        QCOMPARE(w.findChildren<ui::CalculatorsPage *>().size(), 1);
        QCOMPARE(w.findChildren<ui::SettingsPage *>().size(), 1);
    }

    void helpMenu()
    {
        ui::MainWindow &w = *m_window;
        const QList<QAction *> menus = w.menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->text(), QStringLiteral("Help"));
        const QList<QAction *> actions = menus.first()->menu()->actions();
        QStringList texts;
        for (QAction *action : actions) {
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(texts, (QStringList{"Help Info", "Check for Updates", "--", "About"}));

        for (int i = 0; i < 2; ++i)
            actions[1]->trigger();
        actions[3]->trigger();
        const auto boxes = ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(boxes[i].kind, ui::dialogs::BoxKind::Information);
            QCOMPARE(boxes[i].title, QStringLiteral("Check for Updates"));
            QCOMPARE(boxes[i].text, QStringLiteral("You are using the latest version (" CALIORA_VERSION ")."));
        }
        QCOMPARE(boxes[2].kind, ui::dialogs::BoxKind::About);
        QCOMPARE(boxes[2].title, QStringLiteral("About Caliora"));
        QVERIFY(boxes[2].text.startsWith(QStringLiteral(
            "<h3>Caliora</h3><p>Version " CALIORA_VERSION "</p><p>A comprehensive Medical Toolkit.</p>")));
    }

    // The credits name each source of the reference data with its release and say what
    // the content is not; the box is plain rich text, so the facts are read from it.
    void aboutBoxCreditsTheSources_data()
    {
        QTest::addColumn<QString>("fact");
        QTest::newRow("code set") << "ICD-10-CM";
        QTest::newRow("code release") << "FY2026 release";
        QTest::newRow("its effective date") << "1 October 2025";
        QTest::newRow("coding guidelines") << "official coding guidelines";
        QTest::newRow("review date") << "reviewed in December 2026";
        QTest::newRow("drug labels") << "US FDA prescribing information";
        QTest::newRow("essential medicines") << "WHO Model List of Essential Medicines";
        QTest::newRow("antidotes") << "toxicology guidance";
        QTest::newRow("laboratory limits") << "ADA, NCEP ATP III, WHO and KDIGO";
        QTest::newRow("calculator sources") << "published equation named on each card";
        QTest::newRow("purpose") << "For reference and education only.";
        QTest::newRow("not clinical judgement") << "does not replace clinical judgement";
        QTest::newRow("nor the official sources") << "or the current official sources";
    }

    void aboutBoxCreditsTheSources()
    {
        QFETCH(QString, fact);
        m_window->show_about();
        const auto boxes = ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("About Caliora"));
        QTextDocument document;
        document.setHtml(boxes[0].text);
        const QString shown = document.toPlainText().simplified();
        QVERIFY2(shown.contains(fact), qPrintable(shown));
    }

    void closingTheWindowEndsTheLoopWithZero()
    {
        m_window->show();
        QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void errorEscapingAHandlerGoesToStandardError()
    {
        ThrowingObject thrower;
        bool laterEventRan = false;
        test::CapturedOutput output;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTimer::singleShot(0, &thrower, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QCOMPARE(output.err(), QStringLiteral("no such table: drugs\n"));
        QCOMPARE(output.out(), QString());
    }

private:
    std::unique_ptr<test::TestDatabase> m_database;
    std::unique_ptr<db::Session> m_session;
    std::unique_ptr<ui::MainWindow> m_window;
};

CALIORA_TEST_MAIN(TestGuiMainWindow)
#include "test_gui_main_window.moc"
