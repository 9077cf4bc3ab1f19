#include "support/accessibility_checks.h"
#include "support/detail_dialog_probe.h"
#include "support/test_support.h"
#include "ui/calculator_cards.h"
#include "ui/calculators_page.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_converter_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "ui/quick_open_dialog.h"
#include "utils/card_engine.h"
#include "utils/personal_items.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <map>

using namespace caliora;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(caliora::ItemKind)

namespace caliora {
// Names an item in a failure message.
char *toString(const ItemRef &ref)
{
    return qstrdup(qPrintable(item_kind_key(ref.kind) + u':' + ref.key));
}
} // namespace caliora

namespace {

// One record of every kind the database holds, each found by a word of its own; the
// German term has a non-ASCII letter.
std::map<ItemKind, qint64> add_fixture(db::Session &session)
{
    std::map<ItemKind, qint64> ids;
    db::Disease disease;
    disease.name = QStringLiteral("Hemochromatosis");
    disease.symptoms = QStringLiteral("['Fatigue', 'Joint pain']");
    session.add(disease);
    ids[ItemKind::Disease] = *disease.id;

    db::ICD10Code code;
    code.code = QStringLiteral("E83.110");
    code.description = QStringLiteral("Hereditary hemochromatosis");
    session.add(code);
    ids[ItemKind::Icd10Code] = *code.id;

    db::Drug drug;
    drug.name = QStringLiteral("Deferasirox");
    drug.classification = QStringLiteral("Iron chelator");
    session.add(drug);
    ids[ItemKind::Drug] = *drug.id;

    db::Antidote antidote;
    antidote.poison = QStringLiteral("Iron");
    antidote.antidotes = QStringLiteral("['Deferoxamine']");
    session.add(antidote);
    ids[ItemKind::Antidote] = *antidote.id;

    db::MedicalNormalRange normal;
    normal.analyte = QStringLiteral("Ferritin");
    normal.category = QStringLiteral("Hematology");
    normal.value_range = QStringLiteral("30-400 ng/mL");
    session.add(normal);
    ids[ItemKind::NormalValue] = *normal.id;

    db::MedicalAbbreviation abbreviation;
    abbreviation.abbreviation = QStringLiteral("TSAT");
    abbreviation.term = QStringLiteral("Transferrin saturation");
    session.add(abbreviation);
    ids[ItemKind::Abbreviation] = *abbreviation.id;

    db::MedicalGerman german;
    german.german_term = QStringLiteral("Eisenüberladung");
    german.english_term = QStringLiteral("Iron overload");
    session.add(german);
    ids[ItemKind::GermanTerm] = *german.id;

    db::Note note;
    note.title = QStringLiteral("Phlebotomy plan");
    note.content = QStringLiteral("Ferritin below 50");
    session.add(note);
    ids[ItemKind::Note] = *note.id;

    session.commit();
    return ids;
}

bool is_heading(const QListWidgetItem *item)
{
    return !(item->flags() & Qt::ItemIsSelectable);
}

QStringList headings(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (is_heading(list->item(row)))
            texts << list->item(row)->text();
    return texts;
}

// The text assistive technology reads for every row: the item's accessible text.
QStringList spoken_rows(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->data(Qt::AccessibleTextRole).toString();
    return texts;
}

// The same, as the list's accessible interface hands it out. Only for a list read out once:
// without an active assistive technology the interface's cells are not told of changes.
QStringList spoken_by_interface(QListWidget *list)
{
    QStringList texts;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface *child = view->child(i);
        if (child->role() == QAccessible::ListItem)
            texts << child->text(QAccessible::Name);
    }
    return texts;
}

} // namespace

class TestGuiQuickOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything reads the favourites file: it is made in this folder.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void init()
    {
        ui::dialogs::reset();
        PersonalItems &items = personal_items();
        for (const ItemRef &ref : QList<ItemRef>(items.favourites()) + QList<ItemRef>(items.recent()))
            items.forget(ref);
        m_database = std::make_unique<test::TestDatabase>(db::Dialect::SQLite);
        m_database->create_tables();
        m_session = std::make_unique<db::Session>(m_database->engine());
        m_ids = add_fixture(*m_session);
        m_window = std::make_unique<ui::MainWindow>(*m_session);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_database.reset();
    }

    // Ctrl+K from anywhere in the window shows the window with the focus in its field;
    // Escape closes it.
    void ctrlKOpensAndEscapeCloses()
    {
        QTest::keySequence(m_window->btn_notes, QKeySequence(Qt::CTRL | Qt::Key_K));
        ui::QuickOpenDialog *dialog = quick_open();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(QApplication::focusWidget(), field());
        QCOMPARE(field()->accessibleName(), QStringLiteral("Search everything"));
        QCOMPARE(list()->accessibleName(), QStringLiteral("Search results"));
        CALIORA_VERIFY_ALL_NAMED(dialog);

        QTest::keyClicks(field(), QStringLiteral("ferr"));
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_window->stack->currentIndex(), 0); // nothing opened
        m_window->activateWindow(); // as the window manager would
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());

        // Opened again: an empty field, whatever was typed before.
        QTest::keySequence(m_window->btn_dashboard, QKeySequence(Qt::CTRL | Qt::Key_K));
        QVERIFY(dialog->isVisible());
        QVERIFY(field()->text().isEmpty());
    }

    // The groups come under their headings in the order of the kinds, each row read out
    // with its heading, and the number of hits is announced.
    void groupsUnderHeadingsInOrder()
    {
        m_window->show_quick_open();
        QTest::keyClicks(field(), QStringLiteral("fer"));

        const QStringList shown = headings(list());
        QStringList expected;
        for (ItemKind kind : kItemKinds)
            if (shown.contains(item_kind_heading(kind)))
                expected << item_kind_heading(kind);
        QCOMPARE(shown, expected);
        // Ferritin, Deferasirox, Transferrin saturation, at least.
        for (ItemKind kind : {ItemKind::Drug, ItemKind::NormalValue, ItemKind::Abbreviation})
            QVERIFY2(shown.contains(item_kind_heading(kind)), qPrintable(shown.join(u", ")));

        // The first hit is selected, never a heading.
        QVERIFY(list()->currentItem());
        QVERIFY(!is_heading(list()->currentItem()));
        QCOMPARE(list()->currentRow(), 1);

        int hits = 0;
        QString heading;
        const QStringList spoken = spoken_rows(list());
        QCOMPARE(spoken_by_interface(list()), spoken);
        for (int row = 0; row < list()->count(); ++row) {
            const QListWidgetItem *item = list()->item(row);
            if (is_heading(item)) {
                heading = item->text();
                continue;
            }
            ++hits;
            QVERIFY2(spoken[row].startsWith(heading + QStringLiteral(", ")), qPrintable(spoken[row]));
            QVERIFY2(spoken[row].contains(item->text()), qPrintable(spoken[row]));
        }
        QCOMPARE(status()->text(), QStringLiteral("%1 results").arg(hits));
        QCOMPARE(status()->accessibleName(), status()->text());

        QTest::keyClicks(field(), QStringLiteral("qqq"));
        QCOMPARE(list()->count(), 0);
        QCOMPARE(status()->text(), QStringLiteral("No results"));
        QCOMPARE(status()->accessibleName(), QStringLiteral("No results"));
    }

    // The matched text, where it is not the title, is the row's second line and is read out.
    void matchedTextBesideTitle()
    {
        m_window->show_quick_open();
        QTest::keyClicks(field(), QStringLiteral("transferrin"));
        const ItemRef abbreviation{ItemKind::Abbreviation, QString::number(m_ids[ItemKind::Abbreviation])};
        QVERIFY(select(abbreviation));
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("TSAT"));
        QCOMPARE(spoken_rows(list()).at(list()->currentRow()),
                 QStringLiteral("Abbreviations, TSAT, Transferrin saturation"));

        // Found by its title: no second line.
        field()->clear();
        QTest::keyClicks(field(), QStringLiteral("tsat"));
        QVERIFY(select(abbreviation));
        QCOMPARE(spoken_rows(list()).at(list()->currentRow()), QStringLiteral("Abbreviations, TSAT"));
    }

    // Arrows, Page Up/Down and Ctrl+Home/End pass over the headings and stop at the ends;
    // typing in the list goes on in the field.
    void keysMoveOverHeadings()
    {
        m_window->show_quick_open();
        QTRY_COMPARE(QApplication::activeWindow(), quick_open());
        QTest::keyClicks(field(), QStringLiteral("e"));
        QVERIFY(headings(list()).size() >= 3);
        // Far more cards hold an "e" than a group shows: the heading and the count say so.
        const QString calculators =
            QStringLiteral("Calculators (the first %1)").arg(ui::QuickOpenDialog::kHitsPerKind);
        QVERIFY2(headings(list()).contains(calculators), qPrintable(headings(list()).join(u", ")));
        QVERIFY2(status()->text().endsWith(QStringLiteral(" results shown, more found: type more to narrow them")),
                 qPrintable(status()->text()));
        QList<int> visited{list()->currentRow()};
        for (int i = 0; i < list()->count(); ++i) {
            QTest::keyClick(field(), Qt::Key_Down);
            QVERIFY(!is_heading(list()->currentItem()));
            if (list()->currentRow() == visited.last())
                break; // the last hit: Down stays
            QVERIFY(list()->currentRow() > visited.last());
            visited << list()->currentRow();
        }
        int expected_hits = 0;
        for (int row = 0; row < list()->count(); ++row)
            expected_hits += is_heading(list()->item(row)) ? 0 : 1;
        QCOMPARE(visited.size(), expected_hits);

        QTest::keyClick(field(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(list()->currentRow(), visited.first());
        QTest::keyClick(field(), Qt::Key_Up);
        QCOMPARE(list()->currentRow(), visited.first());
        QTest::keyClick(field(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(list()->currentRow(), visited.last());
        QTest::keyClick(field(), Qt::Key_PageUp);
        QVERIFY(!is_heading(list()->currentItem()));
        QVERIFY(list()->currentRow() < visited.last());
        QTest::keyClick(field(), Qt::Key_PageDown);
        QVERIFY(!is_heading(list()->currentItem()));
        QVERIFY(list()->currentRow() > visited.first());
        // Home without Ctrl moves the text cursor, not the selection.
        const int row = list()->currentRow();
        QTest::keyClick(field(), Qt::Key_Home);
        QCOMPARE(list()->currentRow(), row);
        QCOMPARE(field()->cursorPosition(), 0);
        QTest::keyClick(field(), Qt::Key_End);

        list()->setFocus();
        QTest::keyClicks(list(), QStringLiteral("rrit"));
        QCOMPARE(field()->text(), QStringLiteral("errit"));
        QCOMPARE(QApplication::focusWidget(), field());
    }

    void opensEachKind_data()
    {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<QString>("typed");
        // The key of a page, card or category; records use the fixture's id.
        QTest::addColumn<QString>("key");
        // A text the detail dialog shows, for records that open one.
        QTest::addColumn<QString>("shown");

        const QString old_card = ui::calculator_cards::cards().back().title;
        const QString score_card = cards::score_tabs().back().cards.back().title;
        QTest::newRow("page") << ItemKind::Page << u"normal val"_s << u"Normal Values"_s << QString();
        QTest::newRow("calculator card") << ItemKind::Calculator << old_card << old_card << QString();
        QTest::newRow("score card") << ItemKind::Calculator << score_card << score_card << QString();
        QTest::newRow("converter category") << ItemKind::Converter << u"pressu"_s << u"Pressure"_s << QString();
        QTest::newRow("disease") << ItemKind::Disease << u"hemochro"_s << QString() << u"Hemochromatosis"_s;
        QTest::newRow("code") << ItemKind::Icd10Code << u"E83.110"_s << QString() << u"E83.110"_s;
        QTest::newRow("drug") << ItemKind::Drug << u"deferas"_s << QString() << u"Deferasirox"_s;
        QTest::newRow("antidote") << ItemKind::Antidote << u"iron"_s << QString() << u"Deferoxamine"_s;
        QTest::newRow("normal value") << ItemKind::NormalValue << u"ferrit"_s << QString() << u"Ferritin"_s;
        QTest::newRow("abbreviation") << ItemKind::Abbreviation << u"tsat"_s << QString() << u"Transferrin saturation"_s;
        QTest::newRow("german term") << ItemKind::GermanTerm << u"eisen"_s << QString() << u"Eisenüberladung"_s;
        QTest::newRow("note") << ItemKind::Note << u"phleboto"_s << QString() << QString();
    }

    // Each kind found by typing, chosen with the arrows and opened with Enter where it
    // lives; the window closes and the item is the first recent one.
    void opensEachKind()
    {
        QFETCH(ItemKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        const ItemRef ref{kind, key.isEmpty() ? QString::number(m_ids[kind]) : key};

        m_window->show_quick_open();
        ui::QuickOpenDialog *dialog = quick_open();
        QTest::keyClicks(field(), typed);
        QVERIFY2(select(ref), qPrintable(QStringLiteral("not found: ") + ref.key));

        const std::optional<test::DetailSnapshot> detail =
            test::capture_detail_dialog([&] { QTest::keyClick(field(), Qt::Key_Return); });
        QVERIFY(!dialog->isVisible());
        QVERIFY(!personal_items().recent().isEmpty());
        QCOMPARE(personal_items().recent().first(), ref);

        ui::MainWindow &w = *m_window;
        const auto page_shown = [&](QWidget *page) { return page && w.stack->currentWidget() == page; };
        if (!shown.isEmpty()) {
            QVERIFY(detail);
            QCOMPARE(detail->opened, 1);
            const QString everything = detail->title + u'\n' + detail->header + u'\n' + detail->rows.join(u'\n');
            QVERIFY2(everything.contains(shown), qPrintable(everything));
        } else {
            QVERIFY(!detail);
        }
        switch (kind) {
        case ItemKind::Page:
            QCOMPARE(w.nav_buttons[w.stack->currentIndex()]->text(), key);
            QVERIFY(w.nav_buttons[w.stack->currentIndex()]->isChecked());
            break;
        case ItemKind::Calculator: {
            QVERIFY(page_shown(w.calculators_page));
            const auto &all = w.calculators_page->all_cards;
            const auto card = std::find_if(all.begin(), all.end(), [&](const auto &entry) {
                return entry.title == key.toLower();
            });
            QVERIFY(card != all.end());
            QCOMPARE(w.calculators_page->tabs->currentIndex(), card->tab);
            QVERIFY(w.focusWidget());
            QVERIFY(card->widget->isAncestorOf(w.focusWidget()));
            break;
        }
        case ItemKind::Converter: {
            QVERIFY(page_shown(w.medical_converter_page));
            const QListWidget *categories = w.medical_converter_page->category_list;
            QCOMPARE(categories->currentItem()->text(), key);
            QCOMPARE(w.medical_converter_page->converter_stack->currentIndex(), categories->currentRow());
            break;
        }
        case ItemKind::Disease:
        case ItemKind::Icd10Code:
        case ItemKind::Drug:
        case ItemKind::Antidote:
            QVERIFY(page_shown(w.health_tools_page));
            break;
        case ItemKind::NormalValue:
            QVERIFY(page_shown(w.normal_values_page));
            break;
        case ItemKind::Abbreviation:
            QVERIFY(page_shown(w.medical_abbr_page));
            break;
        case ItemKind::GermanTerm:
            QVERIFY(page_shown(w.medical_german_page));
            break;
        case ItemKind::Note:
            QVERIFY(page_shown(w.notes_page));
            QCOMPARE(w.notes_page->current_note_id, std::optional<qint64>(m_ids[kind]));
            QCOMPARE(w.notes_page->title_edit->text(), QStringLiteral("Phlebotomy plan"));
            break;
        }
    }

    // Before anything is typed: the favourites, then the recent items, the last opened
    // first, each with its kind; the lists outlive the program, and an item that is gone
    // is left out and forgotten.
    void favouritesThenRecentBeforeTyping()
    {
        const ItemRef note{ItemKind::Note, QString::number(m_ids[ItemKind::Note])};
        const ItemRef drug{ItemKind::Drug, QString::number(m_ids[ItemKind::Drug])};
        const ItemRef page{ItemKind::Page, QStringLiteral("Unit Converter")};
        const ItemRef category{ItemKind::Converter, QStringLiteral("Mass")};
        QVERIFY(m_window->open_item(note));
        QVERIFY(m_window->open_item(page));
        QVERIFY(m_window->open_item(category));

        // Starred from a search, with Ctrl+D in the field and from the list's context menu.
        m_window->show_quick_open();
        QTest::keyClicks(field(), QStringLiteral("deferas"));
        QVERIFY(select(drug));
        QAction *star = quick_open()->findChild<QAction *>(QStringLiteral("quick_open_favourite"));
        QVERIFY(star);
        QVERIFY(list()->actions().contains(star));
        QCOMPARE(star->text(), QStringLiteral("Add to favourites"));
        QTest::keyClick(field(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(personal_items().favourites(), QList<ItemRef>{drug});
        QCOMPARE(star->text(), QStringLiteral("Remove from favourites"));
        QVERIFY(list()->currentItem()->text().startsWith(QStringLiteral("\u2605 ")));
        QVERIFY(spoken_rows(list()).at(list()->currentRow()).endsWith(QStringLiteral(", favourite")));

        field()->clear();
        QVERIFY(select(page));
        star->trigger();
        QCOMPARE(personal_items().favourites(), (QList<ItemRef>{drug, page}));

        // A fresh window: favourites first, then the recent items.
        QTest::keyClick(field(), Qt::Key_Escape);
        m_window->show_quick_open();
        QCOMPARE(headings(list()), (QStringList{u"Favourites"_s, u"Recent"_s}));
        QStringList rows;
        for (int row = 0; row < list()->count(); ++row)
            rows << list()->item(row)->text();
        QCOMPARE(rows, (QStringList{u"Favourites"_s, u"\u2605 Deferasirox"_s, u"\u2605 Unit Converter"_s,
                                    u"Recent"_s, u"Mass"_s, u"\u2605 Unit Converter"_s, u"Phlebotomy plan"_s}));
        QCOMPARE(spoken_rows(list()).at(4), QStringLiteral("Recent, Mass, Unit Converter"));
        QCOMPARE(status()->text(), QStringLiteral("2 favourites, 3 recent"));

        // Unstarred from the list with Ctrl+D, the selection staying on it.
        QVERIFY(select(drug));
        QTest::keyClick(field(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(personal_items().favourites(), QList<ItemRef>{page});
        QCOMPARE(headings(list()), (QStringList{u"Favourites"_s, u"Recent"_s}));

        // Read back as the next run reads them.
        const PersonalItems next_run;
        QCOMPARE(next_run.favourites(), QList<ItemRef>{page});
        QCOMPARE(next_run.recent(), (QList<ItemRef>{category, page, note}));

        // The note deleted: not listed, and forgotten.
        QTest::keyClick(field(), Qt::Key_Escape);
        m_session->delete_row(db::Note::table(), m_ids[ItemKind::Note]);
        m_session->commit();
        m_window->show_quick_open();
        for (int row = 0; row < list()->count(); ++row)
            QVERIFY(list()->item(row)->text() != QStringLiteral("Phlebotomy plan"));
        QCOMPARE(personal_items().recent(), (QList<ItemRef>{category, page}));
        QCOMPARE(PersonalItems().recent(), (QList<ItemRef>{category, page}));
    }

    // Nothing starred or opened yet: the window says what it searches.
    void emptyBeforeAnything()
    {
        m_window->show_quick_open();
        QCOMPARE(list()->count(), 0);
        QVERIFY(!status()->text().isEmpty());
        QCOMPARE(status()->accessibleName(), status()->text());
        QAction *star = quick_open()->findChild<QAction *>(QStringLiteral("quick_open_favourite"));
        QVERIFY(!star->isEnabled());
    }

private:
    ui::QuickOpenDialog *quick_open() const { return m_window->findChild<ui::QuickOpenDialog *>(); }
    QLineEdit *field() const { return quick_open()->findChild<QLineEdit *>(QStringLiteral("quick_open_field")); }
    QListWidget *list() const { return quick_open()->findChild<QListWidget *>(QStringLiteral("quick_open_list")); }
    QLabel *status() const { return quick_open()->findChild<QLabel *>(QStringLiteral("quick_open_status")); }

    // Moves the selection down with the arrow key from the first hit until it is on `ref`.
    bool select(const ItemRef &ref)
    {
        QTest::keyClick(field(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i <= list()->count(); ++i) {
            if (quick_open()->selected_item() == ref)
                return true;
            QTest::keyClick(field(), Qt::Key_Down);
        }
        return false;
    }

    QTemporaryDir m_config;
    std::unique_ptr<test::TestDatabase> m_database;
    std::unique_ptr<db::Session> m_session;
    std::map<ItemKind, qint64> m_ids;
    std::unique_ptr<ui::MainWindow> m_window;
};

CALIORA_TEST_MAIN(TestGuiQuickOpen)
#include "test_gui_quick_open.moc"
