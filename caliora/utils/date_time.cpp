#include "utils/date_time.h"

#include <QRegularExpression>

#include <chrono>

namespace caliora {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kMicrosPerDay = 86400 * kMicrosPerSecond;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

UtcDateTime UtcDateTime::now()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return UtcDateTime(us.count());
}

UtcDateTime UtcDateTime::fromMicroseconds(qint64 microsecondsSinceEpoch)
{
    return UtcDateTime(microsecondsSinceEpoch);
}

UtcDateTime UtcDateTime::fromParts(int year, int month, int day, int hour, int minute,
                                   int second, int microsecond)
{
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                         std::chrono::day(unsigned(day))};
    const qint64 days = date.time_since_epoch().count();
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    return UtcDateTime(days * kMicrosPerDay + seconds * kMicrosPerSecond + microsecond);
}

std::optional<UtcDateTime> UtcDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    const int micro = match.captured(7).leftJustified(6, QLatin1Char('0')).toInt();
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                          std::chrono::day(unsigned(day))};
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return fromParts(year, month, day, hour, minute, second, micro);
}

int UtcDateTime::microsecond() const
{
    return int(m_us - floorDiv(m_us, kMicrosPerSecond) * kMicrosPerSecond);
}

QString UtcDateTime::toText(QChar separator) const
{
    using namespace std::chrono;
    const qint64 days = floorDiv(m_us, kMicrosPerDay);
    const qint64 rest = m_us - days * kMicrosPerDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    const qint64 secs = rest / kMicrosPerSecond;
    QString result = QStringLiteral("%1-%2-%3%4%5:%6:%7")
                         .arg(int(ymd.year()), 4, 10, QLatin1Char('0'))
                         .arg(unsigned(ymd.month()), 2, 10, QLatin1Char('0'))
                         .arg(unsigned(ymd.day()), 2, 10, QLatin1Char('0'))
                         .arg(separator)
                         .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                         .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                         .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (const int micro = microsecond(); micro != 0)
        result += QStringLiteral(".%1").arg(micro, 6, 10, QLatin1Char('0'));
    return result;
}

QString UtcDateTime::toStorageText() const
{
    QString text = toText();
    if (microsecond() == 0)
        text += QStringLiteral(".000000");
    return text;
}

} // namespace caliora
