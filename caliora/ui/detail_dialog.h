#pragma once

// The one layout every detail dialog of the reference pages shares: a header label, a
// frameless transparent scroll area holding a form of key/value label pairs, and a Close
// button. Each dialog class gives its own title, size, header style and rows.

#include "utils/diagnostics.h"
#include "utils/item_ref.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QModelIndex;
class QScrollArea;

namespace caliora::ui {

class DetailDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *header_style_large =
        "font-size: 18px; font-weight: bold; color: #00a8ff; margin-bottom: 10px;";
    static constexpr const char *header_style_medium =
        "font-size: 16px; font-weight: bold; color: #00a8ff; margin-bottom: 10px;";
    static constexpr const char *key_style = "color: #00a8ff; font-weight: bold; font-size: 14px;";
    static constexpr const char *value_style = "color: #e0e0e0; font-size: 14px;";

    // A top-level dialog (no parent widget), so it is centred on the screen rather than
    // on the page and lives only as long as the caller's exec().
    DetailDialog(const QString &title, QSize size, const QString &header_text,
                 const QString &header_style);

    // One form row: "<label>:" beside the value, word-wrapped and selectable with the mouse.
    // Callers decide which values are worth a row.
    void add_row(const QString &label, const QString &value);
    // The star of the record shown (object name "favourite_button"), at the header's end.
    void add_favourite_button(const ItemRef &item);

    QLabel *header_label = nullptr;
    QScrollArea *scroll_area = nullptr;
    QFormLayout *form_layout = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    QHBoxLayout *m_header_row = nullptr;
};

// Runs a detail dialog modally and returns when it closes, its pixel font sizes grown to
// the current base font size first (ui/font_scaling.h). Tests install a runner of their
// own to read the dialog without a modal event loop; an empty runner restores exec().
void run_detail_dialog(DetailDialog &dialog);
void set_detail_dialog_runner(std::function<void(DetailDialog &)> runner);
// A reference record's dialog: its star beside the header, the record counted among the
// recent items, then run as run_detail_dialog does.
void run_record_dialog(DetailDialog &dialog, const ItemRef &item);

// The record id that the first cell of the cell's row keeps as Qt::UserRole data; none for
// a row without one (or with 0).
std::optional<qint64> record_id_of_row(const QModelIndex &cell);

// Opens the record with that id: reads it (`read` gives a Result of an optional record)
// and hands it to `show`, which builds and runs its dialog. False, opening nothing, when the
// record is gone or cannot be read; a failed read, or a dialog that cannot be built, is
// reported on standard error.
template<class Read, class Show> bool open_record(qint64 id, Read &&read, Show &&show)
{
    const auto record = read(id);
    if (!record.ok()) {
        print_error(record.error());
        return false;
    }
    if (!*record)
        return false;
    try {
        show(**record);
    } catch (const std::exception &error) {
        print_error(error_text(error));
        return false;
    }
    return true;
}

// A double-click on a row of a reference table (`cell` is the cell double-clicked): opens
// the record by the key on its row's first cell, as open_record does. A row without a key
// opens nothing.
template<class Read, class Show> void open_record_dialog(const QModelIndex &cell, Read &&read, Show &&show)
{
    if (const std::optional<qint64> id = record_id_of_row(cell))
        open_record(*id, std::forward<Read>(read), std::forward<Show>(show));
}

} // namespace caliora::ui
