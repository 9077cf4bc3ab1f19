// UtcDateTime's text forms: the date-times read from the database and the "Last Updated"
// and export texts written from them. Both are read and written by position; the forms
// they accept and give are the ones below.

#include "utils/date_time.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <chrono>

using caliora::UtcDateTime;

namespace {

// The accepted form, written as a pattern: what parse() reads and nothing else.
std::optional<UtcDateTime> parse_by_pattern(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto part = [&](int n) { return match.captured(n).toInt(); };
    const std::chrono::year_month_day ymd{std::chrono::year(part(1)), std::chrono::month(unsigned(part(2))),
                                          std::chrono::day(unsigned(part(3)))};
    if (!ymd.ok() || part(4) > 23 || part(5) > 59 || part(6) > 59)
        return std::nullopt;
    return UtcDateTime::fromParts(part(1), part(2), part(3), part(4), part(5), part(6),
                                  match.captured(7).leftJustified(6, QLatin1Char('0')).toInt());
}

// The text of a date-time by QDateTime, which knows milliseconds; the microseconds are
// added by hand.
QString text_by_qdatetime(qint64 us, QChar separator)
{
    qint64 ms = us / 1000;
    qint64 microRest = us % 1000;
    if (microRest < 0) {
        microRest += 1000;
        --ms;
    }
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    QString text = dateTime.toString(QStringLiteral("yyyy-MM-dd")) + separator
        + dateTime.toString(QStringLiteral("HH:mm:ss"));
    const qint64 micro = dateTime.time().msec() * 1000 + microRest;
    if (micro != 0)
        text += QLatin1Char('.') + QString::number(micro).rightJustified(6, QLatin1Char('0'));
    return text;
}

} // namespace

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // the storage text, or empty for "not a date-time"
        const auto row = [](const char *name, const QString &text, const char *expected) {
            QTest::newRow(name) << text << QString::fromLatin1(expected);
        };
        row("seconds", QStringLiteral("2024-02-29 23:59:59"), "2024-02-29 23:59:59.000000");
        row("T for the space", QStringLiteral("2024-02-29T01:02:03"), "2024-02-29 01:02:03.000000");
        row("one fraction digit is tenths", QStringLiteral("2024-01-01 00:00:00.5"), "2024-01-01 00:00:00.500000");
        row("three digits", QStringLiteral("2024-01-01 00:00:00.123"), "2024-01-01 00:00:00.123000");
        row("six digits", QStringLiteral("2024-01-01 00:00:00.000001"), "2024-01-01 00:00:00.000001");
        row("blanks around", QStringLiteral(" \t2024-01-01 10:30:15\n"), "2024-01-01 10:30:15.000000");
        row("no-break space around", QStringLiteral("\u00a02024-01-01 10:30:15\u2028"), "2024-01-01 10:30:15.000000");
        row("year zero", QStringLiteral("0000-01-01 00:00:00"), "0000-01-01 00:00:00.000000");
        row("last second of 9999", QStringLiteral("9999-12-31 23:59:59.999999"), "9999-12-31 23:59:59.999999");
        row("seven fraction digits", QStringLiteral("2024-01-01 00:00:00.1234567"), "");
        row("dot without digits", QStringLiteral("2024-01-01 00:00:00."), "");
        row("comma before the fraction", QStringLiteral("2024-01-01 00:00:00,5"), "");
        row("no seconds", QStringLiteral("2024-01-01 00:00"), "");
        row("date only", QStringLiteral("2024-01-01"), "");
        row("two spaces", QStringLiteral("2024-01-01  00:00:00"), "");
        row("lower-case t", QStringLiteral("2024-01-01t00:00:00"), "");
        row("time zone", QStringLiteral("2024-01-01 00:00:00+00"), "");
        row("February 30", QStringLiteral("2023-02-30 00:00:00"), "");
        row("February 29 of a common year", QStringLiteral("2023-02-29 00:00:00"), "");
        row("month 13", QStringLiteral("2023-13-01 00:00:00"), "");
        row("hour 24", QStringLiteral("2023-01-01 24:00:00"), "");
        row("leap second", QStringLiteral("2016-12-31 23:59:60"), "");
        row("Arabic-Indic digit", QStringLiteral("2024-01-0\u0661 00:00:00"), "");
        row("full-width digit", QStringLiteral("\uff12024-01-01 00:00:00"), "");
        row("sign", QStringLiteral("+024-01-01 00:00:00"), "");
        row("empty", QString(), "");
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<UtcDateTime> parsed = UtcDateTime::parse(text);
        QCOMPARE(parsed ? parsed->toStorageText() : QString(), expected);
        QCOMPARE(parsed, parse_by_pattern(text));
    }

    // Every one-character change, removal and insertion around valid texts reads as the
    // pattern reads it.
    void parse_agrees_with_the_pattern()
    {
        const QList<QString> valid{QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("1999-12-31T00:00:00.5"),
                                   QStringLiteral("2000-01-01 12:34:56.123456")};
        const QString alphabet = QStringLiteral("0159-: T.tx,+\t\n\u00a0\u0661\uff11");
        int compared = 0;
        int accepted = 0;
        const auto check = [&](const QString &text) {
            const std::optional<UtcDateTime> expected = parse_by_pattern(text);
            QVERIFY2(UtcDateTime::parse(text) == expected, qPrintable(text));
            ++compared;
            accepted += expected.has_value();
        };
        for (const QString &base : valid) {
            check(base);
            for (qsizetype i = 0; i <= base.size(); ++i) {
                if (i < base.size()) {
                    QString removed = base;
                    check(removed.remove(i, 1));
                }
                for (const QChar c : alphabet) {
                    if (i < base.size()) {
                        QString replaced = base;
                        replaced[i] = c;
                        check(replaced);
                    }
                    QString inserted = base;
                    check(inserted.insert(i, c));
                }
            }
        }
        // Both kinds of result were compared, not only refusals.
        QVERIFY(accepted > 100);
        QVERIFY(compared - accepted > 1000);
    }

    void to_text_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("space");
        QTest::addColumn<QString>("t");
        const auto row = [](const char *name, qint64 us, const char *space, const char *t) {
            QTest::newRow(name) << us << QString::fromLatin1(space) << QString::fromLatin1(t);
        };
        row("epoch", 0, "1970-01-01 00:00:00", "1970-01-01T00:00:00");
        row("one microsecond", 1, "1970-01-01 00:00:00.000001", "1970-01-01T00:00:00.000001");
        row("one microsecond before", -1, "1969-12-31 23:59:59.999999", "1969-12-31T23:59:59.999999");
        row("a second before", -1000000, "1969-12-31 23:59:59", "1969-12-31T23:59:59");
        const qint64 note = UtcDateTime::fromParts(2024, 2, 3, 11, 22, 33, 123456).microsecondsSinceEpoch();
        row("a note", note, "2024-02-03 11:22:33.123456", "2024-02-03T11:22:33.123456");
        const qint64 yearZero = UtcDateTime::fromParts(0, 1, 1, 0, 0, 0, 0).microsecondsSinceEpoch();
        row("year zero", yearZero, "0000-01-01 00:00:00", "0000-01-01T00:00:00");
        const qint64 last = UtcDateTime::fromParts(9999, 12, 31, 23, 59, 59, 999999).microsecondsSinceEpoch();
        row("last of 9999", last, "9999-12-31 23:59:59.999999", "9999-12-31T23:59:59.999999");
        row("five-digit year", last + 1, "10000-01-01 00:00:00", "10000-01-01T00:00:00");
    }

    void to_text()
    {
        QFETCH(qint64, us);
        QFETCH(QString, space);
        QFETCH(QString, t);
        const UtcDateTime value = UtcDateTime::fromMicroseconds(us);
        QCOMPARE(value.toText(), space);
        QCOMPARE(value.toText(QLatin1Char('T')), t);
        // The stored form always has six fraction digits and reads back to the same value.
        const QString stored = value.toStorageText();
        QCOMPARE(stored.left(space.size()), space);
        QCOMPARE(stored.size(), space.indexOf(QLatin1Char('.')) < 0 ? space.size() + 7 : space.size());
        if (us >= UtcDateTime::fromParts(0, 1, 1, 0, 0, 0, 0).microsecondsSinceEpoch() && !space.startsWith(u"10000"))
            QCOMPARE(UtcDateTime::parse(stored), std::optional<UtcDateTime>(value));
    }

    // Date-times over two centuries, whole seconds and fractions, against QDateTime's text.
    void to_text_agrees_with_qdatetime()
    {
        QRandomGenerator random(20261215);
        const qint64 from = UtcDateTime::fromParts(1900, 1, 1, 0, 0, 0, 0).microsecondsSinceEpoch();
        const qint64 to = UtcDateTime::fromParts(2100, 1, 1, 0, 0, 0, 0).microsecondsSinceEpoch();
        for (int i = 0; i < 20000; ++i) {
            qint64 us = from + qint64(random.bounded(double(to - from)));
            if (i % 2 == 0)
                us -= us % 1000000; // whole seconds, shown without a fraction
            const UtcDateTime value = UtcDateTime::fromMicroseconds(us);
            for (const QChar separator : {QChar(u' '), QChar(u'T')})
                QCOMPARE(value.toText(separator), text_by_qdatetime(us, separator));
        }
    }
};

QTEST_APPLESS_MAIN(TestDateTime)
#include "test_date_time.moc"
