#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace caliora {

// A UTC date-time without zone, to the microsecond. QDateTime stops at milliseconds,
// and notes are stored and exported with microseconds.
class UtcDateTime
{
public:
    UtcDateTime() = default;

    static UtcDateTime now();
    static UtcDateTime fromMicroseconds(qint64 microsecondsSinceEpoch);
    static UtcDateTime fromParts(int year, int month, int day, int hour, int minute,
                                 int second, int microsecond);

    // Reads "YYYY-MM-DD HH:MM:SS" with an optional fraction of up to six digits
    // ("T" is accepted in place of the space). Empty when the text is not such a date-time.
    static std::optional<UtcDateTime> parse(const QString &text);

    qint64 microsecondsSinceEpoch() const { return m_us; }
    int microsecond() const;

    // "YYYY-MM-DD HH:MM:SS.ffffff": the stored form, always six fraction digits.
    QString toStorageText() const;
    // "YYYY-MM-DD HH:MM:SS" followed by ".ffffff" only when the microseconds are not zero.
    QString toText(QChar separator = QLatin1Char(' ')) const;

    friend bool operator==(const UtcDateTime &, const UtcDateTime &) = default;
    friend auto operator<=>(const UtcDateTime &, const UtcDateTime &) = default;

private:
    explicit UtcDateTime(qint64 us) : m_us(us) {}
    qint64 m_us = 0;
};

} // namespace caliora

Q_DECLARE_METATYPE(caliora::UtcDateTime)
