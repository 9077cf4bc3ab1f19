#include "ui/spell_check.h"

#include "ui/dialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace caliora::ui {

namespace {

// Underlines the misspelt words of a document, block by block as they change. The formats
// are the layout's own, apart from the text: the document is neither changed nor marked
// modified.
class SpellHighlighter : public QSyntaxHighlighter
{
public:
    SpellHighlighter(QTextDocument *document, SpellChecker &checker)
        : QSyntaxHighlighter(document)
        , m_checker(checker)
    {
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QTextCharFormat format = misspelt_word_format();
        for (const CheckedWord &word : m_checker.misspelt_words(text))
            setFormat(int(word.start), int(word.length), format);
    }

private:
    SpellChecker &m_checker;
};

// A QLineEdit has no highlighter: it shows formats that an input method hands it, with an
// empty pre-edit text, relative to the text cursor. They stay where they are until the next
// such event, which follows every change of the text.
class LineEditUnderlines : public QObject
{
public:
    LineEditUnderlines(QLineEdit *edit, SpellChecker &checker)
        : QObject(edit)
        , m_edit(edit)
        , m_checker(checker)
    {
    }

    void refresh()
    {
        const QList<CheckedWord> misspelt = m_checker.misspelt_words(m_edit->text());
        // An empty field, or one never underlined, needs no event at all.
        if (misspelt.isEmpty() && !m_shown)
            return;
        const QTextCharFormat format = misspelt_word_format();
        const int cursor = m_edit->cursorPosition();
        QList<QInputMethodEvent::Attribute> attributes;
        for (const CheckedWord &word : misspelt)
            attributes.append({QInputMethodEvent::TextFormat, int(word.start) - cursor, int(word.length), format});
        QInputMethodEvent event(QString(), attributes);
        QCoreApplication::sendEvent(m_edit, &event);
        m_shown = !misspelt.isEmpty();
    }

private:
    QLineEdit *m_edit;
    SpellChecker &m_checker;
    bool m_shown = false;
};

// The misspelt word of `text` at `position` (the cursor just after a word counts too).
std::optional<CheckedWord> misspelt_word_at(SpellChecker &checker, const QString &text, qsizetype position)
{
    for (const CheckedWord &word : checker.misspelt_words(text)) {
        if (word.start <= position && position <= word.start + word.length)
            return word;
    }
    return std::nullopt;
}

// Puts the suggestions for `word` and "Add to dictionary" before the menu's own entries.
void add_spelling_entries(QMenu *menu, SpellChecker &checker, const QString &word,
                          const std::function<void(const QString &)> &replace)
{
    QAction *first = menu->actions().value(0);
    QList<QAction *> entries;
    for (const QString &suggestion : checker.suggestions(word)) {
        auto *action = new QAction(QString(suggestion).replace(QLatin1Char('&'), QLatin1String("&&")), menu);
        QObject::connect(action, &QAction::triggered, menu, [replace, suggestion] { replace(suggestion); });
        entries.append(action);
    }
    if (entries.isEmpty()) {
        auto *none = new QAction(QStringLiteral("No Suggestions"), menu);
        none->setEnabled(false);
        entries.append(none);
    }
    auto *add = new QAction(QStringLiteral("Add to dictionary"), menu);
    QWidget *owner = menu->parentWidget();
    QObject::connect(add, &QAction::triggered, menu, [&checker, word, owner] {
        if (const auto error = checker.add_personal_word(word))
            dialogs::warning(owner, QStringLiteral("Spelling"),
                             QStringLiteral("\"%1\" is accepted until Caliora closes, but the word list could "
                                            "not be saved: %2")
                                 .arg(word, *error));
    });
    entries.append(add);
    menu->insertActions(first, entries);
    menu->insertSeparator(first);
}

void show_menu(QMenu *menu, const QPoint &globalPosition)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// Opens the fields' menus with the spelling entries where the menu's word is misspelt;
// any other menu is left to the field.
class SpellingMenus : public QObject
{
public:
    SpellingMenus(QLineEdit *title, QTextEdit *content, SpellChecker &checker)
        : QObject(content)
        , m_title(title)
        , m_content(content)
        , m_checker(checker)
    {
        title->installEventFilter(this);
        // A click's menu event reaches the viewport, the menu key's the text edit.
        content->installEventFilter(this);
        content->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const bool byMouse = menuEvent->reason() == QContextMenuEvent::Mouse;
        if (watched == m_title)
            return title_menu(menuEvent, byMouse);
        if (watched == m_content || watched == m_content->viewport())
            return content_menu(menuEvent, byMouse && watched == m_content->viewport());
        return false;
    }

private:
    bool title_menu(QContextMenuEvent *event, bool byMouse)
    {
        QLineEdit *edit = m_title;
        const QString text = edit->text();
        const int position = byMouse ? edit->cursorPositionAt(event->pos()) : edit->cursorPosition();
        const auto word = misspelt_word_at(m_checker, text, position);
        if (!word)
            return false;
        QMenu *menu = edit->createStandardContextMenu();
        const QString wordText = text.mid(word->start, word->length);
        add_spelling_entries(menu, m_checker, wordText, [edit, word = *word, wordText](const QString &replacement) {
            if (edit->text().mid(word.start, word.length) != wordText)
                return;
            // Through the field's own editing, so that undo brings the word back.
            edit->setSelection(int(word.start), int(word.length));
            edit->insert(replacement);
        });
        show_menu(menu, event->globalPos());
        return true;
    }

    bool content_menu(QContextMenuEvent *event, bool atViewportPoint)
    {
        QTextEdit *edit = m_content;
        const QTextCursor cursor = atViewportPoint ? edit->cursorForPosition(event->pos()) : edit->textCursor();
        const QTextBlock block = cursor.block();
        const QString text = block.text();
        const auto word = misspelt_word_at(m_checker, text, cursor.positionInBlock());
        if (!word)
            return false;
        const QPoint menuPoint = atViewportPoint ? event->pos() : edit->cursorRect().center();
        QMenu *menu = edit->createStandardContextMenu(menuPoint);
        const QString wordText = text.mid(word->start, word->length);
        const int start = block.position() + int(word->start);
        QPointer<QTextEdit> guarded(edit);
        add_spelling_entries(menu, m_checker, wordText, [guarded, start, wordText](const QString &replacement) {
            if (!guarded)
                return;
            QTextCursor replacing(guarded->document());
            replacing.setPosition(start);
            replacing.setPosition(start + int(wordText.size()), QTextCursor::KeepAnchor);
            if (replacing.selectedText() != wordText)
                return;
            // One edit of the document: undo brings the word back.
            replacing.insertText(replacement);
        });
        show_menu(menu, event->globalPos());
        return true;
    }

    QLineEdit *m_title;
    QTextEdit *m_content;
    SpellChecker &m_checker;
};

} // namespace

QTextCharFormat misspelt_word_format()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void attach_spell_checking(QLineEdit *title, QTextEdit *content, SpellChecker &checker)
{
    // Nothing is checked, and no dictionary read, until a field holds a word.
    auto *highlighter = new SpellHighlighter(content->document(), checker);
    auto *underlines = new LineEditUnderlines(title, checker);
    QObject::connect(title, &QLineEdit::textChanged, underlines, [underlines] { underlines->refresh(); });
    QObject::connect(&checker, &SpellChecker::personal_words_changed, highlighter, &QSyntaxHighlighter::rehighlight);
    QObject::connect(&checker, &SpellChecker::personal_words_changed, underlines, [underlines] { underlines->refresh(); });
    new SpellingMenus(title, content, checker);
}

} // namespace caliora::ui
