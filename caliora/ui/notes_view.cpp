/*
 * Runs the notes page: a searchable list on one tab and a form on the other. Opening a note reads
 * it from the store into the form, which remembers the id and the text as loaded; the id decides
 * whether a save updates or adds, and the remembered text tells whether anything was changed. The
 * list is reloaded after a save, a delete or a switch back to its tab. Export to CSV and JSON
 * reads the stored notes afresh, while printing and PDF take one note, from the form first and
 * from the selected row second.
 */
#include "ui/notes_view.h"

#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/print_dialog.h"
#include "ui/row_number_header.h"
#include "ui/spell_check.h"
#include "ui/text_size_delegate.h"
#include "utils/diagnostics.h"
#include "utils/notes_export.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace caliora::ui {

namespace {

// Model column numbers. model_columns must keep the same order, since the view hides and sizes
// columns by these values.
enum NoteColumn { ColumnId = 0, ColumnTitle = 1, ColumnUpdated = 2, ColumnActions = 3 };

// What differs between the CSV and JSON exports, so that export_notes can serve both. The writer
// returns an error text, or nothing on success.
struct ExportSpec
{
    const char *caption;
    const char *filter;
    const char *failurePrefix;
    std::optional<QString> (*write)(QIODevice &, const QList<ExportedNote> &);
};

const ExportSpec kCsvExport{"Export Notes as CSV", "CSV Files (*.csv)", "Failed to export CSV: ",
                            &write_notes_csv};
const ExportSpec kJsonExport{"Export Notes as JSON", "JSON Files (*.json)", "Failed to export JSON: ",
                             &write_notes_json};

// "YYYY-MM-DD HH:MM" of the stored UTC value, with no conversion to local time.
QString lastUpdatedText(const std::optional<UtcDateTime> &updated)
{
    return updated ? updated->toText().left(16) : QString();
}

QString idText(const db::Note &note)
{
    return QString::number(note.id.value_or(0));
}
QString titleText(const db::Note &note)
{
    return note.title;
}
QString updatedText(const db::Note &note)
{
    return lastUpdatedText(note.updated_at);
}
QString actionsText(const db::Note &)
{
    return QStringLiteral("Select to Edit/Delete");
}

// In NoteColumn order.
QList<NotesModel::Column> model_columns()
{
    const std::pair<const char *, QString (*)(const db::Note &)> columns[] = {
        {"ID", idText}, {"Title", titleText}, {"Last Updated", updatedText}, {"Actions", actionsText}};
    QList<NotesModel::Column> list;
    for (const auto &[header, text] : columns) {
        NotesModel::Column column;
        column.header = QString::fromLatin1(header);
        column.value = [text](const QList<db::Note> &notes, qsizetype row) { return QVariant(text(notes[row])); };
        list.append(std::move(column));
    }
    return list;
}

// Shared by open_note and note_to_put_out, for a note that vanished before it could be read.
const QString kNoteGone = QStringLiteral("The note no longer exists; it may have been deleted elsewhere.");

ExportedNote exported(const db::Note &note)
{
    return ExportedNote{note.id.value_or(0), note.title, note.content, note.created_at,
                        note.updated_at};
}

} // namespace

// Builds both tabs before connecting their widgets, because the setup methods create what the
// connections need. The first load comes last and built is set after it, so a failure during
// construction shows in the label above the list and is printed, but opens no box.
NotesPage::NotesPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , store(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *header = new QLabel(QStringLiteral("Notes & Documentation"), this);
    header->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #00a8ff;"));
    layout->addWidget(header);

    tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    tab_view = new QWidget;
    tab_add = new QWidget;
    setup_view_tab();
    setup_add_tab();
    // The order matters: elsewhere index 0 means the list and index 1 the form.
    tabs->addTab(tab_view, QStringLiteral("View Notes"));
    tabs->addTab(tab_add, QStringLiteral("Add Note"));

    connect(search_bar, &QLineEdit::textChanged, this, [this] { load_notes_table(); });
    connect(refresh_btn, &QPushButton::clicked, this, [this] { load_notes_table(); });
    connect(table, &QTableView::doubleClicked, this, &NotesPage::on_table_double_click);
    open_current_row_on_return(table);
    connect(btn_edit_selected, &QPushButton::clicked, this, [this] { edit_selected_note(); });
    connect(btn_delete_selected, &QPushButton::clicked, this, [this] { delete_selected_note(); });
    connect(btn_export_csv, &QPushButton::clicked, this, [this] { export_csv(); });
    connect(btn_export_json, &QPushButton::clicked, this, [this] { export_json(); });
    connect(btn_export_pdf, &QPushButton::clicked, this, [this] { export_pdf(); });
    // On the page itself, so that it prints from either tab, whichever child has the focus.
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Limits the key to focus inside this page, so Ctrl+P pressed elsewhere in the window does not
    // print a note.
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, this, [this] { print_note(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { save_note(); });
    connect(clear_btn, &QPushButton::clicked, this, [this] { clear_form(); });
    // Connected only now, so that adding the tabs triggers no reload.
    connect(tabs, &QTabWidget::currentChanged, this, &NotesPage::on_tab_changed);

    load_notes_table();
    built = true;
}

void NotesPage::setup_view_tab()
{
    auto *layout = new QVBoxLayout(tab_view);
    layout->setContentsMargins(10, 10, 10, 10);

    auto *searchRow = new QHBoxLayout;
    search_bar = new QLineEdit(tab_view);
    search_bar->setPlaceholderText(QStringLiteral("Search notes by title or content..."));
    setup_search_field(search_bar, QStringLiteral("Search notes"));
    refresh_btn = new QPushButton(QStringLiteral("Refresh"), tab_view);
    refresh_btn->setFixedWidth(100);
    searchRow->addWidget(search_bar);
    searchRow->addWidget(refresh_btn);
    layout->addLayout(searchRow);

    // Why the list is empty when it could not be read (another program's lock, a table
    // gone): an empty list alone would look like no notes.
    list_error = new QLabel(tab_view);
    list_error->setWordWrap(true);
    list_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_error->setStyleSheet(QStringLiteral("color: #ff4757; font-weight: bold;"));
    list_error->hide();
    layout->addWidget(list_error);

    table = new QTableView(tab_view);
    new RowNumberHeader(table);
    // The model starts empty and belongs to the table. It has to be set before the column calls
    // below, which address sections the header does not have until then.
    table->setModel(new NotesModel(model_columns(), {}, table));
    // "Last Updated" is sized to its contents, measured again after every keystroke.
    new TextSizeDelegate(table);
    table->setColumnHidden(ColumnId, true);
    table->setAccessibleName(QStringLiteral("Notes"));
    table->horizontalHeader()->setSectionResizeMode(ColumnTitle, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(ColumnUpdated, QHeaderView::ResizeToContents);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    btn_export_csv = new QPushButton(QStringLiteral("Export CSV"), tab_view);
    btn_export_json = new QPushButton(QStringLiteral("Export JSON"), tab_view);
    btn_export_pdf = new QPushButton(QStringLiteral("Export PDF"), tab_view);
    btn_export_pdf->setObjectName(QStringLiteral("btn_export_pdf"));
    btn_export_pdf->setToolTip(QStringLiteral("The note in the form, or the selected note when the form is empty"));
    btn_edit_selected = new QPushButton(QStringLiteral("Edit Selected"), tab_view);
    btn_delete_selected = new QPushButton(QStringLiteral("Delete Selected"), tab_view);
    btn_delete_selected->setStyleSheet(QStringLiteral("background-color: #ff4757; color: white;"));
    buttonRow->addWidget(btn_export_csv);
    buttonRow->addWidget(btn_export_json);
    buttonRow->addWidget(btn_export_pdf);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(btn_edit_selected);
    buttonRow->addWidget(btn_delete_selected);
    layout->addLayout(buttonRow);
}

void NotesPage::setup_add_tab()
{
    auto *layout = new QVBoxLayout(tab_add);
    layout->setContentsMargins(10, 10, 10, 10);

    // The labels name their fields for assistive technology.
    auto *titleLabel = new QLabel(QStringLiteral("Title:"), tab_add);
    layout->addWidget(titleLabel);
    title_edit = new QLineEdit(tab_add);
    title_edit->setPlaceholderText(QStringLiteral("Enter note title..."));
    titleLabel->setBuddy(title_edit);
    layout->addWidget(title_edit);

    auto *contentLabel = new QLabel(QStringLiteral("Content:"), tab_add);
    layout->addWidget(contentLabel);
    content_edit = new QTextEdit(tab_add);
    content_edit->setPlaceholderText(QStringLiteral("Enter note content..."));
    contentLabel->setBuddy(content_edit);
    // Tab goes on to "Save Note"; Ctrl+Tab types a tab.
    tab_leaves_text_edit(content_edit);
    attach_spell_checking(title_edit, content_edit);
    layout->addWidget(content_edit);

    // The caption tells which save will happen: it reads "Update Note" while the form holds a
    // stored note and returns to this text when current_note_id is reset.
    save_btn = new QPushButton(QStringLiteral("Save Note"), tab_add);
    save_btn->setStyleSheet(QStringLiteral(
        "background-color: #00a8ff; color: white; font-weight: bold; padding: 10px;"));
    layout->addWidget(save_btn);

    clear_btn = new QPushButton(QStringLiteral("Clear / New"), tab_add);
    layout->addWidget(clear_btn);
}

// The cast holds because setup_view_tab puts a NotesModel straight on the table. With no proxy in
// between, a view row is also an index into the model's rows.
NotesModel *NotesPage::model() const
{
    return static_cast<NotesModel *>(table->model());
}

// Queries with the current search text and replaces the model's rows as a whole, so row numbers
// taken before a reload must not be used after it.
void NotesPage::load_notes_table()
{
    const auto notes = store.list(search_bar->text());
    if (!notes.ok()) {
        // An empty list rather than notes that may be gone, with the reason above it.
        model()->set_rows({});
        const QString reason = QStringLiteral("Notes could not be loaded: ") + notes.error();
        list_error->setText(reason);
        list_error->show();
        print_line(QStringLiteral("Error loading notes: ") + notes.error());
        // A box only for what the user did: while the window is being built, a modal box
        // would hold start-up, and the start-up report stays as it is.
        if (built)
            dialogs::warning(this, QStringLiteral("Error"), reason);
        return;
    }
    list_error->hide();
    list_error->clear();
    model()->set_rows(*notes);
}

// Turns a table row into a note id. The range check covers the -1 of an invalid index and a row
// beyond the current list; a note without an id gives 0.
std::optional<qint64> NotesPage::note_id_of_row(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return std::nullopt;
    return model()->rows()[row].id.value_or(0);
}

// Warns with the caller's text when nothing is selected. With several rows selected, the first
// index in the selection decides.
std::optional<qint64> NotesPage::selected_note_id(const QString &no_selection_warning)
{
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Selection Error"), no_selection_warning);
        return std::nullopt;
    }
    return note_id_of_row(selected.first().row());
}

void NotesPage::on_table_double_click(const QModelIndex &index)
{
    if (const std::optional<qint64> id = note_id_of_row(index.row()))
        load_note_for_edit(*id);
}

void NotesPage::edit_selected_note()
{
    const std::optional<qint64> id = selected_note_id(QStringLiteral("Please select a note to edit."));
    if (!id)
        return;
    load_note_for_edit(*id);
}

void NotesPage::load_note_for_edit(qint64 note_id)
{
    // The result has two layers: ok() tells that the query ran, the optional inside tells that a
    // note with this id exists. The form is touched only when both hold.
    const auto found = store.find(note_id);
    if (!found.ok()) {
        print_error(found.error());
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to open note: ") + found.error());
        return;
    }
    if (const std::optional<db::Note> &note = *found)
        show_note_in_form(*note);
}

// Fills the form and records the state that later comparisons start from. Title and shown content
// are read back from the widgets, because the editor may return a text in another form than it was
// given: a stored "a\r\nb" comes back as "a\nb". Comparing with the stored text would then report
// a change nobody made. loaded_content keeps the stored form for form_content.
void NotesPage::show_note_in_form(const db::Note &note)
{
    current_note_id = note.id;
    title_edit->setText(note.title);
    content_edit->setPlainText(note.content);
    loaded_title = title_edit->text();
    loaded_content = note.content;
    loaded_content_shown = content_edit->toPlainText();
    loaded_updated_at = note.updated_at;
    save_btn->setText(QStringLiteral("Update Note"));
    tabs->setCurrentIndex(1);
}

// Opens a note by id; the result tells whether the form now holds it. Reading, checking that it
// exists and asking the user all come before the form is overwritten, so a false leaves the form
// as it was.
bool NotesPage::open_note(qint64 id)
{
    // Read first: the user is not asked to give up their text for a note that is gone.
    const auto found = store.find(id);
    if (!found.ok()) {
        print_error(found.error());
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to open note: ") + found.error());
        return false;
    }
    const std::optional<db::Note> &note = *found;
    if (!note) {
        dialogs::warning(this, QStringLiteral("Note Not Found"), kNoteGone);
        return false;
    }
    if (!may_replace_form(QStringLiteral("the note \"%1\"").arg(note->title)))
        return false;
    show_note_in_form(*note);
    return true;
}

// Gives the content to store. A loaded note whose editor text is unchanged returns its stored
// text, so editing only the title does not rewrite line endings: stored "a\r\nb", shown as "a\nb",
// goes back as "a\r\nb". Once the editor text differs, the editor's version is used for the whole
// content.
QString NotesPage::form_content() const
{
    QString content = content_edit->toPlainText();
    if (current_note_id && content == loaded_content_shown)
        content = loaded_content;
    // A null text would be stored as a missing value; the page always stores a content.
    if (content.isNull())
        content = QString(QLatin1String(""));
    return content;
}

// Validates, stores, then resets the form and returns to the list. Each early return leaves the
// text in place, so the user can correct it or try again.
void NotesPage::save_note()
{
    const QString title = title_edit->text().trimmed();
    const QString content = form_content();
    if (title.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Validation Error"), QStringLiteral("Title cannot be empty."));
        return;
    }

    // An empty current_note_id asks for a new note, a set one for an update of that note.
    const auto saved = store.save(current_note_id, title, content);
    if (!saved.ok()) {
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to save note: ") + saved.error());
        return;
    }
    // The call itself succeeded but found no note to update, so the ok() test above does not cover
    // this case.
    if (*saved == stores::NotesStore::SaveOutcome::DeletedElsewhere) {
        // Clearing the form now would throw the user's text away unseen: keep it, and let
        // the next save store it as a new note.
        current_note_id.reset();
        // From here the form counts as a new note: form_has_unsaved_text reports any text in it as
        // unsaved.
        save_btn->setText(QStringLiteral("Save Note"));
        dialogs::critical(this, QStringLiteral("Error"),
                          QStringLiteral("Failed to save note: the note no longer exists, it was "
                                         "deleted elsewhere. Save again to keep this text as a new note."));
        return;
    }

    dialogs::information(this, QStringLiteral("Success"),
                         *saved == stores::NotesStore::SaveOutcome::Updated
                             ? QStringLiteral("Note updated successfully.")
                             : QStringLiteral("Note saved successfully."));
    clear_form();
    // Making the list tab current reloads it; when it already is, reload here.
    if (tabs->currentIndex() == 0)
        load_notes_table();
    else
        tabs->setCurrentIndex(0);
}

// Acts on the note selected in the list, not on the one in the form. The confirmation has No as
// its default, and any answer but Yes keeps the note.
void NotesPage::delete_selected_note()
{
    const std::optional<qint64> id = selected_note_id(QStringLiteral("Please select a note to delete."));
    if (!id)
        return;
    const auto answer = dialogs::question(this, QStringLiteral("Confirm Delete"),
                                          QStringLiteral("Are you sure you want to delete this note?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    const auto deleted = store.remove(*id);
    if (!deleted.ok()) {
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to delete note: ") + deleted.error());
        return;
    }
    if (*deleted == stores::NotesStore::DeleteOutcome::NotFound)
        return;
    load_notes_table();
    // The form may hold the very note just deleted; it is cleared so that it no longer points to a
    // missing id. An empty current_note_id never matches here, since id is set.
    if (current_note_id == id)
        clear_form();
}

// Puts the form back to a new, empty note. The id has to go together with the text: a leftover one
// would make the next save update the previous note. The current tab stays as it is.
void NotesPage::clear_form()
{
    current_note_id.reset();
    loaded_content.clear();
    loaded_content_shown.clear();
    loaded_title.clear();
    loaded_updated_at.reset();
    title_edit->clear();
    content_edit->clear();
    save_btn->setText(QStringLiteral("Save Note"));
}

void NotesPage::start_new_note()
{
    clear_form();
    tabs->setCurrentWidget(tab_add);
    title_edit->setFocus(Qt::ShortcutFocusReason);
}

// Compares texts rather than keeping a changed flag, so an edit taken back counts as unchanged:
// title "Plan" changed to "Plans" gives true, and back to "Plan" gives false. Without a loaded
// note any text counts, even a single space.
bool NotesPage::form_has_unsaved_text() const
{
    if (current_note_id)
        return title_edit->text() != loaded_title || content_edit->toPlainText() != loaded_content_shown;
    return !title_edit->text().isEmpty() || !content_edit->toPlainText().isEmpty();
}

// Asks only when there is something to lose; otherwise the first test already gives true and no
// box appears. The replacement is worded to fit into the question, such as "a new note".
bool NotesPage::may_replace_form(const QString &replacement)
{
    return !form_has_unsaved_text()
           || dialogs::question(this, QStringLiteral("Unsaved Note"),
                                QStringLiteral("The note form holds text that is not saved. Replace it with %1?")
                                    .arg(replacement))
                  == QMessageBox::Yes;
}

// Offers a prepared text as a new note without storing it. Because clear_form resets the id first,
// a later save adds a note instead of updating the one shown before. A refusal leaves form and tab
// alone.
bool NotesPage::start_note_with(const QString &title, const QString &content)
{
    if (!may_replace_form(QStringLiteral("a new note")))
        return false;
    clear_form();
    title_edit->setText(title);
    content_edit->setPlainText(content);
    tabs->setCurrentWidget(tab_add);
    content_edit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Does nothing unless the form is what shows: isVisible is false while the page is hidden, and the
// tab check excludes the list.
void NotesPage::save_shown_form()
{
    if (isVisible() && tabs->currentWidget() == tab_add)
        save_note();
}

void NotesPage::on_tab_changed(int index)
{
    if (index == 0)
        load_notes_table();
}

void NotesPage::export_csv()
{
    export_notes(ExportFormat::Csv);
}

void NotesPage::export_json()
{
    export_notes(ExportFormat::Json);
}

// Asks for the path, reads the notes, converts them, then writes. An empty path means the file
// dialog was cancelled and ends without a message.
void NotesPage::export_notes(ExportFormat format)
{
    const ExportSpec &exportFormat = format == ExportFormat::Csv ? kCsvExport : kJsonExport;
    const QString path = dialogs::get_save_file_name(this, QString::fromLatin1(exportFormat.caption), QString(),
                                                     QString::fromLatin1(exportFormat.filter));
    if (path.isEmpty())
        return;

    const auto fail = [&](const QString &error) {
        dialogs::critical(this, QStringLiteral("Export Failed"), QString::fromLatin1(exportFormat.failurePrefix) + error);
    };

    // Every note is read before the file is touched, so a failing query leaves an
    // existing file of that name as it was.
    const auto stored = store.list();
    if (!stored.ok()) {
        fail(stored.error());
        return;
    }
    QList<ExportedNote> notes;
    notes.reserve(stored->size());
    for (const db::Note &note : *stored)
        notes.append(exported(note));

    if (auto error = save_file_atomically(path, [&](QIODevice &device) { return exportFormat.write(device, notes); })) {
        fail(*error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export Successful"), QStringLiteral("Notes exported to ") + path);
}


// Picks the one note that print_note and export_pdf put out. Text in the form wins, whichever tab
// is showing; a form holding just blanks counts as empty and falls through to the list selection.
// When nothing is returned the user has already been told why, so callers simply stop.
std::optional<PrintedNote> NotesPage::note_to_put_out(const QString &nothing_title, const QString &nothing_text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString title = title_edit->text();
    const QString content = content_edit->toPlainText();
    if (!title.trimmed().isEmpty() || !content.trimmed().isEmpty()) {
        // Without an id the text was never stored; with one, the comparison with the loaded text
        // decides. A loaded, time-stamped note with an edited title gives ChangedSinceSaved, and
        // its line then names both the stored time and the printing time.
        const NoteState state = !current_note_id       ? NoteState::NotSaved
                                : form_has_unsaved_text() ? NoteState::ChangedSinceSaved
                                                          : NoteState::Saved;
        return PrintedNote{title, note_date_line(state, loaded_updated_at, now), content};
    }

    // The form is empty: the note selected in the list, while the list is what shows.
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    // A row selected earlier does not count while the form tab is showing, as the user cannot see
    // it there.
    const std::optional<qint64> id = tabs->currentWidget() == tab_view && !selected.isEmpty()
                                         ? note_id_of_row(selected.first().row())
                                         : std::nullopt;
    if (!id) {
        dialogs::information(this, nothing_title, nothing_text);
        return std::nullopt;
    }
    const auto found = store.find(*id);
    if (!found.ok()) {
        print_error(found.error());
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to open note: ") + found.error());
        return std::nullopt;
    }
    const std::optional<db::Note> &note = *found;
    if (!note) {
        dialogs::warning(this, QStringLiteral("Note Not Found"), kNoteGone);
        load_notes_table();
        return std::nullopt;
    }
    return PrintedNote{note->title, note_date_line(NoteState::Saved, note->updated_at, now), note->content};
}

void NotesPage::print_note()
{
    const std::optional<PrintedNote> note = note_to_put_out(
        QStringLiteral("Nothing to Print"),
        QStringLiteral("The note form is empty. Write or open a note, or select one in the list, to print it."));
    if (!note)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(note->title);
    if (!printing::ask_to_print(this, printer))
        return;
    note_document(*note)->print(&printer);
    // print() returns nothing, so the printer's state is asked afterwards.
    if (printer.printerState() == QPrinter::Error)
        dialogs::critical(this, QStringLiteral("Print Failed"), QStringLiteral("The note could not be printed."));
}

// The note is settled first and the path second, so the file dialog does not open when there is
// nothing to export. A cancelled dialog ends quietly.
void NotesPage::export_pdf()
{
    const std::optional<PrintedNote> note = note_to_put_out(
        QStringLiteral("Nothing to Export"),
        QStringLiteral("The note form is empty. Write or open a note, or select one in the list, to export it."));
    if (!note)
        return;
    const QString path = dialogs::get_save_file_name(this, QStringLiteral("Export Note as PDF"), QString(),
                                                     QStringLiteral("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    if (auto error = save_file_atomically(path, [&](QIODevice &device) { return write_note_pdf(device, *note); })) {
        dialogs::critical(this, QStringLiteral("Export Failed"), QStringLiteral("Failed to export PDF: ") + *error);
        return;
    }
    dialogs::information(this, QStringLiteral("Export Successful"), QStringLiteral("Note exported to ") + path);
}

} // namespace caliora::ui
