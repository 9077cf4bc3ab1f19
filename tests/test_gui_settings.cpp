#include "support/test_support.h"

#include "ui/main_window.h"
#include "ui/settings_page.h"
#include "utils/resource_utils.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>

#include <memory>

using caliora::ui::MainWindow;
using caliora::ui::SettingsPage;

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

} // namespace

class TestGuiSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<caliora::test::TestDatabase> m_db;
    std::unique_ptr<caliora::db::Session> m_session;
    QFont m_font;
    QString m_styleSheet;

    QLabel *labelWithText(QWidget *root, const QString &text)
    {
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<caliora::test::TestDatabase>(caliora::db::Dialect::SQLite);
        m_db->create_tables();
        m_session = std::make_unique<caliora::db::Session>(m_db->engine());
        m_font = QApplication::font();
        m_styleSheet = qApp->styleSheet();
    }

    void cleanup()
    {
        QApplication::setFont(m_font);
        qApp->setStyleSheet(m_styleSheet);
        m_session.reset();
        m_db.reset();
    }

    void buildingChangesNothing()
    {
        QFont small = QApplication::font();
        small.setPointSize(9);
        QApplication::setFont(small);

        QMainWindow host;
        auto *page = new SettingsPage(*m_session, &host);
        host.setCentralWidget(page);

        QVERIFY(!host.property("class").isValid());
        QVERIFY(!page->property("class").isValid());
        QCOMPARE(QApplication::font().pointSize(), 9);
        QCOMPARE(page->theme_combo->count(), 2);
        QCOMPARE(page->theme_combo->currentText(), QStringLiteral("Dark (Default)"));
        QCOMPARE(page->font_spin->value(), 12);

        QSignalSpy themeSpy(page, &SettingsPage::theme_changed);
        QSignalSpy fontSpy(page, &SettingsPage::font_changed);
        page->theme_combo->setCurrentIndex(0); // the item already shown
        page->font_spin->setValue(20);         // only "Apply" passes a size on
        QCOMPARE(themeSpy.count(), 0);
        QCOMPARE(fontSpy.count(), 0);
        QVERIFY(!host.property("class").isValid());
        QCOMPARE(QApplication::font().pointSize(), 9);
    }

    void lightThenDarkLeavesEmptyMarker()
    {
        MainWindow window(*m_session);
        QComboBox *combo = window.settings_page->theme_combo;
        QSignalSpy spy(window.settings_page, &SettingsPage::theme_changed);
        QVERIFY(!window.property("class").isValid());

        combo->setCurrentText(QStringLiteral("Light"));
        QCOMPARE(window.property("class").toString(), QStringLiteral("LightTheme"));

        combo->setCurrentText(QStringLiteral("Dark (Default)"));
        const QVariant marker = window.property("class");
        QVERIFY(marker.isValid());
        QCOMPARE(marker.typeId(), QMetaType::QString);
        QCOMPARE(marker.toString(), QString());

        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("light"));
        QCOMPARE(spy[1][0].toString(), QStringLiteral("dark"));
    }

    // The shipped style sheet parses, gives a dark window by default and a light one under
    // the marker, and the marker's removal brings the dark look back.
    void styleSheetFollowsMarker()
    {
        QFile file(caliora::get_resource_path(QStringLiteral("caliora/styles/modern.qss")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));

        MainWindow window(*m_session);
        window.resize(1200, 800);
        const auto sidebarColour = [&window] {
            return window.sidebar->grab().toImage().pixelColor(5, window.sidebar->height() / 2);
        };
        const QColor dark = sidebarColour();
        window.settings_page->theme_combo->setCurrentText(QStringLiteral("Light"));
        const QColor light = sidebarColour();
        window.settings_page->theme_combo->setCurrentText(QStringLiteral("Dark (Default)"));
        const QColor darkAgain = sidebarColour();
        qInstallMessageHandler(previous);

        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
        QVERIFY2(dark.lightness() < 64, qPrintable(dark.name()));
        QVERIFY2(light.lightness() > 192, qPrintable(light.name()));
        QCOMPARE(darkAgain, dark);
    }

    void applySetsPointSize_data()
    {
        QTest::addColumn<int>("spinValue"); // 0: spin box left untouched
        QTest::addColumn<int>("expected");
        QTest::newRow("untouched") << 0 << 12;
        QTest::newRow("smallest") << 10 << 10;
        QTest::newRow("largest") << 24 << 24;
    }

    void applySetsPointSize()
    {
        QFETCH(int, spinValue);
        QFETCH(int, expected);
        QFont small = QApplication::font();
        small.setPointSize(9);
        QApplication::setFont(small);

        MainWindow window(*m_session);
        if (spinValue != 0)
            window.settings_page->font_spin->setValue(spinValue);
        QSignalSpy spy(window.settings_page, &SettingsPage::font_changed);
        QTest::mouseClick(window.settings_page->apply_font_btn, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toInt(), expected);
        QCOMPARE(QApplication::font().pointSize(), expected);
    }

    void themeAndFontAreIndependent()
    {
        MainWindow window(*m_session);
        SettingsPage *page = window.settings_page;

        page->theme_combo->setCurrentText(QStringLiteral("Light"));
        page->font_spin->setValue(16);
        page->apply_font_btn->click();
        QCOMPARE(window.property("class").toString(), QStringLiteral("LightTheme"));
        QCOMPARE(QApplication::font().pointSize(), 16);

        page->theme_combo->setCurrentText(QStringLiteral("Dark (Default)"));
        QCOMPARE(QApplication::font().pointSize(), 16);
        QCOMPARE(window.property("class").toString(), QString());
    }

    void ownFontSizesSurviveApply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize"); // -1: follows the application font
        QTest::newRow("dashboard title") << QStringLiteral("Dashboard Overview") << 28;
        QTest::newRow("dashboard card title") << QStringLiteral("Drugs") << 16;
        QTest::newRow("dashboard card description") << QStringLiteral("Pharmaceuticals") << 12;
        QTest::newRow("settings title") << QStringLiteral("Settings") << 24;
        QTest::newRow("settings section") << QStringLiteral("Appearance") << 18;
        QTest::newRow("plain label") << QStringLiteral("Theme:") << -1;
    }

    void ownFontSizesSurviveApply()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        MainWindow window(*m_session);
        window.settings_page->font_spin->setValue(20);
        window.settings_page->apply_font_btn->click();
        // The application font reaches the widgets through posted events.
        QCoreApplication::processEvents();
        window.ensurePolished();

        QLabel *label = labelWithText(window.stack, text);
        QVERIFY2(label, qPrintable(text));
        label->ensurePolished();
        if (pixelSize > 0) {
            QCOMPARE(label->font().pixelSize(), pixelSize);
        } else {
            QCOMPARE(label->font().pointSize(), 20);
        }
    }
};

CALIORA_TEST_MAIN(TestGuiSettings)
#include "test_gui_settings.moc"
