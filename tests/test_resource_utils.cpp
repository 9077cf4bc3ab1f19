#include "utils/resource_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using caliora::ResourceLayout;

class TestResourceUtils : public QObject
{
    Q_OBJECT

private:
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void packagedLayout_data()
    {
        QTest::addColumn<QString>("internal"); // "", "dir" or "file"
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expectedBelowExe");

        QTest::newRow("internal folder, db") << "dir" << "caliora/emr_local.db" << "_internal/emr_local.db";
        QTest::newRow("internal folder, qss") << "dir" << "caliora/styles/modern.qss" << "_internal/styles/modern.qss";
        QTest::newRow("no internal, db") << "" << "caliora/emr_local.db" << "emr_local.db";
        QTest::newRow("internal is a file") << "file" << "caliora/emr_local.db" << "emr_local.db";
        QTest::newRow("backslash prefix") << "" << "caliora\\emr_local.db" << "emr_local.db";
        QTest::newRow("other letter case kept") << "" << "Caliora/emr_local.db" << "Caliora/emr_local.db";
        QTest::newRow("no prefix kept") << "" << "styles/modern.qss" << "styles/modern.qss";
        QTest::newRow("prefix word without separator") << "" << "caliora_x/a.db" << "caliora_x/a.db";
    }

    void packagedLayout()
    {
        QFETCH(QString, internal);
        QFETCH(QString, relative);
        QFETCH(QString, expectedBelowExe);

        QTemporaryDir exeDir;
        if (internal == QLatin1String("dir"))
            QVERIFY(QDir(exeDir.path()).mkdir(QStringLiteral("_internal")));
        else if (internal == QLatin1String("file"))
            touch(exeDir.filePath(QStringLiteral("_internal")));

        const QString resolved = caliora::resolve_resource_path(relative, ResourceLayout::Packaged, exeDir.path());
        QCOMPARE(resolved, QDir(exeDir.path()).filePath(expectedBelowExe));
        // Nothing exists there, and a path comes back all the same.
        QVERIFY(!QFileInfo::exists(resolved));
    }

    void sourceLayoutKeepsPrefix()
    {
        QTemporaryDir root;
        const QString resolved = caliora::resolve_resource_path(
            QStringLiteral("caliora/styles/modern.qss"), ResourceLayout::Source, root.path());
        QCOMPARE(resolved, root.path() + QStringLiteral("/caliora/styles/modern.qss"));
    }

    void detectLayout_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("packaged");
        QTest::newRow("empty folder") << QStringList{} << false;
        QTest::newRow("database beside exe") << QStringList{"emr_local.db"} << true;
        QTest::newRow("style sheet beside exe") << QStringList{"styles/modern.qss"} << true;
        QTest::newRow("internal folder") << QStringList{"_internal/emr_local.db"} << true;
        QTest::newRow("internal is a file") << QStringList{"_internal"} << false;
    }

    void detectLayout()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, packaged);
        QTemporaryDir exeDir;
        for (const QString &file : files)
            touch(exeDir.filePath(file));
        QCOMPARE(caliora::detect_layout(exeDir.path()) == ResourceLayout::Packaged, packaged);
    }

    void runningFromBuildTreeUsesProjectFolder()
    {
        // The test binary lies in the build tree, which holds no resources: the source
        // layout applies and the path lands in the project folder named "caliora".
        const QString path = caliora::get_resource_path(QStringLiteral("caliora/styles/modern.qss"));
        QCOMPARE(path, QDir(caliora::source_project_folder()).filePath(QStringLiteral("styles/modern.qss")));
        QVERIFY(QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestResourceUtils)
#include "test_resource_utils.moc"
