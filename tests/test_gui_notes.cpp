/*
 * Drives the notes page through its own widgets and checks the outcome from three sides: the
 * message boxes it raised, the rows its table shows, and the rows a separate connection reads
 * back. A test builds a NotesFixture, seeds notes with chosen times, acts on the page and then
 * takes the recorded boxes. Answers and file names for dialogs are queued in process-wide state
 * before the click that needs them, and init resets that state between tests. Most tests take
 * their dialect from a global data row, so the same steps have to hold on both databases.
 */
#include "support/shown_dialogs.h"
#include "support/test_support.h"
#include "ui/health_tools_view.h"
#include "ui/notes_view.h"
#include "utils/notes_export.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

using caliora::UtcDateTime;
using caliora::db::Dialect;
using caliora::ExportedNote;
using caliora::db::Note;
using caliora::ui::NotesPage;
using caliora::ui::dialogs::AskedFileName;
using caliora::ui::dialogs::BoxKind;
using caliora::ui::dialogs::ShownBox;

namespace {

// One database, the page's session on it and the page, built in that order.
struct NotesFixture
{
    // The tables come first so that notes can be queried from the moment the page exists. The
    // session is built on the engine of db and the page on that session, so each step needs the
    // one before it.
    explicit NotesFixture(Dialect dialect)
        : db(dialect)
    {
        db.create_tables();
        session = std::make_unique<caliora::db::Session>(db.engine());
        page = std::make_unique<NotesPage>(*session);
    }
    // Tears down against the order of construction: the page goes while its session is still
    // alive, and the session while the database is. The member order below would give the same
    // sequence; the resets spell it out, so reordering the members alone cannot let the page
    // outlive its session.
    ~NotesFixture()
    {
        page.reset();
        session.reset();
    }

    // Adds a note as if saved at the given times, then reloads the list.
    qint64 insert(const QString &title, const QString &content, const UtcDateTime &created,
                  const UtcDateTime &updated)
    {
        // The note goes through the page's own session, not a second one, and the id is read only
        // after the commit, when the row exists. Reloading the table at the end is what lets a
        // test select the new row or compare titles() straight away.
        Note note;
        note.title = title;
        note.content = content;
        note.created_at = created;
        note.updated_at = updated;
        session->add(note);
        session->commit();
        page->load_notes_table();
        return *note.id;
    }

    // What the database holds, read through a connection of its own.
    QList<Note> stored()
    {
        // A new engine and session for each call see committed rows only, so a change the page
        // made but never committed does not show up here. The rows come in ascending id order,
        // which the tests rely on: the first element is the earliest insert and last() the latest.
        caliora::db::Engine engine(db.target());
        caliora::db::Session reader(engine);
        return reader.all<Note>({{QStringLiteral("id"), false}});
    }

    // Scans the full list from the overload above and returns a copy of the match, because that
    // list is a temporary that ends with the loop. An empty result means that the row is gone,
    // which is how the delete test tells the two outcomes apart.
    std::optional<Note> stored(qint64 id)
    {
        for (const Note &note : stored())
            if (note.id == id)
                return note;
        return std::nullopt;
    }

    // Deletes a note through a second connection, as another client would.
    void delete_elsewhere(qint64 id)
    {
        // The page is deliberately not reloaded afterwards: its table goes on showing the removed
        // note, and that stale row is what the tests then click. Without the commit the row would
        // still be there for the page's session.
        caliora::db::Engine engine(db.target());
        caliora::db::Session other(engine);
        other.delete_row(Note::table(), id);
        other.commit();
    }

    // Reads the displayed table rather than the database, so the result reflects both the sort
    // order and the search filter. Column 1 holds the title, column 2 the time of the last change
    // and column 3 the actions text.
    QStringList titles() const
    {
        QStringList result;
        for (int row = 0; row < caliora::test::row_count(page->table); ++row)
            result << caliora::test::cell_text(page->table, row, 1);
        return result;
    }

    // Gives -1 when the title is not displayed, and the first match if two rows share a title, so
    // the tests that use it give their notes different titles.
    int row_of(const QString &title) const { return int(titles().indexOf(title)); }

    // Declared first and therefore destroyed last. The helpers above also open their own engines
    // on its target, so it has to live as long as the fixture is in use.
    caliora::test::TestDatabase db;
    std::unique_ptr<caliora::db::Session> session;
    std::unique_ptr<NotesPage> page;
};

// The time of day is fixed at 10:30:15, so at(2020, 1, 1) appears in the list as "2020-01-01
// 10:30". The microsecond argument lets a test check that the fraction of a second survives being
// stored.
UtcDateTime at(int year, int month, int day, int microsecond = 0)
{
    return UtcDateTime::fromParts(year, month, day, 10, 30, 15, microsecond);
}

// An unreadable file yields a marker text instead of an empty array, so a missing file cannot pass
// for an empty one and the failed comparison shows what happened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The file is closed when the local QFile goes out of scope, so the bytes are on disk before the
// caller goes on. The size check catches a partial write, which would otherwise spoil the later
// comparison with the same bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden entries are included so that a temporary file left beside an export is noticed. The names
// come sorted, so "empty.csv" precedes "empty.json". A path that does not exist, or that names a
// plain file, gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestGuiNotes : public caliora::test::DialectTest
{
    Q_OBJECT

private:
    // Taking the boxes also clears the record, so each comparison covers just what was shown since
    // the previous call. A test that skips a call would find the earlier boxes in its next
    // comparison.
    static QList<ShownBox> boxes() { return caliora::ui::dialogs::take_shown_boxes(); }

    // A form for a new note is recognised by its state and its button together: no current id,
    // empty fields and "Save Note" instead of "Update Note". As these are QtTest macros in a
    // helper, a failed one returns from the helper; the test is marked as failed but its next
    // lines still run.
    static void verifyFormIsNew(const NotesPage &page)
    {
        QCOMPARE(page.current_note_id, std::nullopt);
        QCOMPARE(page.title_edit->text(), QString());
        QCOMPARE(page.content_edit->toPlainText(), QString());
        QCOMPARE(page.save_btn->text(), QStringLiteral("Save Note"));
    }

private slots:
    // QtTest runs this before every test function and data row. It takes the place of the base
    // class's init, so that one has to be called explicitly. The dialog record does not belong to
    // any fixture, hence the reset: an answer left queued by one test must not reach the next.
    void init()
    {
        DialectTest::init();
        caliora::ui::dialogs::reset();
    }

    // Follows one form from a refused save to an accepted one. The older note is there so that the
    // order of the list can be checked after the save, and tab 1 is the form while tab 0 is the
    // list.
    void addNote()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        f.insert(QStringLiteral("Older"), QStringLiteral("x"), at(2020, 1, 1), at(2020, 1, 1));
        page.tabs->setCurrentIndex(1);

        // A blank title is refused and the input stays.
        page.title_edit->setText(QStringLiteral("   "));
        page.content_edit->setPlainText(QStringLiteral("kept"));
        page.save_btn->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Warning, "Validation Error", "Title cannot be empty."}}));
        QCOMPARE(page.title_edit->text(), QStringLiteral("   "));
        QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(f.stored().size(), 1);

        // The title is stored without its outer spaces; an empty content is accepted.
        page.title_edit->setText(QStringLiteral("  Ward visit  "));
        page.content_edit->clear();
        // The page sets both times itself during the click, so the test brackets them between two
        // clock readings. The bounds are inclusive because a coarse clock may return the same
        // value twice.
        const UtcDateTime before = UtcDateTime::now();
        page.save_btn->click();
        const UtcDateTime after = UtcDateTime::now();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success", "Note saved successfully."}}));
        verifyFormIsNew(page);
        QCOMPARE(page.tabs->currentIndex(), 0);
        QCOMPARE(f.titles(), (QStringList{"Ward visit", "Older"}));

        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 2);
        // The rows are sorted by id, so the note just added is the last one here although it is
        // the first one in the page's list.
        const Note &added = notes.last();
        QCOMPARE(added.title, QStringLiteral("Ward visit"));
        QCOMPARE(added.content, QStringLiteral(""));
        // A null QString compares equal to an empty one, so the comparison above would pass for
        // either. Only isNull distinguishes a stored empty text from a missing value.
        QVERIFY2(!added.content.isNull(), "an empty content must be stored as empty text, not as missing");
        QVERIFY(added.created_at && before <= *added.created_at && *added.created_at <= after);
        QVERIFY(added.updated_at && before <= *added.updated_at && *added.updated_at <= after);
        // The list shows the time to the minute: the first 16 characters of the text form, as in
        // "2020-01-01 10:30", without the seconds.
        QCOMPARE(caliora::test::cell_text(page.table, 0, 2), added.updated_at->toText().left(16));
        QCOMPARE(caliora::test::cell_text(page.table, 0, 3), QStringLiteral("Select to Edit/Delete"));
    }

    // The form by keyboard alone: its labels name the fields; Tab runs from the title to
    // the content and on to "Save Note" without typing a tab, Shift+Tab back; Ctrl+Tab
    // types a tab in the content; Space on the focused "Save Note" saves.
    void formByKeyboard()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(name(page.title_edit), QStringLiteral("Title:"));
        QCOMPARE(name(page.content_edit), QStringLiteral("Content:"));

        // The form's tab has to be current and the window active before any key is sent: a widget
        // on a hidden tab cannot take the focus, and QApplication::focusWidget() returns null
        // while no window of the application is active.
        page.tabs->setCurrentWidget(page.tab_add);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.title_edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(page.title_edit, QStringLiteral("Ward visit"));
        QTest::keyClick(page.title_edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.content_edit);
        QTest::keyClicks(page.content_edit, QStringLiteral("BP"));
        // Ctrl+Tab has to add a tab character and leave the focus where it is, while the plain Tab
        // further down has to move on without adding one. The expected text "BP\t120/80" holds
        // exactly one tab, so it proves both.
        QTest::keyClick(page.content_edit, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(page.content_edit, QStringLiteral("120/80"));
        QCOMPARE(QApplication::focusWidget(), page.content_edit);
        QTest::keyClick(page.content_edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.save_btn);
        QTest::keyClick(page.save_btn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.clear_btn);
        // Walks back from the clear button through save, content and title, sending each key to
        // whichever widget has the focus at that moment. The casts give the braced list a single
        // element type; three different pointer types would not compile.
        for (QWidget *previous :
             {static_cast<QWidget *>(page.save_btn), static_cast<QWidget *>(page.content_edit),
              static_cast<QWidget *>(page.title_edit)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), previous);
        }
        QCOMPARE(page.title_edit->text(), QStringLiteral("Ward visit"));
        QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("BP\t120/80"));

        // The focus stands on the title after the walk back, so it is put on the button again;
        // Space in the title field would just type a blank.
        page.save_btn->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.save_btn, Qt::Key_Space);
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success", "Note saved successfully."}}));
        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].title, QStringLiteral("Ward visit"));
        QCOMPARE(notes[0].content, QStringLiteral("BP\t120/80"));
    }

    void updateMovesToTopKeepsCreationTime()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // The creation time carries 123456 microseconds, so the equality check after the update
        // fails if saving rounds the value, cuts it to seconds or replaces it with the current
        // time.
        const UtcDateTime created = at(2020, 1, 1, 123456);
        const qint64 first = f.insert(QStringLiteral("First"), QStringLiteral("old text"), created, created);
        const qint64 second = f.insert(QStringLiteral("Second"), QStringLiteral("b"), at(2021, 6, 1), at(2021, 6, 1));
        QCOMPARE(f.titles(), (QStringList{"Second", "First"}));
        QCOMPARE(caliora::test::cell_text(page.table, 1, 2), QStringLiteral("2020-01-01 10:30"));

        // The list is sorted by last change, newest first: "Second" from 2021 is row 0 and "First"
        // from 2020 is row 1. Updating "First" gives it the current time, which must swap the two.
        page.table->selectRow(1);
        page.btn_edit_selected->click();
        QCOMPARE(page.current_note_id, std::optional<qint64>(first));
        QCOMPARE(page.title_edit->text(), QStringLiteral("First"));
        QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("old text"));
        QCOMPARE(page.save_btn->text(), QStringLiteral("Update Note"));
        QCOMPARE(page.tabs->currentIndex(), 1);

        page.content_edit->setPlainText(QStringLiteral("new text"));
        const UtcDateTime before = UtcDateTime::now();
        page.save_btn->click();
        const UtcDateTime after = UtcDateTime::now();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success", "Note updated successfully."}}));
        verifyFormIsNew(page);
        QCOMPARE(page.tabs->currentIndex(), 0);
        QCOMPARE(f.titles(), (QStringList{"First", "Second"}));

        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 2);
        // These rows are in id order, so "First" stays at index 0 here even though its position in
        // the page's list has changed. The checks on the other note show that an update touches a
        // single row.
        QCOMPARE(notes[0].id, first);
        QCOMPARE(notes[0].content, QStringLiteral("new text"));
        QCOMPARE(notes[0].created_at, created);
        QVERIFY(before <= *notes[0].updated_at && *notes[0].updated_at <= after);
        QCOMPARE(caliora::test::cell_text(page.table, 0, 2), notes[0].updated_at->toText().left(16));
        QCOMPARE(notes[1].id, second);
        QCOMPARE(notes[1].updated_at, at(2021, 6, 1));
    }

    // Only Yes may delete; No and Cancel must both leave everything in place, and Cancel stands
    // for closing the box with Escape. The answer travels as an int and is cast back to a button
    // when it is queued.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("targetInForm");
        QTest::newRow("yes, another note") << int(QMessageBox::Yes) << false;
        QTest::newRow("yes, the note in the form") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << true;
        QTest::newRow("escape") << int(QMessageBox::Cancel) << true;
    }

    // Checks two independent effects: whether the row disappears, and whether the form is reset.
    // The form is reset only when the deleted note is the one being edited; in the other cases its
    // unsaved text must survive the reload of the list.
    void deleteAsksFirst()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(int, answer);
        QFETCH(bool, targetInForm);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        const qint64 inForm = f.insert(QStringLiteral("In form"), QStringLiteral("a"), at(2020, 1, 1), at(2020, 1, 1));
        const qint64 other = f.insert(QStringLiteral("Other"), QStringLiteral("b"), at(2021, 1, 1), at(2021, 1, 1));

        page.load_note_for_edit(inForm);
        // The typed title differs from the stored one on purpose. If the page refilled the form
        // from the database after the question, "In form" would come back and the last checks
        // would notice. The row is still found by its stored title, since nothing has been saved.
        page.title_edit->setText(QStringLiteral("In form, being edited"));
        page.tabs->setCurrentIndex(0);
        const QString target = targetInForm ? QStringLiteral("In form") : QStringLiteral("Other");
        page.table->selectRow(f.row_of(target));

        // The answer has to be queued before the click because the question is asked and answered
        // inside it.
        caliora::ui::dialogs::set_next_answer(QMessageBox::StandardButton(answer));
        page.btn_delete_selected->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Question, "Confirm Delete",
                                            "Are you sure you want to delete this note?"}}));
        QCOMPARE(page.tabs->currentIndex(), 0);

        // With Yes, one of the two notes remains; with any other answer both do. The same counts
        // are expected of the database and of the displayed list, so a list that was not reloaded
        // fails as well.
        const bool deleted = answer == QMessageBox::Yes;
        const qint64 targetId = targetInForm ? inForm : other;
        QCOMPARE(f.stored(targetId).has_value(), !deleted);
        QCOMPARE(f.stored().size(), deleted ? 1 : 2);
        QCOMPARE(f.titles().contains(target), !deleted);
        QCOMPARE(f.titles().size(), deleted ? 1 : 2);

        if (deleted && targetInForm) {
            verifyFormIsNew(page);
        } else {
            QCOMPARE(page.current_note_id, std::optional<qint64>(inForm));
            QCOMPARE(page.title_edit->text(), QStringLiteral("In form, being edited"));
            QCOMPARE(page.save_btn->text(), QStringLiteral("Update Note"));
        }
    }

    void actionsWithoutSelection_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("edit") << true << "Please select a note to edit.";
        QTest::newRow("delete") << false << "Please select a note to delete.";
    }

    void actionsWithoutSelection()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: nothing is read or written");
        QFETCH(bool, edit);
        QFETCH(QString, text);
        NotesFixture f(Dialect::SQLite);
        f.insert(QStringLiteral("Only"), QStringLiteral("a"), at(2020, 1, 1), at(2020, 1, 1));
        // A Yes is queued although no question is expected. If the delete button went on to act
        // without a selection, the note would really be deleted and the count below would show it.
        caliora::ui::dialogs::set_next_answer(QMessageBox::Yes);
        (edit ? f.page->btn_edit_selected : f.page->btn_delete_selected)->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Warning, "Selection Error", text}}));
        QCOMPARE(f.stored().size(), 1);
        QCOMPARE(f.page->tabs->currentIndex(), 0);
        QCOMPARE(f.page->current_note_id, std::nullopt);
    }

    void noteDeletedElsewhere()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // The two notes cover two moments: one is deleted elsewhere before it is opened, the other
        // between opening and saving.
        const qint64 kept = f.insert(QStringLiteral("Kept"), QStringLiteral("a"), at(2020, 1, 1), at(2020, 1, 1));
        const qint64 gone = f.insert(QStringLiteral("Gone"), QStringLiteral("b"), at(2021, 1, 1), at(2021, 1, 1));

        // "Edit Selected" on a row whose note another client removed does nothing.
        f.delete_elsewhere(gone);
        // The row can still be selected because the list has not been reloaded since the deletion,
        // so the page learns that the note is gone only when it looks for it.
        page.table->selectRow(f.row_of(QStringLiteral("Gone")));
        page.btn_edit_selected->click();
        QCOMPARE(boxes(), QList<ShownBox>{});
        QCOMPARE(page.current_note_id, std::nullopt);
        QCOMPARE(page.tabs->currentIndex(), 0);

        // The note being edited is removed elsewhere before "Update Note".
        page.on_table_double_click(page.table->model()->index(f.row_of(QStringLiteral("Kept")), 3));
        QCOMPARE(page.current_note_id, std::optional<qint64>(kept));
        page.content_edit->setPlainText(QStringLiteral("words typed while it was deleted"));
        f.delete_elsewhere(kept);
        page.save_btn->click();

        // Nothing is written, and the user's text is not thrown away unseen: it stays in
        // the form, which now describes a new note.
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Critical, "Error",
                                            "Failed to save note: the note no longer exists, it was deleted "
                                            "elsewhere. Save again to keep this text as a new note."}}));
        // Both notes are gone by now, so zero rows proves that the failed update did not quietly
        // insert the text as a new note.
        QCOMPARE(f.stored().size(), 0);
        QCOMPARE(page.current_note_id, std::nullopt);
        QCOMPARE(page.save_btn->text(), QStringLiteral("Save Note"));
        QCOMPARE(page.title_edit->text(), QStringLiteral("Kept"));
        QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("words typed while it was deleted"));
        QCOMPARE(page.tabs->currentIndex(), 1);

        // With no current id the same button now inserts, so one more click is enough to keep the
        // text, and the list shows the single new note.
        page.save_btn->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success", "Note saved successfully."}}));
        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].title, QStringLiteral("Kept"));
        QCOMPARE(notes[0].content, QStringLiteral("words typed while it was deleted"));
        QCOMPARE(f.titles(), QStringList{"Kept"});
    }

    void longTitle_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("new note") << false;
        QTest::newRow("update") << true;
    }

    void longTitle()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(bool, update);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // The title has 240 + 10 = 250 characters, above the 200 the column declares. The
        // different ending shows whether the title was stored whole or cut.
        const QString title = QStringLiteral("T").repeated(240) + QStringLiteral("0123456789");
        const qint64 existing = f.insert(QStringLiteral("Short"), QStringLiteral("c"), at(2020, 1, 1), at(2020, 1, 1));
        if (update)
            page.load_note_for_edit(existing);
        page.title_edit->setText(title);
        page.content_edit->setPlainText(QStringLiteral("content"));
        page.save_btn->click();

        // The expected outcome depends on the database: SQLite accepts the long title, so the save
        // succeeds and the test ends in this branch, while PostgreSQL rejects the statement and
        // the rest checks that nothing was lost.
        if (dialect == Dialect::SQLite) {
            // SQLite does not enforce the width: the title is stored whole.
            QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success",
                                                update ? "Note updated successfully." : "Note saved successfully."}}));
            const QList<Note> notes = f.stored();
            QCOMPARE(notes.size(), update ? 1 : 2);
            QCOMPARE(notes.last().title, title);
            return;
        }

        const QList<ShownBox> shown = boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, BoxKind::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Error"));
        // The database's own message follows the prefix.
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Failed to save note: "))
                     && shown[0].text.contains(QStringLiteral("value too long for type character varying(200)")),
                 qPrintable(shown[0].text));
        // The input and the form's state stay, so the user can correct and save again.
        QCOMPARE(page.title_edit->text(), title);
        QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("content"));
        // The failed save must not turn an edit into a new note or the reverse. The tab differs by
        // case for another reason: opening a note switched to the form, while the new note was
        // filled in without ever leaving tab 0.
        QCOMPARE(page.current_note_id, update ? std::optional<qint64>(existing) : std::nullopt);
        QCOMPARE(page.save_btn->text(), update ? QStringLiteral("Update Note") : QStringLiteral("Save Note"));
        QCOMPARE(page.tabs->currentIndex(), update ? 1 : 0);
        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].title, QStringLiteral("Short"));
        QCOMPARE(notes[0].updated_at, at(2020, 1, 1));

        // The failed save was rolled back, so the session takes the corrected one.
        page.title_edit->setText(title.left(200));
        // Cut to 200 characters, the title is exactly as long as the column allows. PostgreSQL
        // refuses further statements in a transaction after an error until it is rolled back, so
        // this save can succeed only if the page rolled back after the first one.
        page.save_btn->click();
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(f.stored().size(), update ? 1 : 2);
        QCOMPARE(f.titles().first(), title.left(200));
    }

    // A Health Tools search on the same session that fails (a table renamed on the server
    // meanwhile) leaves nothing behind: the user's next save succeeds at the first try.
    void saveAfterAFailedSearchElsewhere_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("new note") << false;
        QTest::newRow("update") << true;
    }

    void saveAfterAFailedSearchElsewhere()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(bool, update);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // Shares the fixture's session, which is the point of the test: an error raised by one
        // page could leave the transaction unusable for the other. Being declared after the
        // fixture, it is destroyed before the session it uses.
        caliora::ui::HealthToolsPage tools(*f.session);
        const qint64 existing = f.insert(QStringLiteral("Ward round"), QStringLiteral("before"), at(2020, 1, 1),
                                         at(2020, 1, 1));
        if (update)
            page.load_note_for_edit(existing);
        page.title_edit->setText(QStringLiteral("Ward round"));
        page.content_edit->setPlainText(QStringLiteral("typed around a failed search"));

        f.db.exec(QStringLiteral("ALTER TABLE drugs RENAME TO drugs_renamed"));
        {
            // Setting the text starts the search at once, so its error can be read on the next
            // line. Finding the table name there proves that the search really failed; without
            // that, the save below would prove nothing. The block ends the capture before the
            // save.
            caliora::test::CapturedOutput output;
            tools.search_input->setText(QStringLiteral("flu"));
            QVERIFY2(output.err().contains(QStringLiteral("drugs")), qPrintable(output.err()));
        }

        page.save_btn->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success",
                                            update ? "Note updated successfully." : "Note saved successfully."}}));
        const QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), update ? 1 : 2);
        // For a new note the last row by id is the added one; for an update it is the only one.
        // Either way it has to hold the text typed before the search failed.
        QCOMPARE(notes.last().content, QStringLiteral("typed around a failed search"));
        QCOMPARE(f.titles().size(), notes.size());
    }

    void contentSavedUnchanged_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("shownExactly");
        const auto row = [](const char *label, const QString &content, bool shownExactly) {
            QTest::newRow(label) << content << shownExactly;
        };
        row("bold tag first", QStringLiteral("<b>Allergy</b> to <i>penicillin</i> & latex"), true);
        row("entities", QStringLiteral("&lt;5 mg&gt; &amp; &nbsp;"), true);
        row("html document", QStringLiteral("<!DOCTYPE html><html><body><p>x</p></body></html>"), true);
        row("trailing line feed", QStringLiteral("line\n\n"), true);
        // The editor shows these differently, and saving unchanged must still keep them.
        row("CR LF line ends", QStringLiteral("from another client\r\nsecond line"), false);
        // QTextEdit's plain text returns U+00A0 as an ordinary space and U+2028 as a line feed.
        // "5", U+00A0, "mg" is therefore read back with a normal space, which is why the exact
        // display is not expected for these rows.
        row("no-break space", QStringLiteral("5") + QChar(0x00a0) + QStringLiteral("mg"), false);
        row("line separator", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), false);
    }

    // Opens a note and saves it without an edit, then expects the stored content character for
    // character. A save that simply wrote the editor's text back would pass the rows shown exactly
    // but change the line ends or special characters of the others.
    void contentSavedUnchanged()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, content);
        QFETCH(bool, shownExactly);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        const qint64 id = f.insert(QStringLiteral("Markup"), content, at(2020, 1, 1), at(2020, 1, 1));

        // A double-click on the "Actions" cell opens the note too.
        page.on_table_double_click(page.table->model()->index(0, 3));
        QCOMPARE(page.current_note_id, std::optional<qint64>(id));
        QCOMPARE(page.tabs->currentIndex(), 1);
        if (shownExactly)
            QCOMPARE(page.content_edit->toPlainText(), content);

        page.save_btn->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Success", "Note updated successfully."}}));
        const std::optional<Note> note = f.stored(id);
        // The optional is checked first because the lines below dereference it; a note that had
        // vanished would otherwise be undefined behaviour rather than a failed test.
        QVERIFY(note);
        QCOMPARE(note->title, QStringLiteral("Markup"));
        QCOMPARE(note->content, content);
    }

    // The counterpart of the unchanged save: once the text differs, the editor's version is stored
    // as it is. The stored "a\r\nb" becomes "a\nb\nc", so the old carriage return must not be
    // carried over.
    void editedContentTakesTheEditorText()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the editor's text, the same on either");
        NotesFixture f(Dialect::SQLite);
        const qint64 id = f.insert(QStringLiteral("t"), QStringLiteral("a\r\nb"), at(2020, 1, 1), at(2020, 1, 1));
        f.page->load_note_for_edit(id);
        f.page->content_edit->setPlainText(QStringLiteral("a\nb\nc"));
        f.page->save_btn->click();
        QCOMPARE(f.stored(id)->content, QStringLiteral("a\nb\nc"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *label, const QString &text, const QStringList &expected) {
            QTest::newRow(label) << text << expected;
        };
        const QString uebersicht = QString::fromUtf8("Übersicht");
        row("empty shows all, newest first", "", {"Imported", uebersicht, "Labs", "Rounds", "BP check"});
        // "bp" matches inside words and in either field: "hbp noted" brings in Labs, "check bp
        // twice" Rounds, and the title BP check.
        row("lower case finds upper case", "bp", {"Labs", "Rounds", "BP check"});
        row("upper case finds lower case", "BP CHECK", {"BP check"});
        // The search text is not trimmed. Only "check bp twice" has a space before "bp"; "hbp" has
        // a letter there, and the title "BP check" begins with it.
        row("leading space kept", " bp", {"Rounds"});
        row("title or content", "check", {"Rounds", "BP check"});
        // SQLite's own case folding covers only ASCII letters, so finding the title from
        // upper-case input needs more than its built-in comparison. This row keeps both databases
        // to the same result.
        row("non-ASCII letters", QString::fromUtf8("ÜBER"), {uebersicht});
        row("missing content searched by title", "import", {"Imported"});
        row("no match", "zzz", {});
    }

    void search()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        NotesFixture f(dialect);
        // The dates rise from the 1st to the 5th of January in the order of insertion, so the
        // list, newest first, shows the notes in reverse. The expected lists of the data rows
        // depend on this.
        f.insert(QStringLiteral("BP check"), QStringLiteral("morning"), at(2020, 1, 1), at(2020, 1, 1));
        f.insert(QStringLiteral("Rounds"), QStringLiteral("check bp twice"), at(2020, 1, 2), at(2020, 1, 2));
        f.insert(QStringLiteral("Labs"), QStringLiteral("hbp noted"), at(2020, 1, 3), at(2020, 1, 3));
        f.insert(QString::fromUtf8("Übersicht"), QString(""), at(2020, 1, 4), at(2020, 1, 4));
        // Written by another tool, without content.
        f.insert(QStringLiteral("Imported"), QString(), at(2020, 1, 5), at(2020, 1, 5));

        caliora::test::CapturedOutput output;
        // Typing alone applies the filter, with no button to press. The capture around it checks
        // that a search prints nothing to standard output.
        f.page->search_bar->setText(text);
        QCOMPARE(f.titles(), expected);
        QCOMPARE(output.out(), QString());
    }

    void emptyTableAndCancelledExport()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        QTemporaryDir dir;
        QCOMPARE(caliora::test::row_count(page.table), 0);
        page.search_bar->setText(QStringLiteral("x"));
        QCOMPARE(caliora::test::row_count(page.table), 0);

        // No file name queued: the dialog was cancelled. Each format asks with its own
        // caption and filter, and no starting folder (Qt's last one).
        page.btn_export_csv->click();
        page.btn_export_json->click();
        QCOMPARE(boxes(), QList<ShownBox>{});
        QCOMPARE(caliora::ui::dialogs::take_asked_file_names(),
                 (QList<AskedFileName>{{"Export Notes as CSV", QString(), "CSV Files (*.csv)"},
                                       {"Export Notes as JSON", QString(), "JSON Files (*.json)"}}));

        const QString csv = dir.filePath(QStringLiteral("empty.csv"));
        const QString json = dir.filePath(QStringLiteral("empty.json"));
        // One name is queued before each click, so every dialog gets its own path. The clicks
        // above found nothing queued, which stands for a cancelled dialog and must not show a box.
        caliora::ui::dialogs::set_next_file_name(csv);
        page.btn_export_csv->click();
        caliora::ui::dialogs::set_next_file_name(json);
        page.btn_export_json->click();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Export Successful", "Notes exported to " + csv},
                                           {BoxKind::Information, "Export Successful", "Notes exported to " + json}}));
        // An empty export is still a valid file: the CSV keeps its header line, ended by CR LF,
        // and the JSON is an empty array with no line end. The folder listing then shows that no
        // other file was left behind.
        QCOMPARE(readFile(csv), QByteArray("ID,Title,Content,Created At,Updated At\r\n"));
        QCOMPARE(readFile(json), QByteArray("[]"));
        QCOMPARE(entries(dir.path()), (QStringList{"empty.csv", "empty.json"}));
    }

    // Every note, whatever the list shows, most recently changed first, with the values as
    // stored; how the two formats write them is the export's own test.
    void exportTakesEveryNote()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // The ids are written out in advance and compared with what insert returns, so the test
        // relies on a new table numbering its rows from 1.
        const ExportedNote plain{1, QStringLiteral("Plain"), QStringLiteral(""),
                                 UtcDateTime::fromParts(2024, 1, 2, 3, 4, 5, 0), UtcDateTime::fromParts(2024, 1, 2, 3, 4, 5, 0)};
        // The comma in the title and the quotes and line break in the content are the characters
        // that CSV has to quote, so this note would shift columns or rows if it were written raw.
        const ExportedNote quoted{2, QStringLiteral("BP, HR"), QStringLiteral("said \"stop\"\nsecond line"),
                                  UtcDateTime::fromParts(2024, 2, 1, 10, 0, 0, 1),
                                  UtcDateTime::fromParts(2024, 2, 3, 11, 22, 33, 123456)};
        // The literal is split after \x9c because a hex escape takes in every hex digit that
        // follows, and the "b" and "e" of the next word are hex digits. The last four bytes are
        // one character beyond the 16-bit range, which QString holds as a surrogate pair.
        const ExportedNote accented{3, QString::fromUtf8("\xc3\x9c" "belkeit \xf0\x9f\x98\x80"),
                                    QString::fromUtf8("  leading\ttab \x01 end"),
                                    UtcDateTime::fromParts(2023, 3, 1, 0, 0, 0, 500000),
                                    UtcDateTime::fromParts(2024, 3, 1, 23, 59, 59, 0)};
        for (const ExportedNote &note : {plain, quoted, accented})
            QCOMPARE(f.insert(note.title, note.content, *note.created_at, *note.updated_at), note.id);
        // Written by another tool, without content, and changed before the others: last,
        // although its id is the highest.
        const ExportedNote bare{4, QStringLiteral("Imported"), QString(), UtcDateTime::fromParts(2020, 5, 6, 7, 8, 9, 10),
                                UtcDateTime::fromParts(2020, 5, 6, 7, 8, 9, 10)};
        QCOMPARE(f.insert(bare.title, bare.content, *bare.created_at, *bare.updated_at), bare.id);
        // The list filter does not limit the export.
        page.search_bar->setText(QStringLiteral("zzz"));
        QCOMPARE(caliora::test::row_count(page.table), 0);

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("notes.csv"));
        const QString json = dir.filePath(QStringLiteral("notes.json"));
        caliora::ui::dialogs::set_next_file_name(csv);
        page.export_csv();
        caliora::ui::dialogs::set_next_file_name(json);
        page.export_json();
        QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Export Successful", "Notes exported to " + csv},
                                           {BoxKind::Information, "Export Successful", "Notes exported to " + json}}));

        // Sorted by last change: 1 March 2024, 3 February 2024, 2 January 2024, then 6 May 2020.
        // Sorting by creation time would put the accented note, created in 2023, third, and
        // sorting by id would put the bare one first or last for the wrong reason.
        const QList<ExportedNote> expected{accented, quoted, plain, bare};
        QCOMPARE(readFile(csv), caliora::notes_csv(expected));
        QCOMPARE(readFile(json), caliora::notes_json(expected));
        QCOMPARE(entries(dir.path()), (QStringList{"notes.csv", "notes.json"}));
    }

    void exportFailure_data()
    {
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("failure");
        // One file that cannot be made per format (the reason for each kind of failure is
        // the atomic save's, tested with it), and the query failing before any file.
        QTest::newRow("csv, missing folder") << false << "missing";
        QTest::newRow("json, folder is a file") << true << "file";
        QTest::newRow("csv, reading the notes fails") << false << "query";
        QTest::newRow("json, reading the notes fails") << true << "query";
    }

    void exportFailure()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(bool, json);
        QFETCH(QString, failure);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // The last argument gives the times 7 microseconds, so the comparison after a failed
        // export also notices a time that was rewritten with less precision.
        f.insert(QStringLiteral("Keep me"), QStringLiteral("safe"), at(2020, 1, 1, 7), at(2020, 1, 1, 7));
        const QList<Note> before = f.stored();

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("target"));
        // The file lies inside the target folder, so the state of that folder decides the failure:
        // absent, it gives "No such file or directory"; being a plain file, it gives "Not a
        // directory".
        const QString path = folder + (json ? QStringLiteral("/notes.json") : QStringLiteral("/notes.csv"));
        const QByteArray earlier = "an earlier export the user keeps";
        QString expected;
        if (failure == QLatin1String("missing")) {
            expected = QStringLiteral("No such file or directory: '%1'").arg(path);
        } else if (failure == QLatin1String("file")) {
            writeFile(folder, earlier);
            expected = QStringLiteral("Not a directory: '%1'").arg(path);
        } else {
            QVERIFY(QDir().mkdir(folder));
            writeFile(path, earlier);
            // Dropped after the earlier export is in place and the file name is valid, so the
            // query is the only thing that can fail. The earlier file must then survive, which
            // shows that the target is not opened for writing before the notes have been read.
            f.db.exec(QStringLiteral("DROP TABLE notes"));
            expected = dialect == Dialect::SQLite ? QStringLiteral("no such table: notes")
                                                  : QStringLiteral("relation \"notes\" does not exist");
        }
        // Empty for the missing folder and for the plain file, and the one earlier export in the
        // query case. The same list is expected afterwards, so neither a new file nor a temporary
        // one may remain.
        const QStringList filesBefore = entries(folder);

        caliora::ui::dialogs::set_next_file_name(path);
        (json ? page.btn_export_json : page.btn_export_csv)->click();

        const QString prefix = json ? QStringLiteral("Failed to export JSON: ") : QStringLiteral("Failed to export CSV: ");
        const QList<ShownBox> shown = boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, BoxKind::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Export Failed"));
        // A database message carries wording of its own around the expected part, so it is checked
        // by prefix and content. The file errors are compared in full, including the path.
        if (failure == QLatin1String("query"))
            QVERIFY2(shown[0].text.startsWith(prefix) && shown[0].text.contains(expected), qPrintable(shown[0].text));
        else
            QCOMPARE(shown[0].text, prefix + expected);

        QCOMPARE(entries(folder), filesBefore);
        if (failure == QLatin1String("file"))
            QCOMPARE(readFile(folder), earlier);
        // Applies to the query case only, since that is the one with a real folder holding an
        // earlier export; the check above covers the plain file that stands in place of the
        // folder.
        if (QFileInfo(folder).isDir() && filesBefore.contains(QFileInfo(path).fileName()))
            QCOMPARE(readFile(path), earlier);
        // In the query case the table no longer exists, so there is nothing to read back. In the
        // others the failed export must have left the note and the displayed list as they were.
        if (failure != QLatin1String("query")) {
            const QList<Note> after = f.stored();
            QCOMPARE(after.size(), before.size());
            QCOMPARE(after[0].title, before[0].title);
            QCOMPARE(after[0].content, before[0].content);
            QCOMPARE(after[0].updated_at, before[0].updated_at);
            QCOMPARE(f.titles(), QStringList{"Keep me"});
        }
    }

    // Another client's lock: the page waits no longer than the lock wait (two seconds) and
    // says why in a box. A save keeps the form as typed and commits nothing; a note that
    // cannot be opened leaves the form as it was; a list that cannot be read says so above
    // the empty table, until a read succeeds again.
    void lockHeldElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save, the note locked") << "save";
        QTest::newRow("list, the table locked for reads too") << "list";
        QTest::newRow("open a note, the table locked for reads too") << "open";
    }

    void lockHeldElsewhere()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, action);
        const bool save = action == QLatin1String("save");
        const bool open = action == QLatin1String("open");
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        const qint64 id = f.insert(QStringLiteral("Ward round"), QStringLiteral("before"), at(2020, 1, 1), at(2020, 1, 1));
        // The note is opened and edited before the lock is taken, so the save is the only step
        // that can run into it.
        if (save) {
            page.load_note_for_edit(id);
            page.content_edit->setPlainText(QStringLiteral("typed while locked"));
        }
        {
            // The second argument asks for a lock that also blocks reads, which the list and open
            // cases need; for the save, a lock on the note is enough. The lock is held until the
            // end of this block.
            const caliora::test::HeldLock lock(f.db.target(), caliora::test::HeldLock::on_notes(dialect, !save, id));
            caliora::test::CapturedOutput output;
            QElapsedTimer timer;
            timer.start();
            if (open)
                page.load_note_for_edit(id);
            else
                (save ? page.save_btn : page.refresh_btn)->click();
            const qint64 elapsed = timer.elapsed();
            // The wait is two seconds, so a limit of three leaves one for everything else. A page
            // that ran into the lock twice in a row would need about four and fail here.
            QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
            const QList<ShownBox> shown = boxes();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, save || open ? BoxKind::Critical : BoxKind::Warning);
            QCOMPARE(shown[0].title, QStringLiteral("Error"));
            const QString prefix = save ? QStringLiteral("Failed to save note: ")
                                   : open ? QStringLiteral("Failed to open note: ")
                                          : QStringLiteral("Notes could not be loaded: ");
            QVERIFY2(shown[0].text.startsWith(prefix), qPrintable(shown[0].text));
            QVERIFY2(shown[0].text.contains(caliora::test::HeldLock::timeout_error(dialect)), qPrintable(shown[0].text));
            if (save) {
                QCOMPARE(page.current_note_id, std::optional<qint64>(id));
                QCOMPARE(page.title_edit->text(), QStringLiteral("Ward round"));
                QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("typed while locked"));
                QCOMPARE(page.tabs->currentIndex(), 1);
            } else if (open) {
                verifyFormIsNew(page);
                QCOMPARE(page.tabs->currentIndex(), 0);
                QCOMPARE(f.titles(), QStringList{"Ward round"});
            } else {
                QCOMPARE(f.titles(), QStringList());
                // This test never shows the page, so isVisible() would be false for the label in
                // any case. isVisibleTo answers whether it would appear if the page were shown.
                QVERIFY(page.list_error->isVisibleTo(&page));
                QCOMPARE(page.list_error->text(), shown[0].text);
            }
        }
        // Read only after the block has released the lock; inside it, this separate connection
        // would be blocked too in the cases where reads are locked.
        const QList<Note> stored = f.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].content, QStringLiteral("before"));

        // Shows that the session is usable again after the timeout in all three cases: the refresh
        // raises no box, hides the message above the table and brings the note back.
        page.refresh_btn->click();
        QCOMPARE(boxes(), QList<ShownBox>());
        QVERIFY(!page.list_error->isVisibleTo(&page));
        QCOMPARE(f.titles(), QStringList{"Ward round"});
    }
};

// The generated moc file has to be included after the class, because a class with Q_OBJECT that is
// defined in a source file has no header from which its meta-object code could be built
// separately.
CALIORA_TEST_MAIN(TestGuiNotes)
#include "test_gui_notes.moc"
