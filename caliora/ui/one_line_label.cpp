#include "ui/one_line_label.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>

namespace caliora::ui {

OneLineLabel::OneLineLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

bool OneLineLabel::Key::operator==(const Key &other) const
{
    return text == other.text && font == other.font && contents_margins == other.contents_margins
           && margin == other.margin && indent == other.indent && frame_width == other.frame_width
           && alignment == other.alignment && direction == other.direction && minimum == other.minimum;
}

bool OneLineLabel::is_one_line() const
{
    const QString shown = text();
    return !wordWrap() && !buddy() && textFormat() != Qt::RichText && textFormat() != Qt::MarkdownText
           && !(textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))
           && !shown.contains(QLatin1Char('\n')) && pixmap().isNull() && !movie();
}

OneLineLabel::Key OneLineLabel::key() const
{
    return {text(),       font(),     contentsMargins(), margin(), indent(), frameWidth(),
            alignment(), layoutDirection(), minimumSize()};
}

// QLabel's size of a text label, taken once: the text's bounding box with its margin, the
// indent a frame gives it and the contents margins, at least the minimum size.
QSize OneLineLabel::measure() const
{
    const QFontMetrics metrics = fontMetrics();
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    int extra_width = 2 * margin();
    int extra_height = extra_width;
    int shift = indent();
    if (shift < 0 && frameWidth())
        shift = metrics.horizontalAdvance(QLatin1Char('x')) - 2 * margin();
    if (shift > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            extra_width += shift;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            extra_height += shift;
    }
    const QMargins margins = contentsMargins();
    const int width = 2000 - extra_width - (margins.left() + margins.right());
    const QRect box = metrics.boundingRect(0, 0, width, 2000, align & ~(Qt::AlignVCenter | Qt::AlignHCenter), text());
    const QSize contents(box.width() + extra_width + margins.left() + margins.right(),
                         box.height() + extra_height + margins.top() + margins.bottom());
    return contents.expandedTo(minimumSize());
}

QSize OneLineLabel::sizeHint() const
{
    if (!is_one_line())
        return QLabel::sizeHint();
    ensurePolished();
    Key now = key();
    if (!(now == m_key) || !m_size.isValid()) {
        m_size = measure();
        m_key = std::move(now);
    }
    return m_size;
}

QSize OneLineLabel::minimumSizeHint() const
{
    if (!is_one_line())
        return QLabel::minimumSizeHint();
    return sizeHint();
}

} // namespace caliora::ui
