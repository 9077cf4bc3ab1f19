#pragma once

// The notes page: lists, searches, adds, edits and deletes the user's notes, exports them
// all as CSV or JSON, and prints one note or exports it as a PDF. The only page that
// writes to the database; it commits after each save and each delete and rolls back when
// either fails.

#include "stores/notes_store.h"
#include "ui/note_document.h"
#include "ui/table_model.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;

namespace caliora::ui {

using NotesModel = TableModel<QList<db::Note>>;

class NotesPage : public QWidget
{
    Q_OBJECT
public:
    explicit NotesPage(db::Session &session, QWidget *parent = nullptr);

    void load_notes_table();
    void on_table_double_click(const QModelIndex &index);
    void edit_selected_note();
    void delete_selected_note();
    void load_note_for_edit(qint64 note_id);
    void save_note();
    void clear_form();
    void on_tab_changed(int index);
    void export_csv();
    void export_json();

    // Ctrl+P on the page, and "Export PDF": the note shown in the form or, when the form is
    // empty while the list shows, the note selected in the list. With neither, an
    // information box says so and nothing is printed or written.
    void print_note();
    void export_pdf();

    // Keyboard entries of the main window: an empty form on the "Add Note" tab with the
    // title field focused; and a save of the form, while the "Add Note" tab shows it.
    void start_new_note();
    void save_shown_form();

    // A new note in the form holding `title` and `content`, not saved, for the user to edit
    // and save (a calculator's result). When the form holds text that is not saved, the
    // user is asked first; false, and the form as it was, when they keep it.
    bool start_note_with(const QString &title, const QString &content);
    // Whether the form holds text that is not saved: any text in a new note, or a loaded
    // note's title or content changed.
    bool form_has_unsaved_text() const;

    // The "Add Note" tab with the note `id` loaded in the form (the quick search's entry).
    // Unsaved text in the form is kept unless the user agrees to replace it, as in
    // start_note_with; a note that no longer exists gets a warning box. Whether it opened.
    bool open_note(qint64 id);

    // The note loaded in the form, or none while the form describes a new note.
    std::optional<qint64> current_note_id;

    QTabWidget *tabs = nullptr;
    QWidget *tab_view = nullptr;
    QWidget *tab_add = nullptr;

    QLineEdit *search_bar = nullptr;
    QPushButton *refresh_btn = nullptr;
    // Hidden while the list was read; the reason it could not be, above the empty list.
    QLabel *list_error = nullptr;
    QTableView *table = nullptr;
    QPushButton *btn_export_csv = nullptr;
    QPushButton *btn_export_json = nullptr;
    QPushButton *btn_export_pdf = nullptr;
    QPushButton *btn_edit_selected = nullptr;
    QPushButton *btn_delete_selected = nullptr;

    QLineEdit *title_edit = nullptr;
    QTextEdit *content_edit = nullptr;
    QPushButton *save_btn = nullptr;
    QPushButton *clear_btn = nullptr;

private:
    enum class ExportFormat { Csv, Json };

    void setup_view_tab();
    void setup_add_tab();
    // The note in the row of the first selected item; none, after a warning box with the
    // given text, when nothing is selected.
    std::optional<qint64> selected_note_id(const QString &no_selection_warning);
    QString form_content() const;
    NotesModel *model() const;
    // The id of the note in a row of the table; none for a row that is not there.
    std::optional<qint64> note_id_of_row(int row) const;
    void export_notes(ExportFormat format);
    // Fills the form with a note read from the store and shows the "Add Note" tab.
    void show_note_in_form(const db::Note &note);
    // Whether the form may be replaced by `replacement` ("a new note"): it holds no unsaved
    // text, or the user agreed to replace it.
    bool may_replace_form(const QString &replacement);
    // What print_note and export_pdf put out; none after a box saying why (the information
    // box given when there is no note at all).
    std::optional<PrintedNote> note_to_put_out(const QString &nothing_title, const QString &nothing_text);

    stores::NotesStore store;
    // Set once the constructor's first read is done: later failed reads show a box.
    bool built = false;

    // The editor normalises some characters (CR LF, no-break space, Unicode line and
    // paragraph separators); while the user leaves the content as loaded, the stored text
    // is saved back instead, so that opening and saving a note never alters it.
    QString loaded_content;
    QString loaded_title;
    QString loaded_content_shown;
    // The loaded note's last update, for the printed date line.
    std::optional<UtcDateTime> loaded_updated_at;
};

} // namespace caliora::ui
