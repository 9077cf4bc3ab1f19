// The CSV reader used for the curated reference files: quoting, doubled quotes, line
// breaks inside fields, and faults reported with the line on which they stand.

#include "utils/csv_reader.h"

#include <QTest>

using caliora::CsvReadResult;

Q_DECLARE_METATYPE(QList<QStringList>)

class TestDataCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");

        QTest::newRow("plain, LF") << QByteArray("a,b\nc,d\n") << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
        QTest::newRow("CR LF, no final line end")
            << QByteArray("a,b\r\nc,d") << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
        QTest::newRow("empty fields keep their place")
            << QByteArray(",x,\n") << QList<QStringList>{{"", "x", ""}} << QList<int>{1};
        QTest::newRow("quoted comma and doubled quote")
            << QByteArray("\"a, b\",\"say \"\"hi\"\"\"\n") << QList<QStringList>{{"a, b", "say \"hi\""}} << QList<int>{1};
        QTest::newRow("line breaks inside a field move the line count")
            << QByteArray("\"one\ntwo\r\nthree\",x\nnext,y\n")
            << QList<QStringList>{{"one\ntwo\r\nthree", "x"}, {"next", "y"}} << QList<int>{1, 4};
        QTest::newRow("empty quoted field") << QByteArray("\"\",b\n") << QList<QStringList>{{"", "b"}} << QList<int>{1};
        QTest::newRow("blank lines are no records")
            << QByteArray("a\n\n\r\nb\n") << QList<QStringList>{{"a"}, {"b"}} << QList<int>{1, 4};
        QTest::newRow("byte order mark skipped")
            << QByteArray("\xEF\xBB\xBFname\n") << QList<QStringList>{{"name"}} << QList<int>{1};
        QTest::newRow("blanks are kept, not trimmed")
            << QByteArray(" a , b \n") << QList<QStringList>{{" a ", " b "}} << QList<int>{1};
        QTest::newRow("non-ASCII and list literal")
            << QByteArray("Übelkeit,\"['Crohn''s', \"\"it's\"\"]\"\n")
            << QList<QStringList>{{QString::fromUtf8("Übelkeit"), "['Crohn''s', \"it's\"]"}} << QList<int>{1};
        QTest::newRow("lone CR stays in the field")
            << QByteArray("a\rb,c\n") << QList<QStringList>{{"a\rb", "c"}} << QList<int>{1};
    }

    void reads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);

        const CsvReadResult result = caliora::read_csv(content);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QList<QStringList> fields;
        QList<int> starts;
        for (const auto &record : result.records) {
            fields << record.fields;
            starts << record.line;
        }
        QCOMPARE(fields, records);
        QCOMPARE(starts, lines);
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("line");

        QTest::newRow("unterminated quote reported where it opened")
            << QByteArray("a,b\nc,\"open\nmore\nstill\n") << "a quoted field opened on this line is never closed" << 2;
        QTest::newRow("quote inside an unquoted field")
            << QByteArray("a,b\nc,d\"e\n") << "a quote inside a field that does not begin with one" << 2;
        QTest::newRow("text after the closing quote, after a multi-line field")
            << QByteArray("\"x\ny\"z,b\n") << "text after the closing quote of a field" << 2;
        QTest::newRow("invalid UTF-8 on line 3")
            << QByteArray("a\nb\nc\xff\n") << "the text is not valid UTF-8" << 3;
    }

    void faults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(int, line);

        const CsvReadResult result = caliora::read_csv(content);
        QCOMPARE(result.error, error);
        QCOMPARE(result.errorLine, line);
        QVERIFY(result.records.isEmpty());
    }

    void missingFile()
    {
        const CsvReadResult result = caliora::read_csv_file(QStringLiteral("/nonexistent/folder/x.csv"));
        QVERIFY(result.error.startsWith(QStringLiteral("cannot open /nonexistent/folder/x.csv")));
        QCOMPARE(result.errorLine, 0);
    }
};

QTEST_GUILESS_MAIN(TestDataCsvReader)
#include "test_data_csv_reader.moc"
