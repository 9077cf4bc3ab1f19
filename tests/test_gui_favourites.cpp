#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "ui/calculators_page.h"
#include "ui/health_tools_view.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "utils/card_engine.h"
#include "utils/personal_items.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;
namespace cards = caliora::cards;
namespace db = caliora::db;
namespace dialogs = caliora::ui::dialogs;
namespace ui = caliora::ui;
using caliora::ItemKind;
using caliora::ItemRef;
using caliora::personal_items;

namespace {

// One record of each reference table that has a detail dialog, with its id once added.
struct Records
{
    qint64 disease = 0;
    qint64 drug = 0;
    qint64 normal_value = 0;
    qint64 abbreviation = 0;
    qint64 german = 0;
};

Records add_records(db::Session &session)
{
    Records ids;
    db::Disease disease;
    disease.name = u"Influenza"_s;
    session.add(disease);
    ids.disease = *disease.id;
    db::Drug drug;
    drug.name = u"Aspirin"_s;
    session.add(drug);
    ids.drug = *drug.id;
    db::MedicalNormalRange range;
    range.analyte = u"Sodium"_s;
    range.value_range = u"135-145 mmol/L"_s;
    session.add(range);
    ids.normal_value = *range.id;
    db::MedicalAbbreviation abbreviation;
    abbreviation.abbreviation = u"BP"_s;
    abbreviation.term = u"Blood pressure"_s;
    session.add(abbreviation);
    ids.abbreviation = *abbreviation.id;
    db::MedicalGerman german;
    german.german_term = u"Fieber"_s;
    german.english_term = u"Fever"_s;
    session.add(german);
    ids.german = *german.id;
    session.commit();
    return ids;
}

const cards::Card &score_card(const QString &key)
{
    for (const cards::ScoreTab &tab : cards::score_tabs())
        for (const cards::Card &card : tab.cards)
            if (card.key == key)
                return card;
    qFatal("no score card %s", qPrintable(key));
}

// A page's way to open a record by id, and what kind the record is.
using OpenRecord = std::function<bool(qint64)>;

} // namespace

class TestGuiFavourites : public QObject
{
    Q_OBJECT

    caliora::test::TestDatabase m_database{db::Dialect::SQLite};
    std::unique_ptr<db::Session> m_session;
    Records m_ids;

    void forget_everything()
    {
        for (const ItemRef &ref : QList<ItemRef>(personal_items().favourites()) + personal_items().recent())
            QVERIFY(!personal_items().forget(ref));
        QVERIFY(personal_items().favourites().isEmpty());
        QVERIFY(personal_items().recent().isEmpty());
    }

private slots:
    void initTestCase()
    {
        m_database.create_tables();
        m_session = std::make_unique<db::Session>(m_database.engine());
        m_ids = add_records(*m_session);
        // The fixture's own folder, never the user's.
        QVERIFY(personal_items().file().path().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'));
    }

    void init()
    {
        forget_everything();
        dialogs::take_shown_boxes();
    }

    void cleanupTestCase() { m_session.reset(); }

    void card_star_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("star");
        QTest::newRow("score card") << score_card(u"map"_s).title << u"map_favourite"_s;
        QTest::newRow("older card") << u"eGFR (MDRD Equation)"_s << u"egfr_mdrd_equation_favourite"_s;
    }
    // A click on a card's star makes the card a favourite; the same card's star on another
    // page shows it at once, and a change made elsewhere shows on both.
    void card_star()
    {
        QFETCH(QString, title);
        QFETCH(QString, star);
        ui::CalculatorsPage page(*m_session);
        ui::CalculatorsPage other(*m_session);
        auto *button = page.findChild<QToolButton *>(star);
        auto *other_button = other.findChild<QToolButton *>(star);
        QVERIFY(button);
        QVERIFY(other_button);
        const ItemRef ref{ItemKind::Calculator, title};
        // In the card's title row, beside the title.
        QCOMPARE(button->parentWidget()->accessibleName(), title);
        QVERIFY(!button->isChecked());
        QCOMPARE(button->accessibleName(), u"Add to favourites"_s);
        QCOMPARE(button->toolTip(), u"Add to favourites"_s);

        button->click();
        QVERIFY(personal_items().is_favourite(ref));
        QCOMPARE(personal_items().favourites(), QList<ItemRef>({ref}));
        for (QToolButton *shown : {button, other_button}) {
            QVERIFY(shown->isChecked());
            QCOMPARE(shown->accessibleName(), u"Remove from favourites"_s);
            QCOMPARE(shown->toolTip(), u"Remove from favourites"_s);
        }
        // Written at once.
        QCOMPARE(caliora::PersonalItems(personal_items().file().path()).favourites(), QList<ItemRef>({ref}));
        // Only that card's star changed.
        for (QToolButton *other_star : page.findChildren<QToolButton *>())
            if (other_star->objectName().endsWith(u"_favourite"_s))
                QCOMPARE(other_star->isChecked(), other_star == button);

        QVERIFY(!personal_items().set_favourite(ref, false));
        QVERIFY(!button->isChecked());
        QVERIFY(!other_button->isChecked());
        QCOMPARE(other_button->accessibleName(), u"Add to favourites"_s);

        other_button->click();
        QVERIFY(button->isChecked());
        other_button->click();
        QVERIFY(!button->isChecked());
        QVERIFY(!personal_items().is_favourite(ref));
        QVERIFY(dialogs::take_shown_boxes().isEmpty());
    }

    // A result shown counts as a use of the card; a calculation that fails does not.
    void calculate_makes_a_recent_item()
    {
        ui::CalculatorsPage page(*m_session);
        page.build_all_score_fields();
        const QString map_title = score_card(u"map"_s).title;
        page.findChild<QPushButton *>(u"map_calculate"_s)->click(); // empty inputs: no result
        const QString refused = page.findChild<QLabel *>(u"map_value"_s)->text();
        QVERIFY2(refused.startsWith(u"Missing:"_s), qPrintable(refused));
        QVERIFY(personal_items().recent().isEmpty());

        page.findChild<QLineEdit *>(u"map_sbp"_s)->setText(u"120"_s);
        page.findChild<QLineEdit *>(u"map_dbp"_s)->setText(u"80"_s);
        page.findChild<QPushButton *>(u"map_calculate"_s)->click();
        QCOMPARE(personal_items().recent(), QList<ItemRef>({{ItemKind::Calculator, map_title}}));

        QPushButton *bmi = nullptr;
        for (auto *button : page.findChildren<QPushButton *>())
            if (button->text() == u"Calculate BMI"_s)
                bmi = button;
        QVERIFY(bmi);
        bmi->click();
        QCOMPARE(personal_items().recent(), QList<ItemRef>({{ItemKind::Calculator, u"Body Mass Index (BMI)"_s},
                                                            {ItemKind::Calculator, map_title}}));
    }

    void show_card_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first_input");
        QTest::addColumn<int>("tab");
        QTest::newRow("older card") << u"Total Body Water (TBW)"_s << u"tbw_age"_s << 0;
        QTest::newRow("older card under its countdown") << u"Respiratory Rate Helper"_s << u"breaths"_s << 0;
        const cards::ScoreTab &last_tab = cards::score_tabs().back();
        const cards::Card &last = last_tab.cards.back();
        QTest::newRow("last score card") << last.title << last.key + u'_' + last.inputs.front().key
                                         << 4 + int(cards::score_tabs().size()) - 1;
        QTest::newRow("case of the title") << score_card(u"map"_s).title.toUpper() << u"map_sbp"_s << -1;
    }
    // The card's tab is chosen, the card scrolled into view and its first input focused.
    void show_card()
    {
        QFETCH(QString, title);
        QFETCH(QString, first_input);
        QFETCH(int, tab);
        ui::CalculatorsPage page(*m_session);
        page.resize(900, 600);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.tabs->setCurrentIndex(2);

        QVERIFY(page.show_card(title));
        QWidget *expected = first_input == u"tbw_age"_s ? static_cast<QWidget *>(page.tbw_age)
                            : first_input == u"breaths"_s ? static_cast<QWidget *>(page.breaths_input)
                                                          : page.findChild<QWidget *>(first_input);
        QVERIFY(expected);
        if (tab >= 0)
            QCOMPARE(page.tabs->currentIndex(), tab);
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        // In view: the input lies inside the scroll area's viewport.
        auto *scroll = qobject_cast<QScrollArea *>(page.tabs->currentWidget());
        if (scroll) {
            const QRect shown = scroll->viewport()->rect();
            const QRect input(expected->mapTo(scroll->viewport(), QPoint(0, 0)), expected->size());
            QVERIFY2(shown.intersects(input), qPrintable(u"%1 outside the view"_s.arg(first_input)));
        }
        QVERIFY(!page.show_card(u"No Such Card"_s));
    }

    void show_card_clears_a_search_that_hides_it()
    {
        ui::CalculatorsPage page(*m_session);
        page.search_input->setText(u"pignet"_s);
        QVERIFY(page.show_card(u"Body Mass Index (BMI)"_s));
        QVERIFY(page.search_input->text().isEmpty());
        QVERIFY(!page.all_cards.first().widget->isHidden());
    }

    void detail_dialog_star_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("header");
        QTest::newRow("disease") << 0 << int(ItemKind::Disease) << u"Influenza"_s;
        QTest::newRow("drug") << 0 << int(ItemKind::Drug) << u"Aspirin"_s;
        QTest::newRow("normal value") << 1 << int(ItemKind::NormalValue) << u"Sodium"_s;
        QTest::newRow("abbreviation") << 2 << int(ItemKind::Abbreviation) << u"BP"_s;
        QTest::newRow("german term") << 3 << int(ItemKind::GermanTerm) << u"Fieber"_s;
    }
    // show_record opens the record's dialog, with its star; the record is a recent item,
    // the star follows the favourites, and a record deleted since opens nothing.
    void detail_dialog_star()
    {
        QFETCH(int, page);
        QFETCH(int, kind);
        QFETCH(QString, header);
        const auto item_kind = ItemKind(kind);
        ui::HealthToolsPage health(*m_session);
        ui::NormalValuesPage normal(*m_session);
        ui::MedicalAbbrView abbreviations(*m_session);
        ui::MedicalGermanView german(*m_session);
        const std::array<OpenRecord, 4> open{
            [&](qint64 id) {
                return health.show_record(item_kind == ItemKind::Drug ? caliora::stores::HealthDomain::Drugs
                                                                      : caliora::stores::HealthDomain::Diseases,
                                          id);
            },
            [&](qint64 id) { return normal.show_record(id); },
            [&](qint64 id) { return abbreviations.show_record(id); },
            [&](qint64 id) { return german.show_record(id); },
        };
        const std::map<ItemKind, qint64> ids{{ItemKind::Disease, m_ids.disease},
                                             {ItemKind::Drug, m_ids.drug},
                                             {ItemKind::NormalValue, m_ids.normal_value},
                                             {ItemKind::Abbreviation, m_ids.abbreviation},
                                             {ItemKind::GermanTerm, m_ids.german}};
        const qint64 id = ids.at(item_kind);
        const ItemRef ref{item_kind, QString::number(id)};

        QString shown_header;
        QStringList states;
        int opened = 0;
        ui::set_detail_dialog_runner([&](ui::DetailDialog &dialog) {
            ++opened;
            shown_header = dialog.header_label->text();
            auto *star = dialog.findChild<QToolButton *>(u"favourite_button"_s);
            QVERIFY(star);
            const auto state = [&] { return u"%1 %2"_s.arg(star->isChecked() ? u"on"_s : u"off"_s, star->accessibleName()); };
            states << state();
            star->click();
            states << state();
            // Changed elsewhere while the dialog is open: it shows at once.
            QVERIFY(!personal_items().set_favourite(ref, false));
            states << state();
            star->click();
            states << state();
        });
        struct Restore
        {
            ~Restore() { ui::set_detail_dialog_runner({}); }
        } restore;

        QVERIFY(open[std::size_t(page)](id));
        QCOMPARE(opened, 1);
        QCOMPARE(shown_header, header);
        QCOMPARE(states, QStringList({u"off Add to favourites"_s, u"on Remove from favourites"_s,
                                      u"off Add to favourites"_s, u"on Remove from favourites"_s}));
        QCOMPARE(personal_items().favourites(), QList<ItemRef>({ref}));
        QCOMPARE(personal_items().recent(), QList<ItemRef>({ref}));

        // A record that is gone opens nothing and says so by its answer.
        opened = 0;
        QVERIFY(!open[std::size_t(page)](id + 1000));
        QCOMPARE(opened, 0);
        QCOMPARE(personal_items().recent(), QList<ItemRef>({ref}));
    }

    void show_record_of_a_deleted_record()
    {
        db::Drug drug;
        drug.name = u"Warfarin"_s;
        m_session->add(drug);
        m_session->commit();
        ui::HealthToolsPage page(*m_session);
        QVERIFY(caliora::test::capture_detail_dialog(
            [&] { QVERIFY(page.show_record(caliora::stores::HealthDomain::Drugs, *drug.id)); }));
        m_session->remove(drug);
        m_session->commit();
        caliora::test::CapturedOutput output;
        QVERIFY(!caliora::test::capture_detail_dialog(
            [&] { QVERIFY(!page.show_record(caliora::stores::HealthDomain::Drugs, *drug.id)); }));
        QCOMPARE(output.err(), QString());
    }

    // A favourites file that cannot be written: a warning box with the system's message,
    // and the star stays for this run.
    void failing_write_shows_a_warning()
    {
        const QString folder = QFileInfo(personal_items().file().path()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        {
            // A regular file where the folder should be: no folder can be made there.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        struct Restore
        {
            QString folder;
            ~Restore()
            {
                QFile::remove(folder);
                QDir().mkpath(folder);
            }
        } restore{folder};

        ui::CalculatorsPage page(*m_session);
        auto *star = page.findChild<QToolButton *>(u"map_favourite"_s);
        star->click();
        const QList<dialogs::ShownBox> boxes = dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, dialogs::BoxKind::Warning);
        QCOMPARE(boxes.first().title, u"Favourites"_s);
        QVERIFY2(boxes.first().text.contains(u"could not be saved"_s), qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.contains(folder), qPrintable(boxes.first().text));
        QVERIFY(star->isChecked());
        QCOMPARE(star->accessibleName(), u"Remove from favourites"_s);
        QVERIFY(personal_items().is_favourite({ItemKind::Calculator, score_card(u"map"_s).title}));
        QVERIFY(QFileInfo(folder).isFile());
    }
};

CALIORA_TEST_MAIN(TestGuiFavourites)
#include "test_gui_favourites.moc"
