#include "utils/icd10_order_file.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace caliora {

namespace {

constexpr int kOrderWidth = 5;
constexpr int kCodeStart = 6;
constexpr int kCodeWidth = 7;
constexpr int kFlagAt = 14;
constexpr int kShortStart = 16;
constexpr int kShortWidth = 60;
constexpr int kLongStart = 77;

Icd10OrderResult failure(int line, const QString &reason)
{
    Icd10OrderResult result;
    result.errorLine = line;
    result.error = QStringLiteral("line %1: %2").arg(line).arg(reason);
    return result;
}

QString describe(QChar c)
{
    return c == QLatin1Char(' ') ? QStringLiteral("a blank") : QStringLiteral("'%1'").arg(c);
}

} // namespace

QString icd10_dotted_code(const QString &undottedCode)
{
    if (undottedCode.size() <= 3)
        return undottedCode;
    return undottedCode.left(3) + QLatin1Char('.') + undottedCode.mid(3);
}

int icd10_code_level(const QString &code)
{
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return qMax<qsizetype>(0, code.size() - 3);
    return int(code.size() - dot - 1);
}

Icd10OrderResult parse_icd10_order_file(const QByteArray &content)
{
    // A letter, a digit, a letter or digit, then up to four letters or digits: the
    // third place holds a letter in a few categories such as C4A and M1A.
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z][0-9][0-9A-Z][0-9A-Z]{0,4}$"));

    Icd10OrderResult result;
    QHash<QString, int> seenOn;
    const QList<QByteArray> lines = content.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder.decode(lines[index]);
        if (decoder.hasError())
            return failure(lineNumber, QStringLiteral("the line is not valid UTF-8"));
        while (!line.isEmpty() && (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char(' ')
                                   || line.back() == QLatin1Char('\t')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.size() <= kLongStart)
            return failure(lineNumber, QStringLiteral("the line is too short (%1 characters) to hold a long "
                                                      "description from column %2")
                                           .arg(line.size())
                                           .arg(kLongStart + 1));

        const QString orderText = line.left(kOrderWidth);
        bool orderOk = true;
        for (QChar c : orderText)
            orderOk = orderOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!orderOk)
            return failure(lineNumber, QStringLiteral("the order number in columns 1-5 must be five digits, not '%1'")
                                           .arg(orderText));
        for (int at : {kOrderWidth, kCodeStart + kCodeWidth, kFlagAt + 1, kShortStart + kShortWidth}) {
            if (line[at] != QLatin1Char(' '))
                return failure(lineNumber, QStringLiteral("column %1 must be a blank, not %2").arg(at + 1).arg(describe(line[at])));
        }
        const QString codeText = line.mid(kCodeStart, kCodeWidth);
        const QString code = codeText.trimmed();
        if (!codePattern.match(code).hasMatch() || !codeText.startsWith(code))
            return failure(lineNumber, QStringLiteral("'%1' in columns 7-13 is not a code without its dot").arg(codeText));
        const QChar flag = line[kFlagAt];
        if (flag != QLatin1Char('0') && flag != QLatin1Char('1'))
            return failure(lineNumber, QStringLiteral("the flag in column 15 must be 0 or 1, not %1").arg(describe(flag)));
        const QString shortDescription = line.mid(kShortStart, kShortWidth).trimmed();
        if (shortDescription.isEmpty())
            return failure(lineNumber, QStringLiteral("the short description in columns 17-76 is empty"));
        const QString description = line.mid(kLongStart).trimmed();
        if (description.isEmpty())
            return failure(lineNumber, QStringLiteral("the long description from column 78 is empty"));

        Icd10OrderEntry entry;
        entry.line = lineNumber;
        entry.order = orderText.toInt();
        entry.code = icd10_dotted_code(code);
        entry.billable = flag == QLatin1Char('1');
        entry.short_description = shortDescription;
        entry.description = description;
        if (const auto seen = seenOn.constFind(entry.code); seen != seenOn.constEnd())
            return failure(lineNumber, QStringLiteral("the code %1 already appears on line %2").arg(entry.code).arg(*seen));
        seenOn.insert(entry.code, lineNumber);
        result.entries << entry;
    }
    return result;
}

} // namespace caliora
