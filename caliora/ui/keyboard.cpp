#include "ui/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace caliora::ui {

namespace {

// Marks the search field of a page, whatever widgets the page is built from.
constexpr char search_field_key[] = "caliora_search_field";

bool is_plain_return(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Sees the key presses that the widgets inside the scope left unhandled: those travel up
// the parent chain and reach the scope last.
class ReturnPresser : public QObject
{
public:
    ReturnPresser(QWidget *scope, QAbstractButton *default_button)
        : QObject(scope)
        , m_scope(scope)
        , m_default(default_button)
    {
        scope->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_scope || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!is_plain_return(key) || key->isAutoRepeat())
            return false;
        QAbstractButton *button = focused_button();
        if (!button)
            button = m_default;
        if (!button || !button->isEnabled() || !button->isVisibleTo(m_scope))
            return false;
        button->click();
        return true;
    }

private:
    // Push and tool buttons only: a check box is an input like any other.
    QAbstractButton *focused_button() const
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !m_scope->isAncestorOf(focused))
            return nullptr;
        if (auto *button = qobject_cast<QPushButton *>(focused))
            return button;
        return qobject_cast<QToolButton *>(focused);
    }

    QWidget *m_scope;
    QPointer<QAbstractButton> m_default;
};

class EscapeClears : public QObject
{
public:
    explicit EscapeClears(QLineEdit *field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (!field || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || field->text().isEmpty())
            return false;
        field->clear();
        return true;
    }
};

// The view's own handling of Return only emits activated, which some styles also emit
// on a single click; the pages open rows on a double-click, so the key stands for that.
class ReturnOpensCurrentRow : public QObject
{
public:
    explicit ReturnOpensCurrentRow(QAbstractItemView *view)
        : QObject(view)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (!view || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // A key left over by a cell editor, which has the focus then, belongs to the edit.
        if (!is_plain_return(key) || key->isAutoRepeat() || QApplication::focusWidget() != view)
            return false;
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return false;
        emit view->doubleClicked(current);
        return true;
    }
};

// Ctrl+Tab in a text edit whose Tab moves the focus: a tab character after all.
class ControlTabTypesTab : public QObject
{
public:
    explicit ControlTabTypesTab(QTextEdit *edit)
        : QObject(edit)
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QTextEdit *>(watched);
        if (!edit || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier || edit->isReadOnly())
            return false;
        edit->insertPlainText(QStringLiteral("\t"));
        return true;
    }
};

// Makes the tabs and stacks between `page` and `widget` show the branch that holds it.
void bring_forward(QWidget *widget, QWidget *page)
{
    for (QWidget *child = widget; child && child != page; child = child->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(child->parentWidget());
        if (!stack)
            continue;
        // A tab widget's stack follows its tab bar, so the tab is chosen there.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

} // namespace

void press_on_return(QWidget *scope, QAbstractButton *default_button)
{
    new ReturnPresser(scope, default_button);
}

void setup_search_field(QLineEdit *field, const QString &accessible_name)
{
    field->setAccessibleName(accessible_name);
    field->setProperty(search_field_key, true);
    new EscapeClears(field);
}

bool focus_search_field(QWidget *page)
{
    if (!page)
        return false;
    for (QLineEdit *field : page->findChildren<QLineEdit *>()) {
        if (!field->property(search_field_key).toBool() || !field->isEnabled())
            continue;
        bring_forward(field, page);
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll(); // also when the field had the focus already
        return true;
    }
    return false;
}

void open_current_row_on_return(QAbstractItemView *view)
{
    new ReturnOpensCurrentRow(view);
}

void tab_leaves_text_edit(QTextEdit *edit)
{
    edit->setTabChangesFocus(true);
    new ControlTabTypesTab(edit);
}

} // namespace caliora::ui
