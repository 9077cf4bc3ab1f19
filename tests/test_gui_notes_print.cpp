// Printing a note, exporting it as a PDF, and opening a note by its id. The PDFs are read
// back with pdftotext (Debian package poppler-utils).

#include "support/shown_dialogs.h"
#include "support/test_support.h"
#include "ui/notes_view.h"
#include "ui/print_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include <sys/stat.h>

using caliora::UtcDateTime;
using caliora::db::Dialect;
using caliora::db::Note;
using caliora::ui::NotesPage;
using caliora::ui::dialogs::AskedFileName;
using caliora::ui::dialogs::BoxKind;
using caliora::ui::dialogs::ShownBox;

namespace {

// One test's world: a database with its tables created, a session on its engine and a NotesPage on
// that session. Each part is built from the one before it, so db has to come first and page last.
struct NotesFixture
{
    explicit NotesFixture(Dialect dialect)
        : db(dialect)
    {
        db.create_tables();
        session = std::make_unique<caliora::db::Session>(db.engine());
        page = std::make_unique<NotesPage>(*session);
    }
    // Taken down in the reverse order of building: the page refers to the session and the session
    // to the engine of db. As a member, db is destroyed only after this body has run, so it
    // outlives both.
    ~NotesFixture()
    {
        page.reset();
        session.reset();
    }

    // Stores a note whose created and updated times are equal, then reloads the page's table so
    // that the new row can be selected. The id is read after the commit and returned for tests
    // that load or open the note by it.
    qint64 insert(const QString &title, const QString &content, const UtcDateTime &updated)
    {
        Note note;
        note.title = title;
        note.content = content;
        note.created_at = updated;
        note.updated_at = updated;
        session->add(note);
        session->commit();
        page->load_notes_table();
        return *note.id;
    }

    caliora::test::TestDatabase db;
    std::unique_ptr<caliora::db::Session> session;
    std::unique_ptr<NotesPage> page;
};

// A note that plain text must carry through untouched: a tag that must not turn bold,
// letters and signs beyond ASCII, and paragraphs.
const QString kTitle = QString::fromUtf8("Ward <b> round – Müller");
// The empty line between the paragraphs is dropped by nonEmptyLines(), so this text counts as
// three lines when a PDF is compared with it.
const QString kContent = QString::fromUtf8("Müller – 5 µg twice daily\n"
                                           "<b>not bold</b> & <i>not italic</i>\n"
                                           "\n"
                                           "Second paragraph: Übelkeit, 37 °C");
// The 59 seconds and the fraction are there to catch rounding: the date line must read 10:42, not
// 10:43.
const UtcDateTime kUpdated = UtcDateTime::fromParts(2026, 3, 5, 10, 42, 59, 123456);

// Makes the PDF text and the expected text comparable: indentation, blank lines and the form feed
// that pdftotext puts at a page end are whitespace and fall away. "A\n\n  B \n" gives A and B.
// Spacing inside a line is kept and still has to match.
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// The PDF's text, one line per printed line; empty when pdftotext could not read it.
QString pdfText(const QString &path)
{
    // The final "-" makes pdftotext write to standard output. waitForFinished() is also false when
    // the program could not start, so a missing tool, a run of over 60 seconds and an unreadable
    // file all end in the empty string.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The permission bits of the file, with the file type masked off: a regular file with st_mode
// 0100600 gives 0600. A failed stat gives -1, which equals no real mode, so a comparison with an
// expected mode fails.
int fileMode(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Hidden files are listed too, so that a leftover dot file beside the PDF would show up in the
// comparison.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestGuiNotesPrint : public caliora::test::DialectTest
{
    Q_OBJECT

private:
    static QList<ShownBox> boxes() { return caliora::ui::dialogs::take_shown_boxes(); }

    static bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    // Ctrl+P as the user types it, into whichever widget of the page has the focus.
    static void pressCtrlP(NotesPage &page, QWidget *focus)
    {
        // Keyboard focus is only given within the active window, so the page is shown and awaited
        // first; otherwise focusWidget() would not be the wanted widget. A check that fails in
        // here returns from this helper only: the calling test is marked as failed but carries on.
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        focus->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
    }

    static const QString kNothingToPrint;
    static const QString kNothingToExport;

private slots:
    // Qt Test runs init() before every data row. The base class's init() runs only because it is
    // called here, and the resets keep answers, file names and boxes of one row from reaching the
    // next.
    void init()
    {
        DialectTest::init();
        caliora::ui::dialogs::reset();
        caliora::ui::printing::set_test_mode(true);
        caliora::ui::printing::reset();
    }

    // The same document through "Export PDF" and through Ctrl+P: the title, the date line
    // and the content, every character as typed; the export is its owner's only.
    void notePutOut_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("source");
        for (const bool print : {false, true}) {
            for (const char *source :
                 {"new note in the form", "loaded note", "loaded note, edited", "selected note, form empty"}) {
                const QByteArray name = QByteArray(print ? "print, " : "export, ") + source;
                QTest::newRow(name.constData()) << print << QString::fromLatin1(source);
            }
        }
    }

    // Brings the page into the state named by the row, puts the note out by button or by key, then
    // reads the PDF back and compares it line by line with the title, the date line, the content
    // and the page number.
    void notePutOut()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(bool, print);
        QFETCH(QString, source);
        if (!havePdfToText()) {
            // Under CI a missing tool is a failure, so these checks cannot drop out unnoticed;
            // elsewhere the row is skipped. The variable only has to be set, even an empty value
            // counts.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("pdftotext (Debian package poppler-utils) is missing");
            QSKIP("pdftotext (Debian package poppler-utils) is missing: the PDF cannot be read back");
        }
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        // A second, older note, so that putting out the wrong one shows in the text.
        f.insert(QStringLiteral("Other"), QStringLiteral("not this one"), UtcDateTime::fromParts(2020, 1, 1, 0, 0, 0, 0));
        const qint64 id = f.insert(kTitle, kContent, kUpdated);

        QWidget *focus = nullptr;
        if (source == QLatin1String("new note in the form")) {
            page.start_new_note();
            page.title_edit->setText(kTitle);
            page.content_edit->setPlainText(kContent);
            focus = page.content_edit;
        } else if (source.startsWith(QLatin1String("loaded note"))) {
            page.load_note_for_edit(id);
            // The form still belongs to the stored note but its text now differs, which must give
            // the "changes not saved" date line.
            if (source.endsWith(QLatin1String("edited")))
                page.content_edit->setPlainText(kContent + QStringLiteral("\nAdded today"));
            focus = page.title_edit;
        } else {
            page.tabs->setCurrentWidget(page.tab_view);
            // Row 0 is expected to be the note updated in 2026, ahead of the one from 2020. The
            // check on column 1 ends the test here if the list is ordered otherwise.
            page.table->selectRow(0);
            QCOMPARE(caliora::test::cell_text(page.table, 0, 1), kTitle);
            focus = page.table;
        }
        // "Export PDF" sits on the list tab: the export is made from there.
        if (!print)
            page.tabs->setCurrentWidget(page.tab_view);
        // Without an id there is no stored time to print, which is why this case expects "Not
        // saved" further down.
        if (source == QLatin1String("new note in the form"))
            QCOMPARE(page.current_note_id, std::nullopt);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.pdf"));
        // Taken before and after the output, the two times enclose the moment of printing. If it
        // starts at 10:42:59 and ends at 10:43:01, both 10:42 and 10:43 are accepted.
        const QDateTime before = QDateTime::currentDateTime();
        if (print) {
            // The file name has to be in place before the key press, because the whole print is
            // over when pressCtrlP() returns and is checked straight away.
            caliora::ui::printing::set_next_pdf_file(path);
            pressCtrlP(page, focus);
            QCOMPARE(caliora::ui::printing::take_asked_count(), 1);
            QCOMPARE(boxes(), QList<ShownBox>{});
        } else {
            caliora::ui::dialogs::set_next_file_name(path);
            page.btn_export_pdf->click();
            QCOMPARE(caliora::ui::dialogs::take_asked_file_names(),
                     (QList<AskedFileName>{{"Export Note as PDF", QString(), "PDF Files (*.pdf)"}}));
            // An export reports where the file went, while a successful print shows no box at all.
            QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Information, "Export Successful", "Note exported to " + path}}));
            QCOMPARE(fileMode(path), 0600);
        }
        const QDateTime after = QDateTime::currentDateTime();
        // The PDF must be the only entry: no temporary file may stay behind.
        QCOMPARE(entries(dir.path()), QStringList{"note.pdf"});

        // The stored UTC time as the list shows it, not converted; the time of printing
        // where the text is not stored (the minute may turn meanwhile).
        QStringList dateLines;
        QString content = kContent;
        for (const QDateTime &moment : {before, after}) {
            const QString printed = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            if (source == QLatin1String("new note in the form"))
                dateLines << QString::fromUtf8("Not saved — printed ") + printed;
            else if (source == QLatin1String("loaded note, edited"))
                dateLines << QString::fromUtf8("Updated 2026-03-05 10:42, changes not saved — printed ") + printed;
            else
                dateLines << QStringLiteral("Updated 2026-03-05 10:42");
        }
        if (source == QLatin1String("loaded note, edited"))
            content += QStringLiteral("\nAdded today");
        // For an unedited note six lines are expected: title, date line, three lines of content
        // and the page number "1". The edited note has seven.
        const QStringList lines = nonEmptyLines(pdfText(path));
        const QString shown = lines.join(QLatin1Char('|'));
        // The size is tested first because lines[1] would be out of range when pdftotext gave
        // nothing. All lines, joined with "|", become the failure message.
        QVERIFY2(lines.size() > 1 && dateLines.contains(lines[1]), qPrintable(shown));
        // The page number at the foot of the page ends the text.
        const QStringList expected = QStringList({kTitle, lines[1]}) + nonEmptyLines(content) + QStringList({"1"});
        // The date line in the expected list is the PDF's own, since either minute may be right;
        // it was checked against dateLines just above.
        QVERIFY2(lines == expected, qPrintable(shown));
    }

    // With no note to put out, an information box says so and no dialog opens: the form
    // empty on its own tab (a row selected in the hidden list does not count), or the list
    // showing with nothing selected. A cancelled dialog writes nothing and says nothing.
    void nothingToPutOut_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("situation");
        for (const bool print : {false, true})
            for (const char *situation : {"add tab, row selected in the list", "list tab, nothing selected",
                                          "form of spaces", "dialog cancelled"}) {
                const QByteArray name = QByteArray(print ? "print, " : "export, ") + situation;
                QTest::newRow(name.constData()) << print << QString::fromLatin1(situation);
            }
    }

    void nothingToPutOut()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: nothing is read or written");
        QFETCH(bool, print);
        QFETCH(QString, situation);
        NotesFixture f(Dialect::SQLite);
        NotesPage &page = *f.page;
        f.insert(kTitle, kContent, kUpdated);
        const bool cancelled = situation == QLatin1String("dialog cancelled");
        // "list tab, nothing selected" has no branch below: it uses the page as built, with the
        // list showing. For print, pressCtrlP() confirms that by checking that the table really
        // takes the focus.
        QWidget *focus = page.table;
        if (situation == QLatin1String("add tab, row selected in the list")) {
            page.table->selectRow(0);
            page.tabs->setCurrentWidget(page.tab_add);
            focus = page.title_edit;
        } else if (situation == QLatin1String("form of spaces")) {
            // Spaces, a line break and a tab must count as an empty form, in the title as well as
            // in the content.
            page.title_edit->setText(QStringLiteral("  "));
            page.content_edit->setPlainText(QStringLiteral(" \n\t"));
        } else if (cancelled) {
            // A title alone is enough for a note, so the dialog does open. No file name was set
            // for it, and that stands for the user cancelling.
            page.title_edit->setText(kTitle);
        }

        QTemporaryDir dir;
        if (print)
            pressCtrlP(page, focus);
        else
            page.btn_export_pdf->click();

        const QString text = print ? kNothingToPrint : kNothingToExport;
        const QString title = print ? QStringLiteral("Nothing to Print") : QStringLiteral("Nothing to Export");
        QCOMPARE(boxes(), cancelled ? QList<ShownBox>{} : (QList<ShownBox>{{BoxKind::Information, title, text}}));
        // Only the cancelled rows reach a dialog, and only the one that belongs to the action: the
        // print dialog once or the file dialog once, with the other count at zero.
        QCOMPARE(caliora::ui::printing::take_asked_count(), cancelled && print ? 1 : 0);
        QCOMPARE(caliora::ui::dialogs::take_asked_file_names().size(), cancelled && !print ? 1 : 0);
        QCOMPARE(entries(dir.path()), QStringList{});
    }

    // A file that cannot be made: the system's reason in the failure box, nothing written.
    void putOutFailure_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("export") << false;
        QTest::newRow("print") << true;
    }

    void putOutFailure()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the note comes from the form");
        QFETCH(bool, print);
        NotesFixture f(Dialect::SQLite);
        NotesPage &page = *f.page;
        page.title_edit->setText(kTitle);
        page.content_edit->setPlainText(kContent);
        QTemporaryDir dir;
        // The folder "missing" does not exist, so creating the file fails whatever rights the test
        // runs with.
        const QString path = dir.filePath(QStringLiteral("missing/note.pdf"));

        if (print) {
            caliora::ui::printing::set_next_pdf_file(path);
            pressCtrlP(page, page.content_edit);
            // Printing reports a fixed sentence; the system's reason and the path appear only in
            // the export's box.
            QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Critical, "Print Failed", "The note could not be printed."}}));
        } else {
            caliora::ui::dialogs::set_next_file_name(path);
            page.btn_export_pdf->click();
            QCOMPARE(boxes(), (QList<ShownBox>{{BoxKind::Critical, "Export Failed",
                                                "Failed to export PDF: No such file or directory: '" + path + "'"}}));
        }
        // The missing folder must not have been created either.
        QCOMPARE(entries(dir.path()), QStringList{});
        // The form stays as it was.
        QCOMPARE(page.title_edit->text(), kTitle);
        QCOMPARE(page.content_edit->toPlainText(), kContent);
    }

    void openNote_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        // Where no question is expected, the prepared answer is the one that would give the
        // opposite result: No here, Yes for the deleted note. A question asked by mistake
        // therefore changes the outcome as well as the list of boxes.
        QTest::newRow("empty form, no question") << "empty" << int(QMessageBox::No) << true;
        QTest::newRow("loaded note unchanged, no question") << "loaded" << int(QMessageBox::No) << true;
        QTest::newRow("unsaved text, replaced") << "typed" << int(QMessageBox::Yes) << true;
        QTest::newRow("unsaved text, kept") << "typed" << int(QMessageBox::No) << false;
        QTest::newRow("unsaved text, question closed") << "typed" << int(QMessageBox::Cancel) << false;
        QTest::newRow("note gone, unsaved text kept without a question") << "typed, note gone" << int(QMessageBox::Yes)
                                                                         << false;
    }

    // Opens a note by id from the list tab and checks the return value, the box shown and the
    // form, which must hold either the whole stored note or exactly what was there before.
    void openNote()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, form);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        NotesFixture f(dialect);
        NotesPage &page = *f.page;
        const qint64 other = f.insert(QStringLiteral("Other"), QStringLiteral("loaded first"), UtcDateTime::fromParts(2020, 1, 1, 0, 0, 0, 0));
        qint64 id = f.insert(kTitle, kContent, kUpdated);
        const bool gone = form.endsWith(QLatin1String("note gone"));
        if (gone) {
            // The row is deleted through a separate engine and session on the same database, so
            // the page is not told and its list still shows the note.
            caliora::db::Engine engine(f.db.target());
            caliora::db::Session elsewhere(engine);
            elsewhere.delete_row(Note::table(), id);
            elsewhere.commit();
        }
        if (form == QLatin1String("loaded"))
            page.load_note_for_edit(other);
        // Matches both "typed" and "typed, note gone"; the later comparison with "typed" alone is
        // exact, as only that form leads to a question.
        if (form.startsWith(QLatin1String("typed"))) {
            page.title_edit->setText(QStringLiteral("Typed"));
            page.content_edit->setPlainText(QStringLiteral("not saved yet"));
        }
        // Starting from the list tab makes the switch visible: an opened note brings up the form
        // tab, a refused one leaves the list showing.
        page.tabs->setCurrentWidget(page.tab_view);

        caliora::ui::dialogs::set_next_answer(QMessageBox::StandardButton(answer));
        QCOMPARE(page.open_note(id), opened);

        QList<ShownBox> expected;
        // The warning must be the only box: asking to replace the text makes no sense once the
        // note is gone.
        if (gone)
            expected = {{BoxKind::Warning, "Note Not Found", "The note no longer exists; it may have been deleted elsewhere."}};
        else if (form == QLatin1String("typed"))
            expected = {{BoxKind::Question, "Unsaved Note",
                         "The note form holds text that is not saved. Replace it with the note \"" + kTitle + "\"?"}};
        QCOMPARE(boxes(), expected);

        if (opened) {
            QCOMPARE(page.tabs->currentWidget(), page.tab_add);
            QCOMPARE(page.current_note_id, std::optional<qint64>(id));
            QCOMPARE(page.title_edit->text(), kTitle);
            QCOMPARE(page.content_edit->toPlainText(), kContent);
            QCOMPARE(page.save_btn->text(), QStringLiteral("Update Note"));
            // A note just loaded counts as saved, so opening another one after it would need no
            // question.
            QVERIFY(!page.form_has_unsaved_text());
        } else {
            QCOMPARE(page.tabs->currentWidget(), page.tab_view);
            // The refused rows all typed into a form with no note loaded, so there must still be
            // no id and the button must still offer to save a new note.
            QCOMPARE(page.current_note_id, std::nullopt);
            QCOMPARE(page.title_edit->text(), QStringLiteral("Typed"));
            QCOMPARE(page.content_edit->toPlainText(), QStringLiteral("not saved yet"));
            QCOMPARE(page.save_btn->text(), QStringLiteral("Save Note"));
        }
    }

    // "Export PDF" joins the row after the other two exports, which keep their texts.
    void exportButtonOrder()
    {
        CALIORA_NEEDS_NO_DATABASE();
        NotesFixture f(Dialect::SQLite);
        const NotesPage &page = *f.page;
        QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("btn_export_pdf")), page.btn_export_pdf);
        QStringList texts;
        QPushButton *const buttons[] = {page.btn_export_csv, page.btn_export_json, page.btn_export_pdf};
        for (QPushButton *button : buttons)
            texts << button->text();
        QCOMPARE(texts, (QStringList{"Export CSV", "Export JSON", "Export PDF"}));
        QVERIFY(page.btn_export_csv->parentWidget() == page.btn_export_pdf->parentWidget());
        // A widget in a nested layout has the tab as its parent, not the row, so the row has to be
        // searched for among the items of the tab's layout. Items that are widgets or spacers have
        // no layout() and are passed over; the first row holding the CSV button ends the search.
        QLayout *tabLayout = page.btn_export_csv->parentWidget()->layout();
        QLayout *row = nullptr;
        for (int i = 0; i < tabLayout->count() && !row; ++i)
            if (QLayout *inner = tabLayout->itemAt(i)->layout(); inner && inner->indexOf(page.btn_export_csv) >= 0)
                row = inner;
        QVERIFY(row);
        // Positions must follow directly on each other, for example 0, 1 and 2 for CSV, JSON and
        // PDF, so nothing may stand between the buttons.
        QCOMPARE(row->indexOf(page.btn_export_json) + 1, row->indexOf(page.btn_export_pdf));
        QCOMPARE(row->indexOf(page.btn_export_csv) + 1, row->indexOf(page.btn_export_json));
    }
};

// The two texts differ only in their last verb; nothingToPutOut() picks one by the action and
// compares it in full.
const QString TestGuiNotesPrint::kNothingToPrint
    = QStringLiteral("The note form is empty. Write or open a note, or select one in the list, to print it.");
const QString TestGuiNotesPrint::kNothingToExport
    = QStringLiteral("The note form is empty. Write or open a note, or select one in the list, to export it.");

// The test class with Q_OBJECT is defined in a .cpp file, so its generated moc code is included at
// the end, where the class is already complete.
CALIORA_TEST_MAIN(TestGuiNotesPrint)
#include "test_gui_notes_print.moc"
