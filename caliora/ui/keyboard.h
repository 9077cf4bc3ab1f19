#pragma once

class QAbstractButton;
class QAbstractItemView;
class QLineEdit;
class QString;
class QTextEdit;
class QWidget;

namespace caliora::ui {

// Return or Enter pressed anywhere inside `scope` that no widget there handles itself (a
// spin box, a line edit, a drop-down, a check box or a button outside a dialog) presses
// a button: the focused push or tool button when one inside `scope` has the focus,
// otherwise `default_button`. A null `default_button` presses only focused buttons. The handler
// is a child of `scope` and lives as long as it.
void press_on_return(QWidget *scope, QAbstractButton *default_button = nullptr);

// A search field: named for assistive technology (the placeholder is only a hint), and
// Escape clears its text, which refilters as any edit does. Escape in an empty field is
// left to the widgets around it. The field is marked as its page's search field, for
// focus_search_field.
void setup_search_field(QLineEdit *field, const QString &accessible_name);

// Puts the keyboard focus in the search field that setup_search_field marked inside
// `page`, its text selected so that typing replaces it, first bringing forward the tab
// that holds it. False, and the focus unchanged, when the page has no such field.
bool focus_search_field(QWidget *page);

// Return or Enter on `view` acts on its current row as a double-click on the current
// index does: the view's doubleClicked signal is emitted for it (a QTableWidget passes it
// on as itemDoubleClicked), so the page's one handler serves the mouse and the keyboard.
// Without a current index, or while a cell is being edited, the key goes on as before.
// Only while the view has the keyboard focus.
void open_current_row_on_return(QAbstractItemView *view);

// Tab and Shift+Tab leave `edit` as they leave any other field, so the widgets after it
// can be reached forward; Ctrl+Tab types a tab character instead.
void tab_leaves_text_edit(QTextEdit *edit);

} // namespace caliora::ui
