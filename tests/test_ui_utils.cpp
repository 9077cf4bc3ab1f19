#include "utils/literal_reader.h"
#include "utils/ui_utils.h"

#include <QTest>

using caliora::format_list_data;
using caliora::LiteralBuildError;

// Declared ahead of the tables: moc misreads the raw string literals in them.
class TestUiUtils : public QObject
{
    Q_OBJECT

private slots:
    // The documented behaviour of the formatter, in both modes.
    void edgeCases_data();
    void edgeCases();

    // One element read from a literal and shown as text.
    void textForms_data();
    void textForms();

    // Texts that do not read come back unchanged.
    void notReading_data();
    void notReading();

    // A literal that reads but cannot be built reaches the caller as an error.
    void buildErrors_data();
    void buildErrors();

    // Cost of a typical table cell; a figure to read, not a limit.
    void benchmarkTypicalCell();
};

namespace {

const QString bullet = QStringLiteral("\u2022 ");

QVariant text(const char *utf8)
{
    return QVariant(QString::fromUtf8(utf8));
}

} // namespace

void TestUiUtils::edgeCases_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("bulleted");

    const QString fever = bullet + "Fever\n" + bullet + "Cough";
    QTest::newRow("single quotes") << text("['Fever', 'Cough']") << "Fever, Cough" << fever;
    QTest::newRow("double quotes") << text(R"(["Fever", "Cough"])") << "Fever, Cough" << fever;
    QTest::newRow("items trimmed") << text("[' Fever ', 'Cough  ']") << "Fever, Cough" << fever;
    QTest::newRow("empty list") << text("[]") << "" << "";
    QTest::newRow("one empty text") << text("['']") << "" << "";
    QTest::newRow("only empty items") << text("[None, 0, False, '', []]") << "" << "";
    QTest::newRow("blanks only item") << text("['  ']") << "" << bullet;
    QTest::newRow("blank item kept as empty entry")
        << text("['a', '  ', 'b']") << "a, , b" << bullet + "a\n" + bullet + "\n" + bullet + "b";
    QTest::newRow("numbers") << text("[1, 2.5, -3, 0x10, 1e16, 3.0]") << "1, 2.5, -3, 16, 1e+16, 3.0"
                             << bullet + "1\n" + bullet + "2.5\n" + bullet + "-3\n" + bullet + "16\n"
                                    + bullet + "1e+16\n" + bullet + "3.0";
    QTest::newRow("words") << text("[True, False, None]") << "True" << bullet + "True";
    QTest::newRow("nested list") << text("[['a', 'b'], 'c']") << "['a', 'b'], c"
                                 << bullet + "['a', 'b']\n" + bullet + "c";
    QTest::newRow("nothing dropped inside") << text("[[None, '']]") << "[None, '']" << bullet + "[None, '']";
    const QString crohn = bullet + "it's\n" + bullet + "Crohn's";
    QTest::newRow("escaped quotes") << text(R"(['it\'s', 'Crohn\'s'])") << "it's, Crohn's" << crohn;
    QTest::newRow("quotes inside double quotes") << text(R"(["it's", "Crohn's"])") << "it's, Crohn's" << crohn;

    const char *unchanged[][2] = {
        {"bare words", "[Fever, Cough]"},
        {"list arithmetic", "['a'] + ['b']"},
        {"two lists read as a group", "['a'], ['b']"},
        {"no brackets", "Fever, Cough"},
        {"blank before bracket", " ['a']"},
        {"line break after bracket", "['a']\n"},
        {"blanks", "   "},
    };
    for (const auto &[name, value] : unchanged)
        QTest::newRow(name) << text(value) << QString::fromUtf8(value) << QString::fromUtf8(value);

    QTest::newRow("text zero") << text("0") << "0" << "0";
    QTest::newRow("missing") << QVariant() << "" << "";
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::QString)) << "" << "";
    QTest::newRow("empty text") << text("") << "" << "";
    QTest::newRow("number zero") << QVariant(0) << "" << "";
    QTest::newRow("real zero") << QVariant(0.0) << "" << "";
    QTest::newRow("negative real zero") << QVariant(-0.0) << "" << "";
    QTest::newRow("false") << QVariant(false) << "" << "";
    QTest::newRow("true") << QVariant(true) << "True" << "True";
    QTest::newRow("number") << QVariant(7) << "7" << "7";
    QTest::newRow("large unsigned") << QVariant(18446744073709551615ULL) << "18446744073709551615"
                                    << "18446744073709551615";
    QTest::newRow("real") << QVariant(2.0) << "2.0" << "2.0";
    QTest::newRow("empty list value") << QVariant(QVariantList{}) << "" << "";
    QTest::newRow("list value")
        << QVariant(QVariantList{QStringLiteral(" x "), QVariant(), 0, 2.5, QVariantList{1, QString()},
                                 QStringLiteral("['not read']")})
        << "x, 2.5, [1, ''], ['not read']"
        << bullet + "x\n" + bullet + "2.5\n" + bullet + "[1, '']\n" + bullet + "['not read']";
    QTest::newRow("string list value") << QVariant(QStringList{"a", "", "b"}) << "a, b"
                                       << bullet + "a\n" + bullet + "b";
}

void TestUiUtils::edgeCases()
{
    QFETCH(QVariant, value);
    QFETCH(QString, comma);
    QFETCH(QString, bulleted);
    QCOMPARE(format_list_data(value), comma);
    QCOMPARE(format_list_data(value, QStringLiteral("comma")), comma);
    QCOMPARE(format_list_data(value, QStringLiteral("bullet")), bulleted);
    // Any other mode, compared exactly, is the comma form.
    QCOMPARE(format_list_data(value, QStringLiteral("Bullet")), comma);
    QCOMPARE(format_list_data(value, QString()), comma);
}

void TestUiUtils::textForms_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("expected");

    const char *rows[][3] = {
        // Reals: shortest digits, plain from 1e-4 up to below 1e16.
        {"real 1e-05", "[1e-05]", "1e-05"},
        {"real 0.0001", "[0.0001]", "0.0001"},
        {"real 1.5e-07", "[1.5E-7]", "1.5e-07"},
        {"real 1e15", "[1e15]", "1000000000000000.0"},
        {"real 1e+16", "[1e16]", "1e+16"},
        {"real below 1e16", "[9999999999999998.0]", "9999999999999998.0"},
        {"real smallest subnormal", "[5e-324]", "5e-324"},
        {"real largest", "[1.7976931348623157e+308]", "1.7976931348623157e+308"},
        {"real overflow", "[1e309]", "inf"},
        {"real negative overflow", "[-1e309]", "-inf"},
        {"real rounding to overflow", "[1.7976931348623159e308]", "inf"},
        {"real underflow to zero", "[[1e-400]]", "[0.0]"},
        {"real shortest digits", "[0.1]", "0.1"},
        {"real underscores", "[1_000.000_1]", "1000.0001"},
        {"real leading point", "[.5]", "0.5"},
        {"real trailing point", "[5.]", "5.0"},
        {"real leading zeros", "[007.5]", "7.5"},
        {"real point and exponent", "[1.e2]", "100.0"},
        {"real negative zero nested", "[[-0.0]]", "[-0.0]"},
        // Whole numbers in every base.
        {"int hex", "[0x10]", "16"},
        {"int hex upper", "[0XfF]", "255"},
        {"int hex underscores", "[0x_ff_ff]", "65535"},
        {"int octal", "[0o17]", "15"},
        {"int binary", "[0B101]", "5"},
        {"int underscores", "[1_000]", "1000"},
        {"int plus sign", "[+4]", "4"},
        {"int negative hex", "[-0x10]", "-16"},
        {"int zeros", "[[00, -0]]", "[0, 0]"},
        {"int big decimal", "[-123456789012345678901234567890]", "-123456789012345678901234567890"},
        {"int big hex", "[0xFFFFFFFFFFFFFFFFFFFFFFFF]", "79228162514264337593543950335"},
        {"int big octal", "[0o777777777777777777777777777777]", "1237940039285380274899124223"},
        {"int big binary", "[-0b1111111111111111111111111111111111111111111111111111111111111111111]",
         "-147573952589676412927"},
        {"int parenthesised sign", "[-(1)]", "-1"},
        // Imaginary numbers and sums.
        {"complex sum", "[1+2j]", "(1+2j)"},
        {"complex difference", "[1.5-2j]", "(1.5-2j)"},
        {"complex imaginary", "[2j]", "2j"},
        {"complex negated", "[-2j]", "(-0-2j)"},
        {"complex upper suffix", "[1J]", "1j"},
        {"complex real imaginary", "[1.5j]", "1.5j"},
        {"complex exponent part", "[1+1e16j]", "(1+1e+16j)"},
        {"complex small part", "[1e-5j]", "1e-05j"},
        {"complex plain large part", "[1e15j]", "1000000000000000j"},
        {"complex overflow", "[1e309j]", "infj"},
        {"complex negated overflow", "[-1e309j]", "(-0-infj)"},
        {"complex zeros nested", "[[0j, -0j]]", "[0j, (-0-0j)]"},
        {"complex minus zero part", "[1-0j]", "(1+0j)"},
        {"complex negative zero plus", "[-0.0+1j]", "1j"},
        {"complex negative zero minus", "[-0.0-1j]", "(-0-1j)"},
        {"complex parenthesised parts", "[(-1)+(2j)]", "(-1+2j)"},
        {"complex leading zero imaginary", "[01j]", "1j"},
        {"complex big whole part", "[123456789012345678901234567890+1j]", "(1.2345678901234568e+29+1j)"},
        {"ellipsis", "[...]", "Ellipsis"},
        // Texts: escapes, prefixes, concatenation.
        {"escape codes", R"(['\x41\101\u0042\U00000043\N{LATIN SMALL LETTER A}'])", "AABCa"},
        {"escape name any case", R"(['\N{latin small letter e with acute}'])", "\u00e9"},
        {"escape name alias", R"(['\N{LATIN CAPITAL LETTER GHA}'])", "\u01a2"},
        {"escape name algorithmic", R"(['\N{CJK UNIFIED IDEOGRAPH-4E00}'])", "\u4e00"},
        {"escape octal beyond a byte", R"(['\777'])", "\u01ff"},
        {"escape unknown kept", R"(['\d\ '])", R"(\d\)"},
        {"escape controls", R"(['\a\f\v\b|\t|\\|\"|\''])", "\a\f\v\b|\t|\\|\"|'"},
        {"escaped line break", "['line\\\ncontinued']", "linecontinued"},
        {"raw text", R"([r'\n\N{x}'])", R"(\n\N{x})"},
        {"raw text keeps escaped quote", R"([R'\''])", R"(\')"},
        {"u prefix", "[U'x']", "x"},
        {"concatenation", R"(['a' "b" '''c''' """d"""])", "abcd"},
        {"concatenation across lines", "['a' # note\n  'b']", "ab"},
        {"triple quotes span lines", "['''x\ny''']", "x\ny"},
        {"crlf inside triple quotes", "['''x\r\ny\rz''']", "x\ny\nz"},
        {"crlf between items", "['a',\r\n 'b']", "a, b"},
        {"unicode white space trimmed", "['\\xa0\\u3000x\\x1c\\x85\\u2029']", "x"},
        {"zero width space kept", "['\\u200bx']", "\u200bx"},
        // Byte texts.
        {"bytes", "[b'x']", "b'x'"},
        {"bytes quote choice", R"([B"it's"])", R"(b"it's")"},
        {"bytes escapes", R"([b'\x00\xff\n\t\r\\'])", R"(b'\x00\xff\n\t\r\\')"},
        {"bytes both quotes", R"([b'\'"'])", R"(b'\'"')"},
        {"bytes no unicode escapes", R"([b'\u0041\N{X}'])", R"(b'\\u0041\\N{X}')"},
        {"bytes octal wraps", R"([b'\777'])", R"(b'\xff')"},
        {"bytes raw", R"([rb'\x00', bR'a'])", R"(b'\\x00', b'a')"},
        {"bytes concatenation", "[b'a' B'b']", "b'ab'"},
        // Canonical literal forms inside nested values.
        {"nested single quote", R"([["it's"]])", R"(["it's"])"},
        {"nested double quote", R"([['say "hi"']])", R"(['say "hi"'])"},
        {"nested both quotes", R"([['it\'s "x"']])", R"(['it\'s "x"'])"},
        {"nested backslash", R"([['a\\b']])", R"(['a\\b'])"},
        {"nested line controls", R"([['\t\n\r']])", R"(['\t\n\r'])"},
        {"nested ascii controls", R"([['\x00\x1b\x7f']])", R"(['\x00\x1b\x7f'])"},
        {"nested latin controls", R"([['\x85\xa0']])", R"(['\x85\xa0'])"},
        {"nested format character", R"([['\u200b\U000e0001']])", R"(['\u200b\U000e0001'])"},
        {"nested separators", R"([['\u2028\u3000']])", R"(['\u2028\u3000'])"},
        {"nested unassigned and private", R"([['\u0378\ue000']])", R"(['\u0378\ue000'])"},
        {"nested lone surrogate", R"([['\ud83d\ude00']])", R"(['\ud83d\ude00'])"},
        {"nested printable kept", R"([['é ü \U0001F600']])", "['é ü \U0001F600']"},
        {"nested words and numbers", "[[True, False, None, 1.0, 0x1f, 2j, ...]]",
         "[True, False, None, 1.0, 31, 2j, Ellipsis]"},
        {"group of one", "[('a',)]", "('a',)"},
        {"group", "[(1, 'b', )]", "(1, 'b')"},
        {"parentheses alone", "[('a')]", "a"},
        {"empty containers nested", "[[(), {}, set(), []]]", "[(), {}, set(), []]"},
        {"dictionary", "[{'k': 1, 'j': None,}]", "{'k': 1, 'j': None}"},
        {"dictionary repeated key", "[{'b': 1, 'a': 2, 'b': 3}]", "{'b': 3, 'a': 2}"},
        {"dictionary equal numbers", "[{1: 'a', True: 'b', 1.0: 'c', 1+0j: 'd'}]", "{1: 'd'}"},
        {"dictionary nested", "[{1: {2: [3, (4,)]}}]", "{1: {2: [3, (4,)]}}"},
        {"set duplicates", "[{'x', 'x', }]", "{'x'}"},
        {"set zeros merged", "[{0, 0.0, -0.0, 0j, False}]", "{0}"},
        {"set big integral real", "[{100000000000000000000, 1e20}]", "{100000000000000000000}"},
        {"set groups merged", "[{(1, 'a'), (1.0, 'a')}]", "{(1, 'a')}"},
        {"set keeps text and bytes apart", "[{'a', b'a'}]", "{'a', b'a'}"},
        {"set keeps distinct reals", "[{0.5, 1}]", "{0.5, 1}"},
        // Layout.
        {"comments and trailing comma", "[ # first\n 'a', # second\n 'b', ]", "a, b"},
        {"comment after list", "[1, 2]  # note]", "1, 2"},
        {"line continuation", "[1, \\\n 2]", "1, 2"},
        {"form feed", "[1,\f2]", "1, 2"},
    };
    for (const auto &[name, literal, expected] : rows)
        QTest::newRow(name) << QString::fromUtf8(literal) << QString::fromUtf8(expected);

    const QString digits4300 = QString(4300, u'9');
    QTest::newRow("int at digit limit") << "[" + digits4300 + "]" << digits4300;
    const QString deepest = QString(caliora::literal::max_nesting_depth - 1, u'[') + "1"
        + QString(caliora::literal::max_nesting_depth - 1, u']');
    QTest::newRow("deepest nesting") << "[" + deepest + "]" << deepest;
}

void TestUiUtils::textForms()
{
    QFETCH(QString, literal);
    QFETCH(QString, expected);
    QCOMPARE(format_list_data(literal), expected);
}

void TestUiUtils::notReading_data()
{
    QTest::addColumn<QString>("literal");

    const char *rows[][2] = {
        {"bare word", "[Fever]"},
        {"call other than set", "[len('a')]"},
        {"set with arguments", "[set([])]"},
        {"set without call", "[set]"},
        {"call of a word", "[None()]"},
        {"indexing", "[['a'][0]]"},
        {"member access", "['a'.upper]"},
        {"member access on number", "[1 .real]"},
        {"formatted text", "[f'a']"},
        {"formatted raw text", "[Rf'a']"},
        {"unknown prefix", "[ur'x']"},
        {"word before text", "[x'a']"},
        {"doubled comma", "[1,,2]"},
        {"comma alone", "[,]"},
        {"missing comma", "[1 2]"},
        {"missing comma between texts and numbers", "['a' 1]"},
        {"unterminated text", "['abc]"},
        {"unterminated triple text", "['''abc']"},
        {"line break in text", "['a\nb']"},
        {"carriage return in text", "['a\rb']"},
        {"escaped closing quote", R"(['a\'])"},
        {"unbalanced open", "[[1]"},
        {"unbalanced close", "[1]]"},
        {"mismatched brackets", "[(1])"},
        {"comment hides bracket", "[1 # note]"},
        {"second sign", "[--1]"},
        {"mixed signs", "[+-1]"},
        {"sign on text", "[-'a']"},
        {"sign on word", "[-True]"},
        {"sign on sum", "[-(1+2j)]"},
        {"sign on signed number", "[-(-1)]"},
        {"sum of reals", "[1+2]"},
        {"sum of imaginaries", "[1j+2j]"},
        {"sum of three", "[1+2j+3j]"},
        {"signed right operand", "[1+-2j]"},
        {"word in sum", "[True+1j]"},
        {"sum of groups", "[(1+2j)+3j]"},
        {"other operator", "[2*3]"},
        {"leading zero", "[01]"},
        {"leading zero with underscore", "[0_1]"},
        {"trailing underscore", "[1_]"},
        {"doubled underscore", "[1__0]"},
        {"underscore after point", "[1._5]"},
        {"prefix without digits", "[0x]"},
        {"binary digit", "[0b2]"},
        {"octal digit", "[0o8]"},
        {"hex imaginary", "[0x1j]"},
        {"letter after number", "[1x]"},
        {"exponent without digits", "[1e]"},
        {"exponent sign without digits", "[1e+]"},
        {"two points", "[1.5.3]"},
        {"two dots", "[..]"},
        {"four dots", "[....]"},
        {"non ascii in bytes", "[b'\xc3\xa9']"},
        {"bytes and text mixed", "[b'a' 'b']"},
        {"short hex escape", R"(['\x4'])"},
        {"short unicode escape", R"(['\u12'])"},
        {"code point too large", R"(['\U00110000'])"},
        {"unknown character name", R"(['\N{NO SUCH NAME}'])"},
        {"unclosed character name", R"(['\N{LATIN SMALL LETTER A'])"},
        {"character name without braces", R"(['\N'])"},
        {"empty character name", R"(['\N{}'])"},
        {"dictionary entry missing value", "[{1: 2, 3}]"},
        {"dictionary after set member", "[{1, 2: 3}]"},
        {"dictionary unpacking", "[{**a}]"},
        {"starred", "[*a]"},
        {"slice", "[1:2]"},
        {"comprehension", "[x for x in y]"},
        {"group without close", "[(1,]"},
        {"group of comma", "[(,)]"},
        {"backslash not before line break", "[1, \\ 2]"},
        {"semicolon", "[1;2]"},
        {"no-break space between tokens", "[1,\xc2\xa0" "2]"},
        {"vertical tab between tokens", "[1,\v2]"},
        {"unicode word", "[Fi\xc3\xa8vre]"},
        {"line break ends the value", "[1],\n[2]"},
        {"bad part hides a build fault", "[{[]: 1}, Fever]"},
        {"bad line hides a build fault", "[1],\n{[]: 1}, [2]"},
    };
    for (const auto &[name, literal] : rows)
        QTest::newRow(name) << QString::fromUtf8(literal);

    QTest::newRow("nul character") << "['a'" + QString(QChar(0)) + "]";
    QTest::newRow("lone surrogate in source") << "['" + QString(QChar(0xd800)) + "']";
    QTest::newRow("int beyond digit limit") << "[" + QString(4301, u'1') + "]";
    QTest::newRow("hex beyond digit limit") << "[0x" + QString(3600, u'f') + "]";
    QTest::newRow("binary beyond digit limit") << "[0b1" + QString(14300, u'0') + "]";
    const int depth = caliora::literal::max_nesting_depth + 1;
    QTest::newRow("too deep") << QString(depth, u'[') + QString(depth, u']');
    QTest::newRow("far too deep") << QString(100000, u'[') + QString(100000, u']');
}

void TestUiUtils::notReading()
{
    QFETCH(QString, literal);
    QCOMPARE(format_list_data(literal), literal);
    QCOMPARE(format_list_data(literal, QStringLiteral("bullet")), literal);
}

void TestUiUtils::buildErrors_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("message");

    QTest::newRow("list key") << "[{[]: 1}]" << "a list cannot be a dictionary key or a set member";
    QTest::newRow("dictionary member") << "[{1, {}}]" << "a dictionary cannot be a dictionary key or a set member";
    QTest::newRow("set key") << "[{set(): 1}]" << "a set cannot be a dictionary key or a set member";
    QTest::newRow("list inside group key") << "[{(1, [2]): 1}]" << "a list cannot be a dictionary key or a set member";
    QTest::newRow("inner fault first") << "[{(): {{}: 1}, []: 2}]" << "a dictionary cannot be a dictionary key or a set member";
    QTest::newRow("deep inside") << "[[[{'a': {1, [2]}}]]]" << "a list cannot be a dictionary key or a set member";
    QTest::newRow("in a group of lists") << "[{[]: 1}], [2]" << "a list cannot be a dictionary key or a set member";
    QTest::newRow("whole number too large for a sum")
        << "[1" + QString(400, u'0') + "+1j]" << "whole number too large for a real number";
}

void TestUiUtils::buildErrors()
{
    QFETCH(QString, literal);
    QFETCH(QString, message);
    for (const QString &mode : {QStringLiteral("comma"), QStringLiteral("bullet")}) {
        try {
            const QString result = format_list_data(literal, mode);
            QFAIL(qPrintable("no error, got: " + result));
        } catch (const LiteralBuildError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }
}

void TestUiUtils::benchmarkTypicalCell()
{
    const QVariant cell(QStringLiteral("['Fever', 'Cough', 'Headache', 'Fatigue', 'Nausea']"));
    QString result;
    QBENCHMARK {
        result = format_list_data(cell);
    }
    QCOMPARE(result, QStringLiteral("Fever, Cough, Headache, Fatigue, Nausea"));
}

QTEST_GUILESS_MAIN(TestUiUtils)
#include "test_ui_utils.moc"
