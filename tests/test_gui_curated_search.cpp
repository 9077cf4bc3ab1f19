// The shipped reference data as the pages find it: a database filled from data/*.csv by
// the reference-data code, searched through the real pages, on SQLite and PostgreSQL.

#include "support/test_support.h"

#include "database/reference_data.h"
#include "ui/health_tools_view.h"
#include "ui/medical_german_view.h"

#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using caliora::db::Dialect;
using caliora::ui::HealthToolsPage;
using caliora::ui::MedicalGermanView;
namespace db = caliora::db;

namespace {

using caliora::test::column_texts;
using caliora::test::row_count;

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestGuiCuratedSearch : public caliora::test::DialectTest
{
    Q_OBJECT

    // Only the tables these tests search, so that each database fills quickly.
    db::CuratedData m_data;

    void fill(db::Session &session) { db::refresh_reference_tables(session, m_data); }

private slots:
    void initTestCase()
    {
        const db::CuratedData all = db::read_curated_data(QStringLiteral(CALIORA_SOURCE_ROOT "/data"));
        for (const db::CuratedTable &table : all.tables) {
            if (table.table == &db::Drug::table() || table.table == &db::MedicalGerman::table()) {
                QVERIFY2(table.present && !table.rows.isEmpty(), qPrintable(table.path));
                m_data.tables << table;
            }
        }
        QCOMPARE(m_data.tables.size(), 2);
    }

    // The Health Tools search matches a drug's name and indications only, so the generic
    // name, the international name and the brand must all be in the name.
    void drug_found_by_generic_and_brand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("drugs");
        QTest::newRow("generic") << "metformin" << QStringList{"Metformin (Glucophage)"};
        QTest::newRow("brand") << "Glucophage" << QStringList{"Metformin (Glucophage)"};
        QTest::newRow("generic of a statin") << "atorvastatin" << QStringList{"Atorvastatin (Lipitor)"};
        QTest::newRow("international name") << "paracetamol" << QStringList{"Acetaminophen (paracetamol; Tylenol)"};
        // Both forms by their name, and linezolid by its indication against resistant strains.
        QTest::newRow("name and indication")
            << "vancomycin" << QStringList{"Linezolid (Zyvox)", "Vancomycin intravenous", "Vancomycin oral (Vancocin)"};
    }
    void drug_found_by_generic_and_brand()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QStringList, drugs);
        caliora::test::TestDatabase database(dialect);
        db::Session session(database.engine());
        fill(session);
        HealthToolsPage page(session);

        page.search_input->setText(text);
        QCOMPARE(sorted(column_texts(page.drug_table)), drugs);
    }

    // The article follows the German term, so the bare word still finds it.
    void german_noun_found_by_bare_word()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        db::Session session(database.engine());
        fill(session);
        MedicalGermanView page(session);
        const int all = row_count(page.table);

        page.search_input->setText(QStringLiteral("Kopf"));
        QTRY_VERIFY(row_count(page.table) < all);
        const QStringList terms = column_texts(page.table);
        QVERIFY2(terms.contains(QStringLiteral("Kopf, der")), qPrintable(terms.join(QLatin1String(" | "))));
        page.search_input->setText(QStringLiteral("giemen"));
        QTRY_COMPARE(column_texts(page.table), QStringList{"Giemen, das"});
    }
};

CALIORA_TEST_MAIN(TestGuiCuratedSearch)
#include "test_gui_curated_search.moc"
