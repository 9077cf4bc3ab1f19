#include "support/spelling_dictionaries.h"
#include "support/test_support.h"
#include "ui/notes_view.h"
#include "ui/spell_check.h"
#include "utils/spell_checker.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using caliora::SpellChecker;
using caliora::db::Dialect;
using caliora::ui::NotesPage;
using caliora::ui::dialogs::ShownBox;

namespace {

// The user's word list goes to a temporary configuration folder, set before the
// application (and the program's checker) exists.
struct TemporaryConfigFolder
{
    TemporaryConfigFolder() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    QTemporaryDir dir;
};
const TemporaryConfigFolder configFolder;

void no_rows(caliora::db::Session &) {}

// The ranges of a text edit's first block shown with the misspelt word's underline.
QStringList underlined(const QTextEdit *edit)
{
    QStringList words;
    const QTextBlock block = edit->document()->firstBlock();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words.append(block.text().mid(range.start, range.length));
    }
    return words;
}

// A title and a content field of their own, spell-checked as the notes form's are.
struct CheckedFields
{
    explicit CheckedFields(SpellChecker &checker) { caliora::ui::attach_spell_checking(title, content, checker); }

    QWidget form;
    QLineEdit *title = new QLineEdit(&form);
    QTextEdit *content = new QTextEdit(&form);
};

// What the line edit was last told to underline, through the input method events it got.
class LineEditFormats : public QObject
{
public:
    explicit LineEditFormats(QLineEdit *edit)
        : m_edit(edit)
    {
        edit->installEventFilter(this);
    }
    QStringList underlined() const { return m_words; }
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethod)
            return false;
        ++events;
        m_words.clear();
        const auto *imEvent = static_cast<QInputMethodEvent *>(event);
        for (const QInputMethodEvent::Attribute &attribute : imEvent->attributes()) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (attribute.type == QInputMethodEvent::TextFormat
                && format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                m_words.append(m_edit->text().mid(attribute.start + m_edit->cursorPosition(), attribute.length));
        }
        return false;
    }

private:
    QLineEdit *m_edit;
    QStringList m_words;
};

QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return result;
}

// Opens a field's context menu over the word starting at `position`: with the pointer there,
// or with the menu key while the text cursor is in the word. Returns the menu shown.
QMenu *open_menu(QWidget *field, int position, bool byMouse)
{
    QWidget *receiver = field;
    QPoint point;
    if (auto *edit = qobject_cast<QTextEdit *>(field)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position + 1);
        point = edit->cursorRect(cursor).center();
        if (byMouse)
            receiver = edit->viewport();
        else
            edit->setTextCursor(cursor);
    } else {
        auto *line = qobject_cast<QLineEdit *>(field);
        line->setCursorPosition(position + 1);
        point = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        if (byMouse)
            line->setCursorPosition(0);
    }
    QContextMenuEvent event(byMouse ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard, point,
                            receiver->mapToGlobal(point));
    QApplication::sendEvent(receiver, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QStringList standard_menu(QWidget *field)
{
    std::unique_ptr<QMenu> menu(qobject_cast<QLineEdit *>(field)
                                    ? qobject_cast<QLineEdit *>(field)->createStandardContextMenu()
                                    : qobject_cast<QTextEdit *>(field)->createStandardContextMenu());
    return texts(menu->actions());
}

QString field_text(QWidget *field)
{
    if (auto *edit = qobject_cast<QTextEdit *>(field))
        return edit->toPlainText();
    return qobject_cast<QLineEdit *>(field)->text();
}

} // namespace

// The spell-checking of the note form, on the page as the program builds it. The database
// plays no part: the tests run on SQLite only.
class TestGuiSpellCheck : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<caliora::test::PageFixture<NotesPage>> m_fixture;
    NotesPage *page() const { return m_fixture->page.get(); }

private slots:
    void init()
    {
        caliora::ui::dialogs::reset();
        m_fixture = std::make_unique<caliora::test::PageFixture<NotesPage>>(Dialect::SQLite, no_rows);
        page()->tabs->setCurrentWidget(page()->tab_add);
        page()->resize(900, 700);
        page()->show();
        QVERIFY(QTest::qWaitForWindowExposed(page()));
    }

    void cleanup()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_fixture.reset();
        QVERIFY(caliora::ui::dialogs::take_shown_boxes().isEmpty());
    }

    void misspeltWordsAreUnderlined()
    {
        CALIORA_REQUIRE_DICTIONARIES(caliora::spell_checker());
        LineEditFormats titleFormats(page()->title_edit);
        page()->title_edit->setText(QStringLiteral("Hepatomegaly folow-up"));
        page()->content_edit->setPlainText(
            QStringLiteral("The patient will recieve fluids; Tachykardie and hepatomegaly, COPD."));
        QCOMPARE(underlined(page()->content_edit), QStringList{"recieve"});
        QCOMPARE(titleFormats.underlined(), QStringList{"folow"});

        // Typing goes on underlining; a corrected word loses its line.
        page()->title_edit->setText(QStringLiteral("Hepatomegaly follow-up"));
        QCOMPARE(titleFormats.underlined(), QStringList());
        page()->content_edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(page()->content_edit, QStringLiteral(" Dysnea"));
        QCOMPARE(underlined(page()->content_edit), (QStringList{"recieve", "Dysnea"}));
    }

    // The underlines change neither the text nor what the page counts as unsaved.
    void underliningLeavesTheFormAsItWas()
    {
        CALIORA_REQUIRE_DICTIONARIES(caliora::spell_checker());
        caliora::db::Note note;
        note.title = QStringLiteral("Ward rund");
        note.content = QStringLiteral("Pateint stable,\r\nrecieves fluids");
        m_fixture->session->add(note);
        m_fixture->session->commit();
        page()->load_note_for_edit(*note.id);
        QCOMPARE(underlined(page()->content_edit), QStringList{"Pateint"});
        QTextDocument *document = page()->content_edit->document();
        QVERIFY(!document->isModified());
        QVERIFY(!document->isUndoAvailable());
        QVERIFY(!page()->title_edit->isModified());
        QVERIFY(!page()->title_edit->isUndoAvailable());
        QVERIFY(!page()->form_has_unsaved_text());
        QCOMPARE(page()->title_edit->text(), QStringLiteral("Ward rund"));
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("inTitle");
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("content, pointer") << false << true;
        QTest::newRow("content, menu key") << false << false;
        QTest::newRow("title, pointer") << true << true;
        QTest::newRow("title, menu key") << true << false;
    }

    // The menu starts with the suggestions, then "Add to dictionary", then the field's own
    // entries; a suggestion replaces the word, and undo brings it back.
    void contextMenu()
    {
        QFETCH(bool, inTitle);
        QFETCH(bool, byMouse);
        CALIORA_REQUIRE_DICTIONARIES(caliora::spell_checker());
        QWidget *field = inTitle ? static_cast<QWidget *>(page()->title_edit) : page()->content_edit;
        const QString text = QStringLiteral("Patients recieve fluids");
        if (inTitle)
            page()->title_edit->setText(text);
        else
            page()->content_edit->setPlainText(text);
        const QStringList ownEntries = standard_menu(field);

        QMenu *menu = open_menu(field, 9, byMouse);
        QVERIFY(menu);
        const QStringList entries = texts(menu->actions());
        const qsizetype add = entries.indexOf(QStringLiteral("Add to dictionary"));
        QVERIFY2(add >= 1 && add <= SpellChecker::kSuggestionLimit, qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(entries.first(), QStringLiteral("receive"));
        QCOMPARE(entries.mid(add + 1), QStringList{"--"} + ownEntries);

        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(field_text(field), QStringLiteral("Patients receive fluids"));
        if (inTitle)
            page()->title_edit->undo();
        else
            page()->content_edit->undo();
        QCOMPARE(field_text(field), text);
    }

    // A right word, or a place between words, gets the field's own menu.
    void menuOfARightWordIsTheFieldsOwn()
    {
        CALIORA_REQUIRE_DICTIONARIES(caliora::spell_checker());
        page()->content_edit->setPlainText(QStringLiteral("Patients recieve fluids"));
        QMenu *menu = open_menu(page()->content_edit, 18, true);
        QVERIFY(menu);
        QCOMPARE(texts(menu->actions()), standard_menu(page()->content_edit));
    }

    // The word goes into the user's list, and its underline goes at once, in both fields.
    void addToDictionary()
    {
        CALIORA_REQUIRE_DICTIONARIES(caliora::spell_checker());
        LineEditFormats titleFormats(page()->title_edit);
        page()->title_edit->setText(QStringLiteral("Xqzoramin dose"));
        page()->content_edit->setPlainText(QStringLiteral("Started Xqzoramin today"));
        QCOMPARE(underlined(page()->content_edit), QStringList{"Xqzoramin"});
        QCOMPARE(titleFormats.underlined(), QStringList{"Xqzoramin"});

        QMenu *menu = open_menu(page()->content_edit, 8, true);
        QVERIFY(menu);
        QAction *add = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Add to dictionary"))
                add = action;
        QVERIFY(add);
        add->trigger();
        menu->close();

        QCOMPARE(underlined(page()->content_edit), QStringList());
        QCOMPARE(titleFormats.underlined(), QStringList());
        QCOMPARE(page()->content_edit->toPlainText(), QStringLiteral("Started Xqzoramin today"));
        QFile words(caliora::spell_checker().word_file().path());
        QVERIFY(words.open(QIODevice::ReadOnly));
        QVERIFY(words.readAll().split('\n').contains("Xqzoramin"));
    }

    // A word list that cannot be written: the word is right for the run, and a box says the
    // list was not saved.
    void addedWordNotSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("words-folder"));
        QVERIFY(QDir().mkpath(path));
        SpellChecker checker(QString::fromLatin1(SpellChecker::kDefaultFolder), path);
        CALIORA_REQUIRE_DICTIONARIES(checker);
        CheckedFields fields(checker);
        auto &[form, title, content] = fields;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        content->setPlainText(QStringLiteral("Started Wqzoramin today"));
        QCOMPARE(underlined(content), QStringList{"Wqzoramin"});

        QMenu *menu = open_menu(content, 8, true);
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        const auto add = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
            return action->text() == QLatin1String("Add to dictionary");
        });
        QVERIFY(add != actions.end());
        (*add)->trigger();
        menu->close();

        const QList<ShownBox> boxes = caliora::ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, caliora::ui::dialogs::BoxKind::Warning);
        QCOMPARE(boxes[0].title, QStringLiteral("Spelling"));
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("\"Wqzoramin\" is accepted until Caliora closes")),
                 qPrintable(boxes[0].text));
        QCOMPARE(underlined(content), QStringList());
        QVERIFY(QFileInfo(path).isDir());
    }

    // Nothing is read while the fields hold no word: the page is built at start-up.
    void dictionariesAreReadOnFirstWord()
    {
        QTemporaryDir dir;
        SpellChecker checker(QString::fromLatin1(SpellChecker::kDefaultFolder), dir.filePath(QStringLiteral("words.txt")));
        CheckedFields fields(checker);
        auto &[form, title, content] = fields;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        content->setPlainText(QStringLiteral(" 12, 5 / 7\n"));
        title->setText(QStringLiteral("- 1 -"));
        QCoreApplication::processEvents();
        QVERIFY(!checker.has_loaded());
        title->setText(QStringLiteral("Ward round"));
        QVERIFY(checker.has_loaded());
    }

    // Without dictionaries the fields look and behave as they did without spell-checking.
    void withoutDictionaries()
    {
        QTemporaryDir dir;
        SpellChecker checker(dir.filePath(QStringLiteral("no-dictionaries")), dir.filePath(QStringLiteral("words.txt")));
        CheckedFields fields(checker);
        auto &[form, title, content] = fields;
        LineEditFormats titleFormats(title);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        title->setText(QStringLiteral("Patients recieve fluids"));
        content->setPlainText(QStringLiteral("Patients recieve fluids"));
        QCoreApplication::processEvents();
        QCOMPARE(underlined(content), QStringList());
        QCOMPARE(titleFormats.events, 0);
        for (QWidget *field : {static_cast<QWidget *>(title), static_cast<QWidget *>(content)}) {
            QMenu *menu = open_menu(field, 9, true);
            QVERIFY(menu);
            QCOMPARE(texts(menu->actions()), standard_menu(field));
            menu->close();
        }
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("words.txt"))));
    }
};

CALIORA_TEST_MAIN(TestGuiSpellCheck)
#include "test_gui_spell_check.moc"
