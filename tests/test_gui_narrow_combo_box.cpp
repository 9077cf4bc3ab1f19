// NarrowComboBox gives the size hints of a QComboBox that adjusts to its minimum contents
// length with an icon, for the same items, placeholder, font and style sheet, before and
// after a change; unlike that box it builds no drop-down list until the list is opened.

#include "support/test_support.h"
#include "ui/narrow_combo_box.h"
#include "utils/resource_utils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <functional>

using caliora::ui::NarrowComboBox;
using namespace Qt::StringLiterals;

namespace {

using Setup = std::function<void(QComboBox &)>;

// A QComboBox under the policy and a NarrowComboBox side by side in one parent, set up alike.
struct Pair
{
    Pair(int characters, const Setup &setup)
    {
        auto *layout = new QHBoxLayout(&parent);
        plain = new QComboBox(&parent);
        plain->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        plain->setMinimumContentsLength(characters);
        narrow = new NarrowComboBox(characters, &parent);
        for (QComboBox *box : {plain, static_cast<QComboBox *>(narrow)}) {
            setup(*box);
            layout->addWidget(box);
        }
    }
    void compare() const
    {
        // QComboBox keeps its hints until a style change, while a font, placeholder, icon
        // size or a sheet set over the program's own leaves them as they were; the
        // reference is what it computes now.
        QEvent restyled(QEvent::StyleChange);
        QApplication::sendEvent(plain, &restyled);
        QCOMPARE(narrow->sizeHint(), plain->sizeHint());
        QCOMPARE(narrow->minimumSizeHint(), plain->minimumSizeHint());
    }

    QWidget parent;
    QComboBox *plain = nullptr;
    NarrowComboBox *narrow = nullptr;
};

const QStringList kSentences = {
    u"No, or mild symptoms that do not interfere with daily activities"_s,
    u"Moderate: some help needed"_s,
    u"Severe"_s,
};

Setup items(const QStringList &texts)
{
    return [texts](QComboBox &box) { box.addItems(texts); };
}

Setup sheet(const QString &style)
{
    return [style](QComboBox &box) { box.setStyleSheet(style); };
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestGuiNarrowComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile file(caliora::get_resource_path(u"caliora/styles/modern.qss"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_appSheet = QString::fromUtf8(file.readAll());
        m_savedSheet = qApp->styleSheet();
    }
    void cleanupTestCase() { qApp->setStyleSheet(m_savedSheet); }

    void sameHintsAsThePolicy_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("appSheet");
        QTest::addColumn<Setup>("setup");
        for (const bool app : {false, true}) {
            const QByteArray under = app ? " (the program's style sheet)" : "";
            QTest::newRow("no items" + under) << 4 << app << Setup([](QComboBox &) {});
            QTest::newRow("unit labels" + under) << 4 << app << items({u"mg/dL"_s, u"µmol/L"_s});
            QTest::newRow("sentences, placeholder" + under) << 5 << app << Setup([](QComboBox &box) {
                box.addItems(kSentences);
                box.setPlaceholderText(u"Select..."_s);
                box.setCurrentIndex(-1);
            });
            QTest::newRow("sentence chosen" + under) << 5 << app << Setup([](QComboBox &box) {
                box.addItems(kSentences);
                box.setCurrentIndex(0);
            });
            QTest::newRow("placeholder wider than the characters" + under)
                << 3 << app << Setup([](QComboBox &box) {
                       box.setPlaceholderText(u"Select one of the grades below"_s);
                   });
            QTest::newRow("larger font" + under) << 5 << app << Setup([](QComboBox &box) {
                QFont font = box.font();
                font.setPointSize(font.pointSize() + 9);
                box.setFont(font);
                box.addItems(kSentences);
            });
            QTest::newRow("padding, border, minimum width" + under)
                << 5 << app << sheet(u"QComboBox { padding: 4px 9px; border: 2px solid #555; min-width: 40px; }"_s);
            QTest::newRow("larger icon size" + under) << 4 << app << Setup([](QComboBox &box) {
                box.setIconSize(QSize(40, 40));
                box.addItems(kSentences);
            });
            QTest::newRow("an item with an icon" + under) << 4 << app << Setup([](QComboBox &box) {
                box.addItem(box.style()->standardIcon(QStyle::SP_DialogOkButton), kSentences.first());
            });
        }
    }
    void sameHintsAsThePolicy()
    {
        QFETCH(int, characters);
        QFETCH(bool, appSheet);
        QFETCH(Setup, setup);
        qApp->setStyleSheet(appSheet ? m_appSheet : m_savedSheet);
        Pair pair(characters, setup);
        pair.compare();
        pair.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair.parent));
        pair.compare();
    }

    // Each thing the size depends on, changed after a first measure.
    void measuresAgainAfterAChange_data()
    {
        QTest::addColumn<Setup>("change");
        QTest::newRow("font") << Setup([](QComboBox &box) {
            QFont font = box.font();
            font.setPointSize(font.pointSize() + 6);
            box.setFont(font);
        });
        QTest::newRow("style sheet") << sheet(u"font-size: 30px; padding: 6px;"_s);
        QTest::newRow("placeholder") << Setup([](QComboBox &box) {
            box.setPlaceholderText(u"Select one of the grades below"_s);
        });
        QTest::newRow("icon size") << Setup([](QComboBox &box) { box.setIconSize(QSize(48, 48)); });
    }
    void measuresAgainAfterAChange()
    {
        QFETCH(Setup, change);
        qApp->setStyleSheet(m_savedSheet);
        Pair pair(4, items(kSentences));
        pair.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair.parent));
        pair.compare();
        const QSize before = pair.narrow->sizeHint();
        change(*pair.plain);
        change(*pair.narrow);
        pair.compare();
        QVERIFY(pair.narrow->sizeHint() != before);
    }

    // The point of the class: the list exists only once it is wanted, and then works as
    // QComboBox's own (styled by the sheet, as wide as its longest item, choosing an item).
    void buildsItsListWhenItOpens()
    {
        qApp->setStyleSheet(m_appSheet);
        Pair pair(5, items(kSentences));
        pair.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair.parent));
        QCoreApplication::processEvents();
        QVERIFY(pair.plain->findChild<QAbstractItemView *>() != nullptr);
        QCOMPARE(pair.narrow->findChild<QAbstractItemView *>(), nullptr);

        pair.narrow->showPopup();
        QAbstractItemView *list = pair.narrow->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(pair.narrow->findChild<QAbstractItemView *>(), list);
        QVERIFY(list->width() >= list->sizeHintForColumn(0));
        QVERIFY(list->width() > pair.narrow->width());
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(pair.narrow->currentText(), kSentences.at(2));
    }

private:
    QString m_appSheet;
    QString m_savedSheet;
};

QTEST_MAIN(TestGuiNarrowComboBox)
#include "test_gui_narrow_combo_box.moc"
