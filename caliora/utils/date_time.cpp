#include "utils/date_time.h"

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
    // The form "YYYY-MM-DD HH:MM:SS[.f{1,6}]" ("T" for the space), read by position: a list
    // of notes parses two per row, and a regular expression per date-time was most of
    // reading them. Blanks around it are allowed, as QString::trimmed() takes them off.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    const qsizetype length = end - begin;
    constexpr qsizetype kWhole = 19; // up to the seconds
    if (length != kWhole && (length < kWhole + 2 || length > kWhole + 7))
        return std::nullopt;
    const QChar *s = text.constData() + begin;
    bool digitsOk = true;
    const auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') {
                digitsOk = false;
                return 0;
            }
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (s[4] != u'-' || s[7] != u'-' || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    int micro = 0;
    if (length > kWhole) {
        if (s[kWhole] != u'.')
            return std::nullopt;
        const qsizetype digits = length - kWhole - 1;
        micro = number(kWhole + 1, digits);
        for (qsizetype i = digits; i < 6; ++i)
            micro *= 10;
    }
    if (!digitsOk)
        return std::nullopt;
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
    const int micro = microsecond();
    const int year = int(ymd.year());
    if (year < 0 || year > 9999) {
        // Years of other widths, as QString::arg() pads and signs them.
        QString result = QStringLiteral("%1-%2-%3%4%5:%6:%7")
                             .arg(year, 4, 10, QLatin1Char('0'))
                             .arg(unsigned(ymd.month()), 2, 10, QLatin1Char('0'))
                             .arg(unsigned(ymd.day()), 2, 10, QLatin1Char('0'))
                             .arg(separator)
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
        if (micro != 0)
            result += QStringLiteral(".%1").arg(micro, 6, 10, QLatin1Char('0'));
        return result;
    }
    // Written digit by digit: a list of notes shows one per row.
    QString result(micro != 0 ? 26 : 19, Qt::Uninitialized);
    QChar *out = result.data();
    const auto put = [&out](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = QChar(u'0' + char16_t(value % 10));
            value /= 10;
        }
        out += width;
    };
    const auto mark = [&out](QChar c) { *out++ = c; };
    put(year, 4);
    mark(u'-');
    put(unsigned(ymd.month()), 2);
    mark(u'-');
    put(unsigned(ymd.day()), 2);
    mark(separator);
    put(secs / 3600, 2);
    mark(u':');
    put((secs / 60) % 60, 2);
    mark(u':');
    put(secs % 60, 2);
    if (micro != 0) {
        mark(u'.');
        put(micro, 6);
    }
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
