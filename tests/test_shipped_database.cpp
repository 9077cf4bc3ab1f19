// The bundle's first-start rule for its database, and how a build-tree program finds its
// project folder without a path compiled in.

#include "utils/resource_utils.h"
#include "utils/shipped_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Outcome = caliora::ShippedDatabaseResult::Outcome;
Q_DECLARE_METATYPE(Outcome)

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestShippedDatabase : public QObject
{
    Q_OBJECT

private slots:
    void placeShippedDatabase_data()
    {
        QTest::addColumn<QString>("working"); // "", "file", "dangling link"
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("workingAfter"); // empty: still no working file

        QTest::newRow("fresh bundle") << "" << true << Outcome::Placed << QByteArray("shipped");
        QTest::newRow("working database with notes")
            << "file" << true << Outcome::KeptExisting << QByteArray("notes");
        QTest::newRow("working database, nothing shipped")
            << "file" << false << Outcome::KeptExisting << QByteArray("notes");
        QTest::newRow("dangling link in its place")
            << "dangling link" << true << Outcome::KeptExisting << QByteArray();
        QTest::newRow("nothing at all") << "" << false << Outcome::NoneShipped << QByteArray();
    }

    void placeShippedDatabase()
    {
        QFETCH(QString, working);
        QFETCH(bool, shipped);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, workingAfter);

        QTemporaryDir dir;
        const QString workingPath = dir.filePath(QStringLiteral("emr_local.db"));
        const QString linkTarget = dir.filePath(QStringLiteral("elsewhere.db"));
        if (working == QLatin1String("file"))
            write(workingPath, "notes");
        else if (working == QLatin1String("dangling link"))
            QVERIFY(QFile::link(linkTarget, workingPath));
        if (shipped)
            write(caliora::shipped_database_path(workingPath), "shipped");

        const caliora::ShippedDatabaseResult result = caliora::place_shipped_database(workingPath);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.error, QString());
        if (workingAfter.isEmpty())
            QVERIFY(!QFileInfo(workingPath).isFile());
        else
            QCOMPARE(read(workingPath), workingAfter);
        // The link was not followed.
        QVERIFY(!QFileInfo::exists(linkTarget));
        // The shipped copy stays for the next time.
        if (shipped)
            QCOMPARE(read(caliora::shipped_database_path(workingPath)), QByteArray("shipped"));
    }

    void shippedCopyLiesBesideTheWorkingDatabase()
    {
        QCOMPARE(caliora::shipped_database_path(QStringLiteral("/b/_internal/emr_local.db")),
                 QStringLiteral("/b/_internal/emr_local.db.dist"));
    }

    void findProjectFolder_data()
    {
        QTest::addColumn<QString>("markerAt"); // below the temporary folder; "" for none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // "exe" for the executable's own folder

        QTest::newRow("beside the executable")
            << "build/bin" << QByteArray("/src/caliora\n") << "/src/caliora";
        QTest::newRow("at the top of the build tree")
            << "build" << QByteArray("/src/caliora\n") << "/src/caliora";
        QTest::newRow("name with spaces and letters beyond ASCII")
            << "build" << QByteArray("/home/ana/Ärzte projekt/caliora\n")
            << "/home/ana/Ärzte projekt/caliora";
        QTest::newRow("no marker") << "" << QByteArray() << "exe";
        QTest::newRow("empty marker") << "build" << QByteArray("\n") << "exe";
    }

    void findProjectFolder()
    {
        QFETCH(QString, markerAt);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);

        QTemporaryDir root;
        const QString exeFolder = root.filePath(QStringLiteral("build/bin"));
        QVERIFY(QDir().mkpath(exeFolder));
        if (!markerAt.isEmpty())
            write(QDir(root.filePath(markerAt)).filePath(QString::fromLatin1(caliora::kProjectFolderMarker)),
                  content);

        QCOMPARE(caliora::find_project_folder(exeFolder),
                 expected == QLatin1String("exe") ? exeFolder : expected);
    }
};

QTEST_GUILESS_MAIN(TestShippedDatabase)
#include "test_shipped_database.moc"
