#include "support/test_support.h"

#include "ui/calculators_page.h"
#include "ui/main_window.h"
#include "ui/notes_view.h"
#include "utils/card_engine.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace cards = caliora::cards;
namespace db = caliora::db;
namespace dialogs = caliora::ui::dialogs;
using caliora::ui::CalculatorsPage;
using caliora::ui::MainWindow;

namespace {

// The real window on a database with its tables and no notes.
struct WindowFixture
{
    caliora::test::TestDatabase database{db::Dialect::SQLite};
    std::unique_ptr<db::Session> session;
    std::unique_ptr<MainWindow> window;

    // With `every_field`, every score card's fields are made at once rather than as each
    // tab is first shown.
    explicit WindowFixture(bool every_field = true)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        window = std::make_unique<MainWindow>(*session);
        window->show();
        window->build_remaining_pages();
        if (every_field)
            window->calculators_page->build_all_score_fields();
    }
    ~WindowFixture()
    {
        window.reset();
        session.reset();
    }

    CalculatorsPage &calculators() { return *window->calculators_page; }

    template <typename T>
    T *field(const QString &name)
    {
        auto *widget = calculators().findChild<T *>(name);
        if (!widget)
            qWarning("no widget %s", qPrintable(name));
        return widget;
    }

    // Types into a card's number field as a user would.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *edit = field<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    int storedNotes()
    {
        db::Engine engine(database.target());
        db::Session reader(engine);
        return int(reader.all<db::Note>({}).size());
    }
};

} // namespace

class TestGuiScoreCards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        dialogs::reset();
    }

    // Every declared card is on the page: a frame with its title on its tab, number inputs
    // empty with the range of their first unit as the hint, choices without a default
    // showing nothing chosen, criteria unchecked, and no result before the first
    // calculation; calculating then names every missing input.
    void everyCardStartsEmpty()
    {
        WindowFixture f;
        for (const cards::ScoreTab &tab : cards::score_tabs()) {
            for (const cards::Card &card : tab.cards) {
                QLabel *value = f.field<QLabel>(card.key + u"_value"_s);
                QVERIFY(value);
                QCOMPARE(value->text(), u"-"_s);
                QStringList required;
                for (const cards::Input &input : card.inputs) {
                    const QString name = card.key + u'_' + input.key;
                    if (const auto *number = std::get_if<cards::NumberInput>(&input.kind)) {
                        QLineEdit *edit = f.field<QLineEdit>(name);
                        QVERIFY(edit);
                        QVERIFY(edit->text().isEmpty());
                        QVERIFY2(edit->placeholderText().startsWith(cards::range_text(number->units.front())),
                                 qPrintable(edit->placeholderText()));
                        if (!number->optional)
                            required << input.label;
                    } else if (const auto *choice = std::get_if<cards::ChoiceInput>(&input.kind)) {
                        QComboBox *box = f.field<QComboBox>(name);
                        QVERIFY(box);
                        QCOMPARE(box->currentIndex(), choice->initial);
                        if (choice->initial < 0)
                            required << input.label;
                    } else if (std::holds_alternative<cards::CriterionInput>(input.kind)) {
                        QCheckBox *box = f.field<QCheckBox>(name);
                        QVERIFY(box);
                        QVERIFY(!box->isChecked());
                    } else if (const auto *date = std::get_if<cards::DateInput>(&input.kind)) {
                        QLineEdit *edit = f.field<QLineEdit>(name);
                        QVERIFY(edit);
                        QCOMPARE(edit->text().isEmpty(), !date->today_by_default);
                        if (!date->today_by_default)
                            required << input.label;
                    }
                }
                f.field<QPushButton>(card.key + u"_calculate"_s)->click();
                if (!required.isEmpty())
                    QCOMPARE(value->text(), u"Missing: "_s + required.join(u", "_s));
                QVERIFY(!f.field<QPushButton>(card.key + u"_copy"_s)->isEnabled() || required.isEmpty());
            }
        }
    }

    // A score tab's fields are made when the tab is first shown, shown at once and in the
    // keyboard order they would have had if made with their cards: from each card's star
    // through its fields in the order made, then on to the next card's star.
    void fieldsMadeWhenTheirTabShows()
    {
        WindowFixture f(false);
        CalculatorsPage &page = f.calculators();
        f.window->nav_buttons[2]->click();
        const cards::ScoreTab &tab = cards::score_tabs().front();
        const QString first = tab.cards.front().key + u'_' + tab.cards.front().inputs.front().key;
        QCOMPARE(page.findChild<QWidget *>(first), nullptr);

        page.tabs->setCurrentIndex(4);
        QWidget *field = page.findChild<QWidget *>(first);
        QVERIFY(field);
        QVERIFY(field->isVisible());
        for (std::size_t i = 0; i < tab.cards.size(); ++i) {
            QWidget *star = page.findChild<QWidget *>(tab.cards[i].key + u"_favourite"_s);
            QVERIFY(star);
            QList<QWidget *> expected;
            bool after_star = false;
            for (QWidget *child : star->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (after_star && child->focusPolicy() != Qt::NoFocus)
                    expected << child;
                after_star = after_star || child == star;
            }
            QVERIFY(expected.size() > 3);
            if (i + 1 < tab.cards.size())
                expected << page.findChild<QWidget *>(tab.cards[i + 1].key + u"_favourite"_s);
            QList<QWidget *> chain;
            for (QWidget *next = star->nextInFocusChain(); chain.size() < expected.size() && next != star;
                 next = next->nextInFocusChain()) {
                if (next->focusPolicy() != Qt::NoFocus)
                    chain << next;
            }
            QCOMPARE(chain, expected);
        }

        // Laid out at once as well: the last field of the longest tab not shown yet can be
        // scrolled to as soon as the tab is chosen.
        const auto &tabs = cards::score_tabs();
        const auto longest = std::max_element(tabs.begin() + 1, tabs.end(), [](const auto &a, const auto &b) {
            return a.cards.size() < b.cards.size();
        });
        page.tabs->setCurrentIndex(4 + int(longest - tabs.begin()));
        auto *scroll = qobject_cast<QScrollArea *>(page.tabs->currentWidget());
        QVERIFY(scroll);
        QWidget *last = page.findChild<QWidget *>(longest->cards.back().key + u"_working"_s);
        QVERIFY(last);
        scroll->ensureWidgetVisible(last);
        QCoreApplication::processEvents();
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(u"at %1,%2"_s.arg(shown.x()).arg(shown.y())));
    }

    // The cards' drop-downs build their lists only when one is opened: about a hundred
    // lists built and styled up front would cost memory most sessions never use.
    void dropDownListsWaitUntilOpened()
    {
        WindowFixture f;
        CalculatorsPage &page = f.calculators();
        f.window->nav_buttons[2]->click();
        page.tabs->setCurrentIndex(4);
        QCoreApplication::processEvents();
        const QList<QComboBox *> boxes = page.findChildren<QComboBox *>();
        QVERIFY(boxes.size() > 50);
        for (QComboBox *box : boxes)
            QVERIFY2(!box->findChild<QAbstractItemView *>(), qPrintable(box->objectName()));

        QComboBox *sex = f.field<QComboBox>(u"cha2ds2_vasc_sex"_s);
        QVERIFY(sex->isVisible());
        sex->showPopup();
        QTRY_VERIFY(sex->view()->isVisible());
        QCOMPARE(sex->findChild<QAbstractItemView *>(), sex->view());
        sex->hidePopup();
    }

    // The title search covers the score cards and brings their tab forward.
    void searchFindsScoreCards()
    {
        WindowFixture f;
        CalculatorsPage &page = f.calculators();
        page.search_input->setText(u"arterial pressure"_s);
        QStringList visible;
        for (const auto &card : page.all_cards) {
            if (!card.widget->isHidden())
                visible << card.title;
        }
        QCOMPARE(visible, QStringList{u"mean arterial pressure (map)"_s});
        QCOMPARE(page.tabs->tabText(page.tabs->currentIndex()), u"Cardiology"_s);
    }

    // A handful of cards driven through their widgets as a user fills them in: choices and
    // criteria, a laboratory value in its second unit, dates. Each expected text is the
    // one the card's own tests work out from its source.
    void cardsThroughTheirWidgets_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("value");
        QTest::newRow("CHA2DS2-VASc, woman of 64 with hypertension")
            << u"cha2ds2_vasc"_s << QStringList{u"sex#1"_s, u"age=64"_s, u"htn#1"_s}
            << u"CHA2DS2-VASc 2 points, CHA2DS2-VA 1 point"_s;
        QTest::newRow("CKD-EPI 2021, creatinine in umol/L")
            << u"ckd_epi_2021"_s << QStringList{u"age=50"_s, u"sex#0"_s, u"creatinine=88.4@1"_s}
            << u"92 mL/min/1.73 m\u00b2"_s;
        QTest::newRow("GCS, best responses") << u"gcs"_s << QStringList{u"eye#0"_s, u"verbal#0"_s, u"motor#0"_s}
                                             << u"15 points"_s;
        QTest::newRow("due date from the LMP")
            << u"due_date_lmp"_s << QStringList{u"lmp=2025-01-01"_s, u"assessed=2025-04-08"_s}
            << u"13 weeks 6 days (13 6/7), due date 2025-10-08"_s;
    }

    void cardsThroughTheirWidgets()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, inputs);
        QFETCH(QString, value);
        WindowFixture f;
        QWidget *last = nullptr; // the widget filled last, where the user presses Enter
        for (const QString &item : inputs) {
            if (const qsizetype hash = item.indexOf(u'#'); hash > 0) {
                const QString name = card + u'_' + item.left(hash);
                const int index = item.mid(hash + 1).toInt();
                if (auto *check = f.calculators().findChild<QCheckBox *>(name)) {
                    check->setChecked(index == 1);
                    last = check;
                } else {
                    f.field<QComboBox>(name)->setCurrentIndex(index);
                    last = f.field<QComboBox>(name);
                }
                continue;
            }
            const qsizetype eq = item.indexOf(u'=');
            const QString name = card + u'_' + item.left(eq);
            QStringList text = item.mid(eq + 1).split(u'@');
            if (text.size() > 1)
                f.field<QComboBox>(name + u"_unit"_s)->setCurrentIndex(text.at(1).toInt());
            f.type(name, text.at(0));
            last = f.field<QLineEdit>(name);
        }
        QVERIFY(last);
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(f.field<QLabel>(card + u"_value"_s)->text(), value);
        QVERIFY(!f.field<QLabel>(card + u"_working"_s)->text().isEmpty());
        QVERIFY(f.field<QPushButton>(card + u"_copy"_s)->isEnabled());
    }

    // One card end to end: Enter calculates, the working shows the values put in, a
    // change of input takes the result away, and a value outside the unit's range is
    // refused with the range.
    void calculateShowsWorkingAndRefuses()
    {
        WindowFixture f;
        f.type(u"map_sbp"_s, u"120"_s);
        f.type(u"map_dbp"_s, u"80"_s);
        QTest::keyClick(f.field<QLineEdit>(u"map_dbp"_s), Qt::Key_Return);
        QCOMPARE(f.field<QLabel>(u"map_value"_s)->text(), u"93.3 mmHg"_s);
        QCOMPARE(f.field<QLabel>(u"map_working"_s)->text(),
                 u"MAP = DBP + (SBP - DBP) / 3 = 80 + (120 - 80) / 3 = 93.3 mmHg"_s);
        QVERIFY(f.field<QPushButton>(u"map_copy"_s)->isEnabled());

        f.type(u"map_sbp"_s, u"130"_s);
        QCOMPARE(f.field<QLabel>(u"map_value"_s)->text(), u"-"_s);
        QVERIFY(!f.field<QPushButton>(u"map_copy"_s)->isEnabled());

        f.type(u"map_sbp"_s, u"400"_s);
        f.field<QPushButton>(u"map_calculate"_s)->click();
        QCOMPARE(f.field<QLabel>(u"map_value"_s)->text(),
                 u"Systolic pressure: enter a value from 40 to 300 mmHg"_s);
        QCOMPARE(f.field<QLabel>(u"map_working"_s)->text(), QString());
    }

    // Copy puts the record on the clipboard; "Add to note" opens the notes page with a new
    // note holding it, unsaved, and asks before replacing text the form holds unsaved.
    void copyAndAddToNote()
    {
        WindowFixture f;
        f.type(u"map_sbp"_s, u"120"_s);
        f.type(u"map_dbp"_s, u"80"_s);
        f.field<QPushButton>(u"map_calculate"_s)->click();

        f.field<QPushButton>(u"map_copy"_s)->click();
        const QString record = QGuiApplication::clipboard()->text();
        const QStringList lines = record.split(u'\n');
        QCOMPARE(lines.value(0), u"Mean Arterial Pressure (MAP)"_s);
        QCOMPARE(lines.value(1), u"Result: 93.3 mmHg"_s);
        QVERIFY(lines.contains(u"- Systolic pressure: 120 mmHg"_s));
        QVERIFY(lines.contains(u"- Diastolic pressure: 80 mmHg"_s));
        QVERIFY(lines.contains(u"Source: "_s + cards::find_card(u"map"_s)->source));
        QVERIFY(lines.constLast().startsWith(u"Calculated: "_s));

        caliora::ui::NotesPage *notes = f.window->notes_page;
        QVERIFY(notes);
        f.field<QPushButton>(u"map_add_to_note"_s)->click();
        QCOMPARE(f.window->stack->currentWidget(), notes);
        QCOMPARE(notes->tabs->currentWidget(), notes->tab_add);
        QVERIFY(notes->title_edit->text().startsWith(u"Mean Arterial Pressure (MAP) "_s));
        QCOMPARE(notes->content_edit->toPlainText(), record);
        QVERIFY(!notes->current_note_id);
        QCOMPARE(f.storedNotes(), 0);
        QVERIFY(dialogs::take_shown_boxes().isEmpty());

        // The form now holds unsaved text: the next result asks first, and No keeps it.
        notes->content_edit->setPlainText(u"my own words"_s);
        f.type(u"map_sbp"_s, u"110"_s);
        f.field<QPushButton>(u"map_calculate"_s)->click();
        dialogs::set_next_answer(QMessageBox::No);
        f.field<QPushButton>(u"map_add_to_note"_s)->click();
        auto boxes = dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).kind, dialogs::BoxKind::Question);
        QCOMPARE(boxes.at(0).title, u"Unsaved Note"_s);
        QCOMPARE(notes->content_edit->toPlainText(), u"my own words"_s);

        dialogs::set_next_answer(QMessageBox::Yes);
        f.field<QPushButton>(u"map_add_to_note"_s)->click();
        QCOMPARE(dialogs::take_shown_boxes().size(), 1);
        QVERIFY(notes->content_edit->toPlainText().startsWith(
            u"Mean Arterial Pressure (MAP)\nResult: 90.0 mmHg\n"_s));
        QCOMPARE(f.storedNotes(), 0);

        // Saved, the note is stored as the user left it.
        notes->save_btn->click();
        QCOMPARE(f.storedNotes(), 1);
    }
};

CALIORA_TEST_MAIN(TestGuiScoreCards)
#include "test_gui_score_cards.moc"
