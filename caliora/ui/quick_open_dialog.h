#pragma once

#include "utils/item_ref.h"

#include <QDialog>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace caliora {
class PersonalItems;
}

namespace caliora::stores {
class QuickSearchStore;
}

namespace caliora::ui {

// The window of Ctrl+K: one search field over everything the program can open. While the
// field is empty it lists the favourites, then the recent items; typed text lists the hits
// grouped by kind under their headings. The focus stays in the field, so typing always
// filters, while the arrow keys, Page Up/Down and Ctrl+Home/End move the selection in the
// list (headings are skipped); Enter opens the selected item, Escape closes the window,
// Ctrl+D (or the list's context menu) stars or unstars the selected item. The window only
// chooses: item_chosen hands the item to whoever opens it.
class QuickOpenDialog : public QDialog
{
    Q_OBJECT
public:
    // Hits shown per kind; more are announced, and narrowed down by typing more.
    static constexpr int kHitsPerKind = 8;

    QuickOpenDialog(stores::QuickSearchStore &store, PersonalItems &items, QWidget *parent = nullptr);

    // Shows the window with an empty field (favourites and recent items) and the focus in it.
    void start();

    // The item of the selected row, if any.
    std::optional<ItemRef> selected_item() const;

signals:
    // The user chose an item; the window has closed already.
    void item_chosen(const caliora::ItemRef &ref);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lists what the field's text finds, or the favourites and recent items when it is
    // empty. The selection goes to the first item, or stays on the item it was on.
    enum class Selection { First, Kept };
    void refresh(Selection selection);
    void show_hits(const QString &text);
    void show_personal_items();
    void add_heading(const QString &heading, bool more = false);
    void add_hit(const QString &heading, const ItemRef &ref, const QString &title, const QString &detail);
    void set_status(const QString &text);

    // Moves the selection by `rows` selectable rows (negative: up), stopping at either end.
    void move_selection(int rows);
    void select_row(int row, int direction);
    int page_rows() const;
    void open_selected();
    void toggle_favourite();
    void update_favourite_action();

    stores::QuickSearchStore &m_store;
    PersonalItems &m_items;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_favourite_action = nullptr;
    // Set while the list is rebuilt, so that forgetting a gone item does not rebuild it again.
    bool m_refreshing = false;
};

} // namespace caliora::ui
