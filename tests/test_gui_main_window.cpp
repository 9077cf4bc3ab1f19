#include "stores/notes_store.h"
#include "support/test_support.h"
#include "ui/calculators_page.h"
#include "ui/dashboard.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_converter_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "ui/settings_page.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace caliora;

namespace {

// Throws from its event handler, as a page handler whose query fails would.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw db::DatabaseError(QStringLiteral("no such table: drugs"));
        return QObject::event(event);
    }
};

// Runs the event loop as the application does, waiting for events between them (which
// QTest's waits never do, so no idle moment ever comes), until `done` or the time is up.
bool run_event_loop_until(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

const QStringList kButtonTexts{"Dashboard",      "Health Tools",  "Calculators", "Medical Abbreviations",
                               "Medical German", "Normal Values", "Notes",       "Unit Converter",
                               "Settings"};

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") +
           QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget))->text(QAccessible::Name) +
           QLatin1Char('"');
}

// Where the focus goes from `start` with one key pressed again and again, until it comes
// back to `start` (which ends the list) or a generous number of presses has passed.
QList<QWidget *> focus_walk(QWidget *start, Qt::KeyboardModifiers modifiers)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget *> visited{start};
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget *now = QApplication::focusWidget();
        if (now == start)
            return visited;
        visited << now;
    }
    return visited;
}

} // namespace

class TestGuiMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_database = std::make_unique<test::TestDatabase>(db::Dialect::SQLite);
        m_database->create_tables();
        m_session = std::make_unique<db::Session>(m_database->engine());
        m_window = std::make_unique<ui::MainWindow>(*m_session);
        ui::dialogs::reset();
    }
    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_database.reset();
    }

    void windowLayout_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::newRow("all pages at once") << false;
        QTest::newRow("pages that read nothing after the first paint") << true;
    }

    void windowLayout()
    {
        QFETCH(bool, staged);
        if (staged) {
            m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                        ui::MainWindow::PageStaging::AfterFirstPaint);
            // Checked before the window is shown, when its layout imposes its own minimum.
            QCOMPARE(m_window->minimumSize(), QSize(0, 0));
            m_window->show();
            // Built when the event loop is idle, without any click.
            QVERIFY(run_event_loop_until([&] { return m_window->all_pages_built(); }));
            QCOMPARE(m_window->stack->currentIndex(), 0);
        }
        ui::MainWindow &w = *m_window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Caliora - Medical Toolkit"));
        QCOMPARE(w.size(), QSize(1200, 800));
        if (!staged)
            QCOMPARE(w.minimumSize(), QSize(0, 0));
        QCOMPARE(w.sidebar->objectName(), QStringLiteral("sidebar"));
        QCOMPARE(w.sidebar->width(), 250);
        QCOMPARE(w.stack->parentWidget()->objectName(), QStringLiteral("content"));
        QCOMPARE(w.stack->count(), 9);

        QStringList texts;
        for (QPushButton *button : w.nav_buttons) {
            texts << button->text();
            QVERIFY(button->isCheckable());
            QCOMPARE(button->height(), 50);
            QVERIFY(button->icon().isNull());
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(texts, (QStringList{"Dashboard", "Health Tools", "Calculators", "Medical Abbreviations",
                                     "Medical German", "Normal Values", "Notes", "Unit Converter", "Settings"}));
        const QList<QWidget *> pages{w.dashboard_page, w.health_tools_page, w.calculators_page,
                                     w.medical_abbr_page, w.medical_german_page, w.normal_values_page,
                                     w.notes_page, w.medical_converter_page, w.settings_page};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(w.stack->widget(i), pages[i]);

        // The sidebar ends with the version, the project's own.
        auto *sidebarLayout = w.sidebar->layout();
        auto *footer = qobject_cast<QLabel *>(sidebarLayout->itemAt(sidebarLayout->count() - 1)->widget());
        QVERIFY(footer);
        QCOMPARE(footer->text(), QStringLiteral("v" CALIORA_VERSION));
        QCOMPARE(footer->styleSheet(), QStringLiteral("color: #555; padding: 10px;"));
        QCOMPARE(footer->alignment(), Qt::AlignCenter);
    }

    void settingsButtonStaysAtTheBottom_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("default height") << 800;
        QTest::newRow("tall window") << 1400;
    }
    void settingsButtonStaysAtTheBottom()
    {
        QFETCH(int, height);
        ui::MainWindow &w = *m_window;
        w.resize(1200, height);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int bottom = w.sidebar->height();
        // Only the footer lies below the Settings button; a stretch separates it from the rest.
        QVERIFY(w.btn_settings->geometry().bottom() > bottom - 60);
        QVERIFY(w.btn_settings->geometry().top() > w.btn_converter->geometry().bottom() + 50);
    }

    void navigationKeepsExactlyOneButtonChecked_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("staged");
        for (const bool staged : {false, true}) {
            // Staged: the clicks come before the event loop has built any waiting page.
            const auto row = [staged](const char *name, const QList<int> &clicks) {
                const QByteArray how = staged ? " (clicked before the pages that wait are built)" : "";
                QTest::newRow((name + how).constData()) << clicks << staged;
            };
            row("start", {});
            row("one page", {3});
            row("a page that waits", {2});
            row("same button twice", {1, 1});
            row("waiting page twice", {7, 7});
            row("current page at start", {0});
            row("walk", {8, 2, 7, 7, 0, 6, 5, 4});
        }
    }
    void navigationKeepsExactlyOneButtonChecked()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, staged);
        if (staged)
            m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                        ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        w.show();
        for (int index : clicks) {
            QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
            // The page is there, built, as it is shown.
            QCOMPARE(w.stack->currentIndex(), index);
            QVERIFY(w.stack->currentWidget()->layout());
        }
        const int expected = clicks.isEmpty() ? 0 : clicks.last();
        QCOMPARE(w.stack->currentIndex(), expected);
        for (int i = 0; i < w.nav_buttons.size(); ++i)
            QCOMPARE(w.nav_buttons[i]->isChecked(), i == expected);
    }

    // Staged start-up: the dashboard is built in the constructor, the other pages (those
    // that read the database once their table has answered a first read) in place of
    // placeholders once the window has painted, or at once when shown first; either way
    // each page is built once, where the table puts it.
    void pagesThatWaitAreBuiltWhenNeeded()
    {
        m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                    ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        QCOMPARE(w.stack->count(), 9);
        QVERIFY(!w.all_pages_built());
        QVERIFY(w.dashboard_page);
        QVERIFY(!w.health_tools_page && !w.calculators_page && !w.medical_abbr_page && !w.medical_german_page
                && !w.normal_values_page && !w.notes_page && !w.medical_converter_page && !w.settings_page);

        // Not shown, nothing is built later; shown through the stack itself, the page comes.
        QVERIFY(!run_event_loop_until([&] { return w.calculators_page != nullptr; }, 200));
        w.stack->setCurrentIndex(2);
        QVERIFY(w.calculators_page);
        QCOMPARE(w.stack->currentWidget(), w.calculators_page);
        QCOMPARE(w.stack->widget(2), w.calculators_page);
        QVERIFY(!w.health_tools_page && !w.medical_converter_page);

        // The settings page built late still drives the window.
        QTest::mouseClick(w.btn_settings, Qt::LeftButton);
        QVERIFY(w.settings_page);
        QCOMPARE(w.stack->currentWidget(), w.settings_page);
        w.settings_page->theme_combo->setCurrentText(QStringLiteral("Light"));
        QCOMPARE(w.property("class").toString(), QStringLiteral("LightTheme"));

        QTest::mouseClick(w.btn_dashboard, Qt::LeftButton);
        ui::CalculatorsPage *const calculators = w.calculators_page;
        w.show();
        QVERIFY(run_event_loop_until([&] { return w.all_pages_built(); }));
        QCOMPARE(w.calculators_page, calculators);
        QCOMPARE(w.stack->count(), 9);
        const QList<QWidget *> pages{w.dashboard_page, w.health_tools_page, w.calculators_page,
                                     w.medical_abbr_page, w.medical_german_page, w.normal_values_page,
                                     w.notes_page, w.medical_converter_page, w.settings_page};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(w.stack->widget(i), pages[i]);
        QCOMPARE(w.stack->currentIndex(), 0);
        QCOMPARE(w.findChildren<ui::CalculatorsPage *>().size(), 1);
        QCOMPARE(w.findChildren<ui::SettingsPage *>().size(), 1);
    }

    // Staged start-up where a page's table does not answer: the page is built in the
    // constructor, so its own read fails as it always has. The abbreviations, German and
    // normal values pages end the construction with the database's error, before any window
    // shows; the notes page reports "Error loading notes: " once and the window opens.
    void stagedStartUpWithAFailingTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("stops");
        QTest::newRow("abbreviations") << QStringLiteral("medical_abbreviations") << true;
        QTest::newRow("German") << QStringLiteral("medical_german") << true;
        QTest::newRow("normal values") << QStringLiteral("medical_normal_ranges") << true;
        QTest::newRow("notes") << QStringLiteral("notes") << false;
    }
    void stagedStartUpWithAFailingTable()
    {
        QFETCH(QString, table);
        QFETCH(bool, stops);
        m_window.reset();
        m_database->exec(QStringLiteral("DROP TABLE %1").arg(table));
        test::CapturedOutput output;
        if (stops) {
            try {
                ui::MainWindow window(*m_session, nullptr, ui::MainWindow::PageStaging::AfterFirstPaint);
                QFAIL("the window was built");
            } catch (const db::DatabaseError &error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(table), error.what());
            }
            // Only the dashboard's count of that table reports, as it always has.
            for (const QString &line : output.outLines())
                QVERIFY2(line.startsWith(QLatin1String("Error fetching stats: ")), qPrintable(line));
            return;
        }
        m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                    ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        QVERIFY(w.notes_page);
        QVERIFY(!w.medical_abbr_page && !w.normal_values_page);
        w.show();
        QVERIFY(run_event_loop_until([&] { return w.all_pages_built(); }));
        QCOMPARE(w.notes_page->table->model()->rowCount(), 0);
        const QStringList lines = output.outLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("Error loading notes: ")) && lines[0].contains(table),
                 qPrintable(lines[0]));
    }

    // A page whose table stops answering between the first read and its build (another
    // program changed the database meanwhile) is reported once and stays a placeholder; the
    // other pages are built, and showing it tries again, which works once the table is back.
    void pageThatFailsAfterTheFirstPaintIsTriedAgainWhenShown()
    {
        m_database->exec(QStringLiteral("INSERT INTO medical_abbreviations (abbreviation, term) VALUES ('BP', 'blood pressure')"));
        m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                    ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        m_database->exec(QStringLiteral("ALTER TABLE medical_abbreviations RENAME TO kept_aside"));
        test::CapturedOutput output;
        w.show();
        QVERIFY(run_event_loop_until([&] { return w.settings_page != nullptr; }));
        // Not tried again by itself.
        QVERIFY(!run_event_loop_until([&] { return w.all_pages_built(); }, 300));
        QVERIFY(!w.medical_abbr_page);
        QVERIFY(w.health_tools_page && w.medical_german_page && w.notes_page && w.medical_converter_page);
        QCOMPARE(output.err().count(QLatin1String("no such table: medical_abbreviations")), 1);

        QTest::mouseClick(w.btn_abbrev, Qt::LeftButton);
        QCOMPARE(w.stack->currentIndex(), 3);
        QVERIFY(!w.medical_abbr_page);
        QCOMPARE(output.err().count(QLatin1String("no such table: medical_abbreviations")), 2);

        m_database->exec(QStringLiteral("ALTER TABLE kept_aside RENAME TO medical_abbreviations"));
        QTest::mouseClick(w.btn_dashboard, Qt::LeftButton);
        QTest::mouseClick(w.btn_abbrev, Qt::LeftButton);
        QVERIFY(w.medical_abbr_page);
        QCOMPARE(w.stack->currentWidget(), w.medical_abbr_page);
        QCOMPARE(w.medical_abbr_page->table->model()->rowCount(), 1);
        QVERIFY(w.all_pages_built());
        QCOMPARE(w.findChildren<ui::MedicalAbbrView *>().size(), 1);
    }

    // Ctrl+N before the notes page is built builds it and starts the note there.
    void newNoteByKeyBeforeTheNotesPageIsBuilt()
    {
        m_window = std::make_unique<ui::MainWindow>(*m_session, nullptr,
                                                    ui::MainWindow::PageStaging::AfterFirstPaint);
        ui::MainWindow &w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.notes_page);
        QTest::keySequence(w.btn_dashboard, QKeySequence(Qt::CTRL | Qt::Key_N));
        QVERIFY(w.notes_page);
        QCOMPARE(w.stack->currentWidget(), w.notes_page);
        QVERIFY(w.btn_notes->isChecked());
        QCOMPARE(w.notes_page->tabs->currentWidget(), w.notes_page->tab_add);
        QCOMPARE(QApplication::focusWidget(), w.notes_page->title_edit);
    }

    // Whichever way a navigation button is triggered, its page shows and it alone is
    // checked: the actions assistive technology offers (Toggle, the one a checkable button
    // lists, and Press) and the keys Space, Return and Enter on the focused button. The
    // Dashboard rows trigger the button of the page already shown.
    void navigationByEveryTrigger_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("index");
        for (const char *trigger : {"Toggle", "Press", "Space", "Return", "Enter"}) {
            for (int i = 0; i < kButtonTexts.size(); ++i)
                QTest::addRow("%s %s", trigger, qPrintable(kButtonTexts[i]))
                    << QString::fromLatin1(trigger) << i;
        }
    }
    void navigationByEveryTrigger()
    {
        QFETCH(QString, trigger);
        QFETCH(int, index);
        ui::MainWindow &w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QPushButton *button = w.nav_buttons[index];
        QSignalSpy clicks(button, &QPushButton::clicked);

        if (trigger == QLatin1String("Toggle") || trigger == QLatin1String("Press")) {
            QAccessibleActionInterface *actions =
                QAccessible::queryAccessibleInterface(button)->actionInterface();
            QVERIFY(actions);
            if (trigger == QLatin1String("Toggle")) {
                QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                actions->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                actions->doAction(QAccessibleActionInterface::pressAction());
                QTRY_COMPARE(clicks.count(), 1); // the press is animated: the click comes later
            }
        } else {
            const Qt::Key key = trigger == QLatin1String("Space")    ? Qt::Key_Space
                                : trigger == QLatin1String("Return") ? Qt::Key_Return
                                                                     : Qt::Key_Enter;
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            QCOMPARE(clicks.count(), 1);
        }
        QCOMPARE(w.stack->currentIndex(), index);
        for (int i = 0; i < w.nav_buttons.size(); ++i)
            QVERIFY2(w.nav_buttons[i]->isChecked() == (i == index), qPrintable(w.nav_buttons[i]->text()));
    }

    // Tab runs down the sidebar's buttons in their order, then through the shown page
    // only, and back to the top; Shift+Tab runs the same way backwards.
    void tabOrder_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kButtonTexts.size(); ++i)
            QTest::newRow(qPrintable(kButtonTexts[i])) << i;
    }
    void tabOrder()
    {
        QFETCH(int, index);
        ui::MainWindow &w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        QWidget *page = w.stack->widget(index);

        const QList<QWidget *> forward = focus_walk(w.nav_buttons.first(), Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), w.nav_buttons.first());
        QCOMPARE(forward.mid(0, w.nav_buttons.size()),
                 (QList<QWidget *>(w.nav_buttons.cbegin(), w.nav_buttons.cend())));
        for (QWidget *widget : forward.mid(w.nav_buttons.size()))
            QVERIFY2(page->isAncestorOf(widget), qPrintable(describe(widget)));
        // Every page but the dashboard has something to reach.
        QCOMPARE(forward.size() > w.nav_buttons.size(), index != 0);

        QList<QWidget *> backward = focus_walk(w.nav_buttons.first(), Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w.nav_buttons.first());
        std::reverse(backward.begin() + 1, backward.end());
        QCOMPARE(backward, forward);
    }

    // Ctrl+F puts the focus in the shown page's search field, wherever it was, with the
    // text selected so that typing replaces it; on the notes page from the form's tab it
    // brings the list's tab forward. Escape then clears the field, on every page.
    void findKeyGoesToTheSearchField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("fromNoteForm");
        for (const int i : {1, 2, 3, 4, 5, 6, 7})
            QTest::newRow(qPrintable(kButtonTexts[i])) << i << false;
        QTest::newRow("Notes, from the form's tab") << 6 << true;
    }
    void findKeyGoesToTheSearchField()
    {
        QFETCH(int, index);
        QFETCH(bool, fromNoteForm);
        ui::MainWindow &w = *m_window;
        const QList<QLineEdit *> fields{nullptr,
                                        w.health_tools_page->search_input,
                                        w.calculators_page->search_input,
                                        w.medical_abbr_page->search_input,
                                        w.medical_german_page->search_input,
                                        w.normal_values_page->search_input,
                                        w.notes_page->search_bar,
                                        w.medical_converter_page->search_input};
        QLineEdit *field = fields[index];
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        field->setText(QStringLiteral("ab"));
        QWidget *start = w.nav_buttons[index];
        if (fromNoteForm) {
            w.notes_page->tabs->setCurrentWidget(w.notes_page->tab_add);
            start = w.notes_page->content_edit;
        }
        start->setFocus(Qt::TabFocusReason);
        QVERIFY(!field->isVisible() || !field->hasFocus());

        QTest::keySequence(start, QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY2(field->hasFocus(), qPrintable(describe(QApplication::focusWidget())));
        QVERIFY(field->isVisible());
        QCOMPARE(field->selectedText(), QStringLiteral("ab"));
        QCOMPARE(w.stack->currentIndex(), index);

        // Pressed again in the field, it selects the text once more.
        field->deselect();
        QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(field->selectedText(), QStringLiteral("ab"));

        // Escape, there, empties it.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
    }

    // Where the page has no search field the key leaves the focus where it was.
    void findKeyWithoutSearchField_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("Dashboard") << 0;
        QTest::newRow("Settings") << 8;
    }
    void findKeyWithoutSearchField()
    {
        QFETCH(int, index);
        ui::MainWindow &w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        w.nav_buttons[index]->setFocus(Qt::TabFocusReason);
        QTest::keySequence(w.nav_buttons[index], QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(QApplication::focusWidget(), w.nav_buttons[index]);
        QCOMPARE(w.stack->currentIndex(), index);
    }

    // Ctrl+N, from any page, shows an empty note form with the title field focused, as
    // "Clear / New" would; the keys then write the note and Ctrl+S saves it.
    void newNoteAndSaveByKeys_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("editing");
        QTest::newRow("from the dashboard") << 0 << false;
        QTest::newRow("from the converter") << 7 << false;
        QTest::newRow("from the notes list") << 6 << false;
        QTest::newRow("while a note is in the form") << 6 << true;
    }
    void newNoteAndSaveByKeys()
    {
        QFETCH(int, index);
        QFETCH(bool, editing);
        ui::MainWindow &w = *m_window;
        ui::NotesPage &notes = *w.notes_page;
        stores::NotesStore store(*m_session);
        if (editing) {
            QVERIFY(store.save(std::nullopt, QStringLiteral("Rounds"), QStringLiteral("bed 4")).ok());
            notes.load_notes_table();
            notes.load_note_for_edit(store.list()->first().id.value());
            QCOMPARE(notes.save_btn->text(), QStringLiteral("Update Note"));
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        if (!editing)
            notes.title_edit->setText(QStringLiteral("left over"));

        QTest::keySequence(w.nav_buttons[index], QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(w.stack->currentWidget(), &notes);
        for (int i = 0; i < w.nav_buttons.size(); ++i)
            QCOMPARE(w.nav_buttons[i]->isChecked(), w.nav_buttons[i] == w.btn_notes);
        QCOMPARE(notes.tabs->currentWidget(), notes.tab_add);
        QCOMPARE(notes.current_note_id, std::nullopt);
        QCOMPARE(notes.title_edit->text(), QString());
        QCOMPARE(notes.content_edit->toPlainText(), QString());
        QCOMPARE(notes.save_btn->text(), QStringLiteral("Save Note"));
        QCOMPARE(QApplication::focusWidget(), notes.title_edit);

        QTest::keyClicks(notes.title_edit, QStringLiteral("Ward visit"));
        QTest::keyClick(notes.title_edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), notes.content_edit);
        QTest::keyClicks(notes.content_edit, QStringLiteral("BP 120/80"));
        QTest::keySequence(notes.content_edit, QKeySequence(Qt::CTRL | Qt::Key_S));

        const auto boxes = ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Note saved successfully."));
        const auto stored = store.list();
        QVERIFY(stored.ok());
        QCOMPARE(stored->size(), editing ? 2 : 1);
        QCOMPARE(stored->first().title, QStringLiteral("Ward visit"));
        QCOMPARE(stored->first().content, QStringLiteral("BP 120/80"));
        if (editing)
            QCOMPARE(stored->last().content, QStringLiteral("bed 4"));
        QCOMPARE(notes.tabs->currentWidget(), notes.tab_view);
    }

    // Ctrl+S saves only the form on screen: not from another page, not from the list.
    void saveKeyOnlyOnTheNoteForm_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("formTab");
        QTest::newRow("another page") << 0 << true;
        QTest::newRow("the notes list") << 6 << false;
    }
    void saveKeyOnlyOnTheNoteForm()
    {
        QFETCH(int, index);
        QFETCH(bool, formTab);
        ui::MainWindow &w = *m_window;
        ui::NotesPage &notes = *w.notes_page;
        notes.tabs->setCurrentWidget(formTab ? notes.tab_add : notes.tab_view);
        notes.title_edit->setText(QStringLiteral("Draft"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        QTest::keySequence(w.nav_buttons[index], QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(ui::dialogs::take_shown_boxes().size(), 0);
        QCOMPARE(stores::NotesStore(*m_session).list()->size(), 0);
        QCOMPARE(notes.title_edit->text(), QStringLiteral("Draft"));
    }

    void helpMenu()
    {
        ui::MainWindow &w = *m_window;
        const QList<QAction *> menus = w.menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->text(), QStringLiteral("Help"));
        const QList<QAction *> actions = menus.first()->menu()->actions();
        QStringList texts;
        for (QAction *action : actions) {
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(texts, (QStringList{"Help Info", "Check for Updates", "--", "About"}));

        for (int i = 0; i < 2; ++i)
            actions[1]->trigger();
        actions[3]->trigger();
        const auto boxes = ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(boxes[i].kind, ui::dialogs::BoxKind::Information);
            QCOMPARE(boxes[i].title, QStringLiteral("Check for Updates"));
            QCOMPARE(boxes[i].text, QStringLiteral("You are using the latest version (" CALIORA_VERSION ")."));
        }
        QCOMPARE(boxes[2].kind, ui::dialogs::BoxKind::About);
        QCOMPARE(boxes[2].title, QStringLiteral("About Caliora"));
        QVERIFY(boxes[2].text.startsWith(QStringLiteral(
            "<h3>Caliora</h3><p>Version " CALIORA_VERSION "</p><p>A comprehensive Medical Toolkit.</p>")));
    }

    // The credits name each source of the reference data with its release and say what
    // the content is not; the box is plain rich text, so the facts are read from it.
    void aboutBoxCreditsTheSources_data()
    {
        QTest::addColumn<QString>("fact");
        QTest::newRow("code set") << "ICD-10-CM";
        QTest::newRow("code release") << "FY2026 release";
        QTest::newRow("its effective date") << "1 October 2025";
        QTest::newRow("coding guidelines") << "official coding guidelines";
        QTest::newRow("review date") << "reviewed in December 2026";
        QTest::newRow("drug labels") << "US FDA prescribing information";
        QTest::newRow("essential medicines") << "WHO Model List of Essential Medicines";
        QTest::newRow("antidotes") << "toxicology guidance";
        QTest::newRow("laboratory limits") << "ADA, NCEP ATP III, WHO and KDIGO";
        QTest::newRow("calculator sources") << "published equation named on each card";
        QTest::newRow("purpose") << "For reference and education only.";
        QTest::newRow("not clinical judgement") << "does not replace clinical judgement";
        QTest::newRow("nor the official sources") << "or the current official sources";
    }

    void aboutBoxCreditsTheSources()
    {
        QFETCH(QString, fact);
        m_window->show_about();
        const auto boxes = ui::dialogs::take_shown_boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("About Caliora"));
        QTextDocument document;
        document.setHtml(boxes[0].text);
        const QString shown = document.toPlainText().simplified();
        QVERIFY2(shown.contains(fact), qPrintable(shown));
    }

    void closingTheWindowEndsTheLoopWithZero()
    {
        m_window->show();
        QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void errorEscapingAHandlerGoesToStandardError()
    {
        ThrowingObject thrower;
        bool laterEventRan = false;
        test::CapturedOutput output;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTimer::singleShot(0, &thrower, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QCOMPARE(output.err(), QStringLiteral("no such table: drugs\n"));
        QCOMPARE(output.out(), QString());
    }

private:
    std::unique_ptr<test::TestDatabase> m_database;
    std::unique_ptr<db::Session> m_session;
    std::unique_ptr<ui::MainWindow> m_window;
};

CALIORA_TEST_MAIN(TestGuiMainWindow)
#include "test_gui_main_window.moc"
