// OneLineLabel answers QLabel's size hints with one text layout: the same sizes as QLabel
// for the same text, font, margins, frame and alignment, before and after any of them
// changes, and QLabel's own answers where a text may wrap or is not plain.

#include "support/test_support.h"
#include "ui/one_line_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <functional>

using caliora::ui::OneLineLabel;

namespace {

using Setup = std::function<void(QLabel &)>;

// A plain QLabel and a OneLineLabel side by side in one styled parent, set up alike.
struct Pair
{
    // Runs the same setup on both labels before the layout takes them in. The layout and both
    // labels are children of `parent`, so the raw pointers stay valid as long as the Pair lives.
    Pair(const QString &text, const Setup &setup)
    {
        auto *layout = new QHBoxLayout(&parent);
        plain = new QLabel(text, &parent);
        one_line = new OneLineLabel(text, &parent);
        // The cast gives both entries one type, without which the braced list has no type to loop
        // over.
        for (QLabel *label : {plain, static_cast<QLabel *>(one_line)})
            setup(*label);
        layout->addWidget(plain);
        layout->addWidget(one_line);
    }
    // The plain label supplies the expected value. A mismatch in the size hint ends the check
    // before the minimum is looked at.
    void compare() const
    {
        QCOMPARE(one_line->sizeHint(), plain->sizeHint());
        QCOMPARE(one_line->minimumSizeHint(), plain->minimumSizeHint());
    }

    QWidget parent;
    QLabel *plain = nullptr;
    OneLineLabel *one_line = nullptr;
};

} // namespace

// Lets a Setup travel in a test table's QVariant cells. It has to stand at global scope, ahead of
// the first addColumn<Setup>.
Q_DECLARE_METATYPE(Setup)

class TestGuiOneLineLabel : public QObject
{
    Q_OBJECT

private slots:
    void sameHintsAsQLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Setup>("setup");
        // The lambda keeps only the pointer and runs after the _data function has returned, so
        // pass string literals, which live as long as the program.
        const auto style = [](const char *sheet) {
            return Setup([sheet](QLabel &label) { label.setStyleSheet(QString::fromUtf8(sheet)); });
        };
        // Lies outside the 16-bit range: one character held in two UTF-16 units.
        const QString emoji = QString::fromUtf16(u"\U0001F4DA");
        QTest::newRow("emoji, the dashboard's icon style")
            << emoji << style("font-size: 24px; color: #00a8ff; background: transparent; border: none;");
        QTest::newRow("plain text") << QStringLiteral("Medical Abbreviations") << Setup([](QLabel &) {});
        QTest::newRow("large bold digits") << QStringLiteral("1234")
                                           << style("font-size: 36px; font-weight: bold; margin-top: 10px;");
        // Padding and border ask for 2 * (3 + 2) = 10 px of width and 2 * (7 + 2) = 18 px of
        // height around the text.
        QTest::newRow("padding and border") << QStringLiteral("Drugs")
                                            << style("padding: 7px 3px; border: 2px solid #333;");
        // The margin counts on every side, the indent only at the edge the text is aligned to,
        // here the left: 2 * 3 + 6 = 12 px wider, 2 * 3 = 6 px taller.
        QTest::newRow("margin and indent") << QStringLiteral("Diseases") << Setup([](QLabel &label) {
            label.setMargin(3);
            label.setIndent(6);
        });
        // With no indent set, QLabel derives one from the width of an "x" once the frame has a
        // width.
        QTest::newRow("frame, no indent") << QStringLiteral("ICD-10 Codes") << Setup([](QLabel &label) {
            label.setFrameShape(QFrame::Box);
            label.setLineWidth(2);
        });
        // Aligned to an edge on both axes, so the derived indent adds to the width and to the
        // height.
        QTest::newRow("right, bottom") << QStringLiteral("Normal Values") << Setup([](QLabel &label) {
            label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
            label.setFrameShape(QFrame::Panel);
        });
        QTest::newRow("centred, minimum size") << QStringLiteral("-") << Setup([](QLabel &label) {
            label.setAlignment(Qt::AlignCenter);
            label.setMinimumSize(120, 40);
        });
        // Hebrew and Latin letters put runs of both directions into one line.
        QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc") << Setup([](QLabel &label) {
            label.setLayoutDirection(Qt::RightToLeft);
            label.setIndent(4);
        });
        // QLabel's own answers.
        QTest::newRow("word wrap") << QStringLiteral("a text long enough to wrap over several lines of a label")
                                   << Setup([](QLabel &label) { label.setWordWrap(true); });
        QTest::newRow("rich text") << QStringLiteral("<b>bold</b> and plain") << Setup([](QLabel &) {});
        // Plain text still, but the newline makes it taller than one line.
        QTest::newRow("two lines") << QStringLiteral("first\nsecond line") << Setup([](QLabel &) {});
    }
    void sameHintsAsQLabel()
    {
        QFETCH(QString, text);
        QFETCH(Setup, setup);
        Pair pair(text, setup);
        pair.compare();
        // Showing activates the layout and gives the labels their real geometry; the hints must
        // still agree after that.
        pair.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair.parent));
        pair.compare();
    }

    // Each thing the size depends on, changed after a first measure.
    void measuresAgainAfterAChange_data()
    {
        QTest::addColumn<Setup>("change");
        QTest::newRow("text") << Setup([](QLabel &label) { label.setText(QStringLiteral("A much longer text")); });
        QTest::newRow("style sheet font") << Setup([](QLabel &label) { label.setStyleSheet(QStringLiteral("font-size: 30px;")); });
        QTest::newRow("font") << Setup([](QLabel &label) {
            QFont font = label.font();
            font.setPointSize(font.pointSize() + 6);
            label.setFont(font);
        });
        // Adds 5 + 7 = 12 px of width and 6 + 8 = 14 px of height, so swapped axes would show.
        QTest::newRow("contents margins") << Setup([](QLabel &label) { label.setContentsMargins(5, 6, 7, 8); });
        QTest::newRow("margin") << Setup([](QLabel &label) { label.setMargin(9); });
        QTest::newRow("indent") << Setup([](QLabel &label) { label.setIndent(11); });
        QTest::newRow("frame") << Setup([](QLabel &label) { label.setFrameShape(QFrame::Box); });
        // Without an indent the alignment leaves the size alone. With one, top alignment puts the
        // 5 px into the height.
        QTest::newRow("alignment") << Setup([](QLabel &label) {
            label.setIndent(5);
            label.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        });
        QTest::newRow("to word wrap") << Setup([](QLabel &label) {
            label.setText(QStringLiteral("now a text long enough to wrap over several lines of a label"));
            label.setWordWrap(true);
        });
    }
    void measuresAgainAfterAChange()
    {
        QFETCH(Setup, change);
        Pair pair(QStringLiteral("Text"), [](QLabel &) {});
        // Makes both labels measure once, so a size kept past the change would be caught below.
        pair.compare();
        const QSize before = pair.one_line->sizeHint();
        change(*pair.plain);
        change(*pair.one_line);
        pair.compare();
        // Two labels that both ignored the change would still agree, so at least one hint must
        // have moved.
        QVERIFY(pair.one_line->sizeHint() != before || pair.one_line->minimumSizeHint() != before);
    }
};

CALIORA_TEST_MAIN(TestGuiOneLineLabel)
#include "test_gui_one_line_label.moc"
