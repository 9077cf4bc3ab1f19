// Renders every page of the main window in the dark and the light theme to PNG files,
// then the dialogs the program opens (the save-file dialog, a message box, a detail
// dialog, an open drop-down) in both themes, then every page and dialog again at the
// largest base font size the settings page offers, and the pages at that size in a
// 1024x600 window:
//   caliora-screenshots OUTPUT_FOLDER
// The window runs on a fresh SQLite database filled with sample rows, so the pictures
// never depend on (or change) the user's own data. Run it under a real X server or
// xvfb-run (take-screenshots.sh) so that the real platform plugin and fonts are used.

#include "database/data_store.h"
#include "database/records.h"
#include "ui/application.h"
#include "ui/calculators_page.h"
#include "ui/detail_dialog.h"
#include "ui/main_window.h"
#include "ui/medical_converter_view.h"
#include "ui/notes_view.h"
#include "ui/quick_open_dialog.h"
#include "ui/settings_page.h"
#include "utils/personal_items.h"
#include "utils/resource_utils.h"
#include "utils/spell_checker.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <iostream>

namespace {

using caliora::db::Table;

struct SampleTable
{
    const Table &(*table)();
    QStringList columns;
    QList<QStringList> rows;
};

// Sample reference rows, added after the maintenance seed rows.
QList<SampleTable> sample_tables()
{
    using namespace caliora::db;
    return {
        {&MedicalAbbreviation::table,
         {QStringLiteral("abbreviation"), QStringLiteral("term")},
         {{QStringLiteral("BP"), QStringLiteral("Blood pressure")},
          {QStringLiteral("HR"), QStringLiteral("Heart rate")},
          {QStringLiteral("RR"), QStringLiteral("Respiratory rate")},
          {QStringLiteral("SpO2"), QStringLiteral("Peripheral oxygen saturation")},
          {QStringLiteral("BID"), QStringLiteral("Twice a day")},
          {QStringLiteral("TID"), QStringLiteral("Three times a day")},
          {QStringLiteral("PRN"), QStringLiteral("As needed")},
          {QStringLiteral("NPO"), QStringLiteral("Nothing by mouth")},
          {QStringLiteral("CBC"), QStringLiteral("Complete blood count")},
          {QStringLiteral("ECG"), QStringLiteral("Electrocardiogram")},
          {QStringLiteral("COPD"), QStringLiteral("Chronic obstructive pulmonary disease")},
          {QStringLiteral("MI"), QStringLiteral("Myocardial infarction")},
          {QStringLiteral("GCS"), QStringLiteral("Glasgow Coma Scale")},
          {QStringLiteral("IV"), QStringLiteral("Intravenous")}}},
        {&MedicalGerman::table,
         {QStringLiteral("german_term"), QStringLiteral("english_term"),
          QStringLiteral("german_definition"), QStringLiteral("english_definition")},
         {{QStringLiteral("Herzinfarkt"), QStringLiteral("Myocardial infarction"),
           QStringLiteral("Absterben von Herzmuskelgewebe durch Minderdurchblutung"),
           QStringLiteral("Death of heart muscle tissue from lack of blood flow")},
          {QStringLiteral("Blutdruck"), QStringLiteral("Blood pressure"),
           QStringLiteral("Druck des Blutes auf die Gefäßwände"),
           QStringLiteral("Pressure of the blood on the vessel walls")},
          {QStringLiteral("Lungenentzündung"), QStringLiteral("Pneumonia"),
           QStringLiteral("Entzündung des Lungengewebes"), QStringLiteral("Inflammation of the lung tissue")},
          {QStringLiteral("Schlaganfall"), QStringLiteral("Stroke"),
           QStringLiteral("Plötzliche Durchblutungsstörung des Gehirns"),
           QStringLiteral("Sudden disturbance of blood flow to the brain")},
          {QStringLiteral("Übelkeit"), QStringLiteral("Nausea"), QStringLiteral("Gefühl des Brechreizes"),
           QStringLiteral("Feeling of the urge to vomit")},
          {QStringLiteral("Schwindel"), QStringLiteral("Dizziness"),
           QStringLiteral("Störung des Gleichgewichtssinns"), QStringLiteral("Disturbed sense of balance")},
          {QStringLiteral("Knochenbruch"), QStringLiteral("Fracture"),
           QStringLiteral("Unterbrechung eines Knochens"), QStringLiteral("A break in a bone")}}},
        {&MedicalNormalRange::table,
         {QStringLiteral("category"), QStringLiteral("analyte"), QStringLiteral("sex_or_group"),
          QStringLiteral("specimen"), QStringLiteral("value_range"), QStringLiteral("alt_range")},
         {{QStringLiteral("Hematology"), QStringLiteral("Hemoglobin"), QStringLiteral("Male"),
           QStringLiteral("Blood"), QStringLiteral("13.5-17.5 g/dL"), QStringLiteral("135-175 g/L")},
          {QStringLiteral("Hematology"), QStringLiteral("Hemoglobin (female)"), QStringLiteral("Female"),
           QStringLiteral("Blood"), QStringLiteral("12.0-15.5 g/dL"), QStringLiteral("120-155 g/L")},
          {QStringLiteral("Hematology"), QStringLiteral("Leukocytes"), QStringLiteral("Adult"),
           QStringLiteral("Blood"), QStringLiteral("4.0-11.0 x10^9/L"), QString()},
          {QStringLiteral("Hematology"), QStringLiteral("Platelets"), QStringLiteral("Adult"),
           QStringLiteral("Blood"), QStringLiteral("150-400 x10^9/L"), QString()},
          {QStringLiteral("Chemistry"), QStringLiteral("Sodium"), QStringLiteral("Adult"),
           QStringLiteral("Serum"), QStringLiteral("135-145 mmol/L"), QString()},
          {QStringLiteral("Chemistry"), QStringLiteral("Potassium"), QStringLiteral("Adult"),
           QStringLiteral("Serum"), QStringLiteral("3.5-5.0 mmol/L"), QString()},
          {QStringLiteral("Chemistry"), QStringLiteral("Glucose, fasting"), QStringLiteral("Adult"),
           QStringLiteral("Plasma"), QStringLiteral("70-99 mg/dL"), QStringLiteral("3.9-5.5 mmol/L")},
          {QStringLiteral("Chemistry"), QStringLiteral("Creatinine"), QStringLiteral("Adult"),
           QStringLiteral("Serum"), QStringLiteral("0.6-1.2 mg/dL"), QStringLiteral("53-106 umol/L")}}},
        {&ICD10Code::table,
         {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("short_description")},
         {{QStringLiteral("J18.9"), QStringLiteral("Pneumonia, unspecified organism"), QStringLiteral("Pneumonia")},
          {QStringLiteral("I21.9"), QStringLiteral("Acute myocardial infarction, unspecified"),
           QStringLiteral("Acute MI")},
          {QStringLiteral("J45.909"), QStringLiteral("Unspecified asthma, uncomplicated"), QStringLiteral("Asthma")}}},
        {&Disease::table,
         {QStringLiteral("name"), QStringLiteral("icd_code"), QStringLiteral("symptoms"), QStringLiteral("treatment")},
         {{QStringLiteral("Hypertension"), QStringLiteral("I10"),
           QStringLiteral("['Headache', 'Often no symptoms']"),
           QStringLiteral("['Lifestyle changes', 'ACE inhibitors']")},
          {QStringLiteral("Pneumonia"), QStringLiteral("J18.9"), QStringLiteral("['Fever', 'Cough', 'Dyspnea']"),
           QStringLiteral("['Antibiotics', 'Oxygen if needed']")}}},
        {&Drug::table,
         {QStringLiteral("name"), QStringLiteral("generic_name"), QStringLiteral("classification"),
          QStringLiteral("indications")},
         {{QStringLiteral("Amoxicillin"), QStringLiteral("Amoxicillin"), QStringLiteral("Penicillin antibiotic"),
           QStringLiteral("Bacterial infections")},
          {QStringLiteral("Atorvastatin"), QStringLiteral("Atorvastatin calcium"), QStringLiteral("Statin"),
           QStringLiteral("Hypercholesterolemia")}}},
        {&MedicalProcedure::table,
         {QStringLiteral("name"), QStringLiteral("description")},
         {{QStringLiteral("Lumbar puncture"), QStringLiteral("Sampling of cerebrospinal fluid")},
          {QStringLiteral("Arterial blood gas"), QStringLiteral("Blood sample from an artery for gas analysis")}}},
        {&Note::table,
         {QStringLiteral("title"), QStringLiteral("content")},
         {{QStringLiteral("Ward round"), QStringLiteral("Check potassium of bed 4 after diuretics.")},
          {QStringLiteral("Reading list"), QStringLiteral("Sepsis guidelines, chapter 3.")}}},
    };
}

void add_sample_rows(caliora::db::Engine &engine)
{
    caliora::db::seed_db(engine);
    caliora::db::Session session(engine);
    for (const SampleTable &sample : sample_tables()) {
        for (const QStringList &row : sample.rows) {
            QVariantMap values;
            for (int i = 0; i < sample.columns.size(); ++i)
                values.insert(sample.columns[i], row[i].isNull() ? QVariant() : QVariant(row[i]));
            session.insert_row(sample.table(), values);
        }
    }
    session.commit();
}

void load_style_sheet(QApplication &app)
{
    QFile file(caliora::get_resource_path(QStringLiteral("caliora/styles/modern.qss")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read the style sheet " + file.fileName().toStdString());
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

// Lets layouts, style polishing and painting finish before a grab.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Text typed into a page's first search field before its picture is taken, so that
// pages that list results only on a search show some.
const QHash<int, QString> &search_texts()
{
    static const QHash<int, QString> texts{{1, QStringLiteral("i")}};
    return texts;
}

QString file_stem(const QString &buttonText)
{
    return buttonText.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

void save(const QPixmap &picture, const QDir &out, const QString &name)
{
    if (!picture.save(out.filePath(name)))
        throw std::runtime_error("cannot write " + out.filePath(name).toStdString());
    std::cout << qPrintable(out.filePath(name)) << std::endl;
}

// Every page, one picture each: <prefix>-<index>-<button text>.png.
void grab_pages(caliora::ui::MainWindow &window, const QDir &out, const QString &prefix)
{
    for (int i = 0; i < window.nav_buttons.size(); ++i) {
        QPushButton *button = window.nav_buttons[i];
        button->click();
        if (search_texts().contains(i)) {
            if (auto *search = window.stack->currentWidget()->findChild<QLineEdit *>())
                search->setText(search_texts().value(i));
        }
        settle();
        save(window.grab(), out,
             QStringLiteral("%1-%2-%3.png").arg(prefix).arg(i, 2, 10, QLatin1Char('0')).arg(file_stem(button->text())));
    }
}

// A top-level window as the screen shows it, pop-ups over it included.
QPixmap grab_screen_area(const QWidget *window, const QRect &area)
{
    return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

// The dialogs of the program, in the theme now chosen: the notes export's save dialog
// (Qt's own, as where the desktop offers none), the export's message box, a detail
// dialog of the reference pages, and an open drop-down of the converter.
void grab_dialogs(caliora::ui::MainWindow &window, const QDir &out, const QString &theme, const QString &folder)
{
    window.nav_buttons[6]->click(); // notes: the parent of the export's dialogs
    QWidget *notes = window.stack->currentWidget();
    for (const QString &name : {QStringLiteral("notes.csv"), QStringLiteral("notes.json"),
                                QStringLiteral("ward-round.txt")}) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
    QDir(folder).mkpath(QStringLiteral("exports"));

    QFileDialog files(notes, QStringLiteral("Export Notes as CSV"), folder, QStringLiteral("CSV Files (*.csv)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setViewMode(QFileDialog::Detail);
    files.resize(760, 460);
    files.show();
    settle();
    save(files.grab(), out, theme + QStringLiteral("-dialog-file.png"));
    files.close();

    QMessageBox box(QMessageBox::Information, QStringLiteral("Export Successful"),
                    QStringLiteral("Notes exported to ") + QDir(folder).filePath(QStringLiteral("notes.csv")),
                    QMessageBox::Ok, notes);
    box.show();
    settle();
    save(box.grab(), out, theme + QStringLiteral("-dialog-message.png"));
    box.close();

    caliora::ui::DetailDialog detail(QStringLiteral("Disease Details"), QSize(500, 420), QStringLiteral("Hypertension"),
                                     QString::fromLatin1(caliora::ui::DetailDialog::header_style_large));
    detail.add_row(QStringLiteral("ICD Code"), QStringLiteral("I10"));
    detail.add_row(QStringLiteral("Symptoms"), QStringLiteral("\u2022 Headache\n\u2022 Often no symptoms"));
    detail.add_row(QStringLiteral("Treatment"), QStringLiteral("\u2022 Lifestyle changes\n\u2022 ACE inhibitors"));
    // Its star, as the pages add it; the record is no favourite.
    detail.add_favourite_button({caliora::ItemKind::Disease, QStringLiteral("0")});
    detail.show();
    settle();
    save(detail.grab(), out, theme + QStringLiteral("-dialog-detail.png"));
    detail.close();

    // The keyboard focus ring, on the widget kinds of the converter and the calculators.
    window.nav_buttons[7]->click();
    window.activateWindow(); // back from the dialogs; without a window manager nobody else does it
    settle();
    window.medical_converter_page->category_list->setFocus(Qt::TabFocusReason);
    settle();
    save(window.grab(), out, theme + QStringLiteral("-focus-list.png"));
    window.medical_converter_page->panel(0).value_input->setFocus(Qt::TabFocusReason);
    settle();
    save(window.grab(), out, theme + QStringLiteral("-focus-number-box.png"));
    window.nav_buttons[2]->click();
    window.calculators_page->tabs->findChild<QTabBar *>()->setFocus(Qt::TabFocusReason);
    settle();
    save(window.grab(), out, theme + QStringLiteral("-focus-tabs.png"));
    window.calculators_page->gfr_gender->setFocus(Qt::TabFocusReason);
    settle();
    save(window.grab(), out, theme + QStringLiteral("-focus-drop-down.png"));
    window.calculators_page->bmi_res->setFocus(Qt::TabFocusReason);
    settle();
    save(window.grab(), out, theme + QStringLiteral("-focus-result.png"));
    QApplication::focusWidget()->clearFocus(); // the other pictures show no focus
    window.nav_buttons[7]->click();
    settle();
    QComboBox *units = window.medical_converter_page->panel(0).to_unit;
    units->showPopup();
    settle();
    const QRect area = window.geometry().united(units->view()->window()->geometry());
    save(grab_screen_area(&window, area), out, theme + QStringLiteral("-dropdown.png"));
    units->hidePopup();
    settle();
}

// The note form with a misspelt word underlined and its context menu open: the
// suggestions and "Add to dictionary" before the field's own entries. Left out, with a
// line saying so, where the spelling dictionaries are not installed.
void grab_spell_check(caliora::ui::MainWindow &window, const QDir &out, const QString &theme)
{
    window.nav_buttons[6]->click();
    auto *notes = qobject_cast<caliora::ui::NotesPage *>(window.stack->currentWidget());
    if (!notes)
        throw std::runtime_error("the notes page is not the seventh page");
    if (!caliora::spell_checker().is_available()) {
        std::cout << "No spell-check picture: " << qPrintable(caliora::spell_checker().unavailable_reason()) << std::endl;
        return;
    }
    notes->tabs->setCurrentWidget(notes->tab_add);
    notes->title_edit->setText(QStringLiteral("Ward round, folow-up bed 4"));
    QTextEdit *content = notes->content_edit;
    content->setPlainText(QStringLiteral("Dyspnea on exertion, hepatomegaly two finger breadths below the costal margin. "
                                         "Will recieve furosemide 40 mg IV.\nKontrolle der Laborwerte morgen."));
    settle();
    QTextCursor cursor(content->document());
    // Clicked at the word's end; the menu opens below the line, so the underline shows.
    cursor.setPosition(int(content->toPlainText().indexOf(QLatin1String("recieve"))) + 7);
    const QRect wordEnd = content->cursorRect(cursor);
    QContextMenuEvent event(QContextMenuEvent::Mouse, wordEnd.center(),
                            content->viewport()->mapToGlobal(wordEnd.bottomLeft() + QPoint(0, 4)));
    QCoreApplication::sendEvent(content->viewport(), &event);
    settle();
    QWidget *menu = QApplication::activePopupWidget();
    const QRect area = menu ? window.geometry().united(menu->geometry()) : window.geometry();
    save(grab_screen_area(&window, area), out, theme + QStringLiteral("-notes-spelling.png"));
    if (menu)
        menu->close();
    notes->clear_form();
    notes->tabs->setCurrentWidget(notes->tab_view);
    settle();
}

// A score card filled in and calculated, its working and buttons shown: the first
// Cardiology card with criteria, a choice and a number.
void grab_score_card(caliora::ui::MainWindow &window, const QDir &out, const QString &theme)
{
    window.nav_buttons[2]->click();
    auto *page = window.calculators_page;
    page->search_input->clear();
    const auto named = [page](const char *name) { return page->findChild<QWidget *>(QLatin1String(name)); };
    page->tabs->setCurrentWidget(page->tabs->widget(4));
    qobject_cast<QComboBox *>(named("cha2ds2_vasc_sex"))->setCurrentIndex(1);
    qobject_cast<QLineEdit *>(named("cha2ds2_vasc_age"))->setText(QStringLiteral("72"));
    qobject_cast<QCheckBox *>(named("cha2ds2_vasc_htn"))->setChecked(true);
    qobject_cast<QPushButton *>(named("cha2ds2_vasc_calculate"))->click();
    // Starred, so that the picture shows a favourite's star beside the title.
    if (auto *star = qobject_cast<QToolButton *>(named("cha2ds2_vasc_favourite")); !star->isChecked())
        star->click();
    if (auto *scroll = qobject_cast<QScrollArea *>(page->tabs->currentWidget()))
        scroll->ensureWidgetVisible(named("cha2ds2_vasc_working"));
    settle();
    save(window.grab(), out, theme + QStringLiteral("-score-card.png"));
}

// A few favourites and recent items, as a user would have them, written without opening
// anything so that the pages' own pictures stay as they are.
void add_personal_items()
{
    using caliora::ItemKind;
    caliora::PersonalItems &items = caliora::personal_items();
    items.set_favourite({ItemKind::Calculator, QStringLiteral("Body Mass Index (BMI)")}, true);
    items.set_favourite({ItemKind::Page, QStringLiteral("Normal Values")}, true);
    items.record_opened({ItemKind::Converter, QStringLiteral("Pressure")});
    items.record_opened({ItemKind::Page, QStringLiteral("Notes")});
    items.record_opened({ItemKind::Calculator, QStringLiteral("Body Mass Index (BMI)")});
}

// The Ctrl+K window over the window: before anything is typed (favourites and recent
// items), and with the hits of a short text.
void grab_quick_open(caliora::ui::MainWindow &window, const QDir &out, const QString &theme)
{
    window.nav_buttons[0]->click();
    window.activateWindow();
    window.show_quick_open();
    auto *dialog = window.findChild<caliora::ui::QuickOpenDialog *>();
    settle();
    const QRect area = window.geometry().united(dialog->geometry());
    save(grab_screen_area(&window, area), out, theme + QStringLiteral("-quick-open.png"));
    // A text that the sample rows answer in several kinds, some found beside their title.
    dialog->findChild<QLineEdit *>(QStringLiteral("quick_open_field"))->setText(QStringLiteral("pres"));
    settle();
    save(grab_screen_area(&window, area), out, theme + QStringLiteral("-quick-open-results.png"));
    dialog->reject();
    window.activateWindow();
    settle();
}

int run(int &argc, char **argv)
{
    caliora::Application app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: caliora-screenshots OUTPUT_FOLDER" << std::endl;
        return 2;
    }
    const QDir out(arguments[1]);
    if (!QDir().mkpath(out.path()))
        throw std::runtime_error("cannot create " + out.path().toStdString());

    QTemporaryDir work;
    // The save dialog starts in the folder last used; keep it in the temporary folder.
    QDir::setCurrent(work.path());
    // Keep the user's settings store and favourites out of it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path()));
    add_personal_items();

    caliora::db::ConnectionTarget target;
    target.dialect = caliora::db::Dialect::SQLite;
    target.sqlitePath = QDir(work.path()).filePath(QStringLiteral("emr_local.db"));
    target.url = QStringLiteral("sqlite:///") + target.sqlitePath;
    caliora::db::Engine engine(target);
    caliora::db::init_db(engine);
    add_sample_rows(engine);

    load_style_sheet(app);
    caliora::db::Session session(engine);
    caliora::ui::MainWindow window(session);
    window.show();
    window.activateWindow(); // keyboard focus needs an active window
    // Park the pointer outside the window so that no card or row shows its hover state.
    QCursor::setPos(window.screen()->geometry().bottomRight());
    settle();

    const QList<std::pair<QString, int>> themes{{QStringLiteral("dark"), 0}, {QStringLiteral("light"), 1}};
    for (const auto &[theme, comboIndex] : themes) {
        window.settings_page->theme_combo->setCurrentIndex(comboIndex);
        grab_pages(window, out, theme);
        grab_dialogs(window, out, theme, work.path());
        grab_spell_check(window, out, theme);
        grab_score_card(window, out, theme);
        grab_quick_open(window, out, theme);
    }

    // The largest base font size, as the settings page applies it.
    window.settings_page->font_spin->setValue(window.settings_page->font_spin->maximum());
    window.settings_page->apply_font_btn->click();
    const QString size = QString::number(window.settings_page->font_spin->value());
    for (const auto &[theme, comboIndex] : themes) {
        window.settings_page->theme_combo->setCurrentIndex(comboIndex);
        const QString prefix = theme + QStringLiteral("-") + size + QStringLiteral("pt");
        grab_pages(window, out, prefix);
        grab_dialogs(window, out, prefix, work.path());
        grab_score_card(window, out, prefix);
    }

    // A small screen at the largest size: the pages scroll, the window keeps its size.
    const QSize normal = window.size();
    window.resize(1024, 600);
    for (const auto &[theme, comboIndex] : themes) {
        window.settings_page->theme_combo->setCurrentIndex(comboIndex);
        grab_pages(window, out, theme + QStringLiteral("-") + size + QStringLiteral("pt-1024x600"));
    }
    window.resize(normal);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
