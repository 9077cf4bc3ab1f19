#include "ui/font_scaling.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace caliora::ui::font_scaling {

namespace {

// What a widget looked like before any scaling, kept on the widget itself.
constexpr char base_px_key[] = "caliora_base_font_px";        // 0: no pixel size of its own
constexpr char base_sheet_key[] = "caliora_base_style_sheet"; // its style sheet as written
constexpr char applied_sheet_key[] = "caliora_applied_style_sheet";
constexpr char fixed_size_key[] = "caliora_fixed_size"; // -1 where not fixed
constexpr char applied_fixed_key[] = "caliora_applied_fixed_size";
constexpr char base_minimum_key[] = "caliora_base_minimum_size";
constexpr char applied_minimum_key[] = "caliora_applied_minimum_size";
constexpr char base_row_height_key[] = "caliora_base_row_height";
constexpr char applied_row_height_key[] = "caliora_applied_row_height"; // unset at the reference size
constexpr char floor_row_height_key[] = "caliora_floor_row_height";
constexpr char base_section_key[] = "caliora_base_minimum_section";
constexpr char applied_section_key[] = "caliora_applied_minimum_section"; // unset at the reference size
constexpr char floor_section_key[] = "caliora_floor_minimum_section";

int g_point_size = reference_point_size;

bool enlarged()
{
    return g_point_size > reference_point_size;
}

// ---------------------------------------------------------------- pixel font sizes

// "font-size: 20px; color: red;" with the size replaced by a later declaration, which
// wins. A sheet of whole rules ("QFrame { ... }") cannot take a bare declaration and
// keeps its size.
QString with_font_size(const QString &sheet, int px)
{
    if (sheet.contains(u'{'))
        return sheet;
    QString text = sheet.trimmed();
    if (!text.isEmpty() && !text.endsWith(u';'))
        text += u';';
    if (!text.isEmpty())
        text += u' ';
    return text + QStringLiteral("font-size: %1px;").arg(px);
}

// A child without a font size of its own shows its parent's pixel font; it grows with
// the parent and needs no size of its own.
bool inherits_pixel_font(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && !widget->styleSheet().contains(QLatin1String("font-size")) &&
           parent->font().pixelSize() == widget->font().pixelSize();
}

void record_font(QWidget *widget)
{
    // Before its first polish a widget does not show its style sheet's font yet.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // A page that sets a new style sheet of its own starts the record afresh.
    const QVariant applied = widget->property(applied_sheet_key);
    if (applied.isValid() && applied.toString() != widget->styleSheet()) {
        widget->setProperty(base_px_key, QVariant());
        widget->setProperty(applied_sheet_key, QVariant());
    }
    if (widget->property(base_px_key).isValid())
        return;
    const int px = widget->font().pixelSize();
    const bool own = px > 0 && !inherits_pixel_font(widget);
    widget->setProperty(base_px_key, own ? px : 0);
    if (own)
        widget->setProperty(base_sheet_key, widget->styleSheet());
}

void scale_font(QWidget *widget)
{
    const int base = widget->property(base_px_key).toInt();
    if (base <= 0)
        return;
    const QString written = widget->property(base_sheet_key).toString();
    const QString sheet =
        enlarged() ? with_font_size(written, int(std::lround(base * scale_factor()))) : written;
    widget->setProperty(applied_sheet_key, sheet);
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// ---------------------------------------------------------------- widths and heights

// The widest item of the first column, also in bold, which a style sheet may give the
// selected item.
int item_view_width(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return 0;
    QFont bold = view->font();
    bold.setBold(true);
    const QFontMetrics normal_metrics(view->font());
    const QFontMetrics bold_metrics(bold);
    int extra = 0;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QString text = model->index(row, 0, view->rootIndex()).data().toString();
        extra =
            std::max(extra, bold_metrics.horizontalAdvance(text) - normal_metrics.horizontalAdvance(text));
    }
    const int outside = view->viewport()->width() > 0 && view->width() > view->viewport()->width()
                            ? view->width() - view->viewport()->width()
                            : 2 * view->frameWidth();
    return view->sizeHintForColumn(0) + extra + outside;
}

// What the widget's content needs, or -1 where its fixed size is not about text.
QSize content_size(const QWidget *widget)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return {item_view_width(view), -1};
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) // the text scrolls sideways
        return {-1, edit->sizeHint().height()};
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget))
        return widget->sizeHint();
    if (const QLayout *layout = widget->layout())
        return layout->totalMinimumSize();
    return {-1, -1};
}

// Fixed sizes set in code (minimum equal to maximum), recorded once; a page that sets a
// new fixed size starts the record afresh.
void record_fixed_size(QWidget *widget)
{
    const QSize current(widget->minimumWidth() == widget->maximumWidth() ? widget->minimumWidth() : -1,
                        widget->minimumHeight() == widget->maximumHeight() ? widget->minimumHeight() : -1);
    const QVariant applied = widget->property(applied_fixed_key);
    if (applied.isValid() && applied.toSize() != current)
        widget->setProperty(fixed_size_key, QVariant());
    if (!widget->property(fixed_size_key).isValid())
        widget->setProperty(fixed_size_key, current);
}

void fit_fixed_size(QWidget *widget)
{
    const QSize fixed = widget->property(fixed_size_key).toSize();
    if (fixed.width() < 0 && fixed.height() < 0)
        return;
    QSize wanted = fixed;
    if (enlarged()) {
        const QSize content = content_size(widget);
        if (fixed.width() >= 0)
            wanted.setWidth(std::max(fixed.width(), content.width()));
        if (fixed.height() >= 0)
            wanted.setHeight(std::max(fixed.height(), content.height()));
    }
    if (wanted.width() >= 0 &&
        (widget->minimumWidth() != wanted.width() || widget->maximumWidth() != wanted.width()))
        widget->setFixedWidth(wanted.width());
    if (wanted.height() >= 0 &&
        (widget->minimumHeight() != wanted.height() || widget->maximumHeight() != wanted.height()))
        widget->setFixedHeight(wanted.height());
    widget->setProperty(applied_fixed_key, QSize(wanted.width() >= 0 ? widget->minimumWidth() : -1,
                                                 wanted.height() >= 0 ? widget->minimumHeight() : -1));
}

// A minimum size (from the style sheet's min-width and min-height) takes the place of
// the widget's own minimum size hint in layouts, which may then squeeze the widget
// below its text. Above the reference size it is raised to that hint.
void fit_minimum_size(QWidget *widget)
{
    const QSize fixed = widget->property(fixed_size_key).toSize();
    const QSize current = widget->minimumSize();
    const QVariant applied = widget->property(applied_minimum_key);
    if (!applied.isValid() || applied.toSize() != current)
        widget->setProperty(base_minimum_key, current); // written anew, by a restyle or the page
    const QSize base = widget->property(base_minimum_key).toSize();
    QSize wanted = base;
    if (enlarged()) {
        const QSize hint = widget->minimumSizeHint();
        if (base.width() > 0 && fixed.width() < 0)
            wanted.setWidth(std::max(base.width(), hint.width()));
        if (base.height() > 0 && fixed.height() < 0)
            wanted.setHeight(std::max(base.height(), hint.height()));
    }
    if (wanted != current)
        widget->setMinimumSize(wanted);
    widget->setProperty(applied_minimum_key, wanted);
}

// ---------------------------------------------------------------- table rows

// The height a row needs for one line of text in the table's font, with the padding the
// style gives an item and the grid line below it.
int one_line_row_height(const QTableView *table)
{
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.font = table->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int item =
        table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).height();
    return item + (table->showGrid() ? 1 : 0);
}

// Whether the rows already shown, not only those to come, are `height` high.
bool rows_are(const QHeaderView *rows, int height)
{
    const int count = rows->count();
    return rows->defaultSectionSize() == height &&
           (count == 0 || (rows->sectionSize(0) == height && rows->sectionSize(count - 1) == height));
}

// Rows take the default height of their vertical header. The style gives it and may raise
// it for a larger font, but rows already shown keep their height, so lines would overlap.
// Above the reference size every row is made as high as a line needs, at least; back at
// the reference size every row gets the height the style or the page gave before.
void fit_row_height(QTableView *table)
{
    QHeaderView *rows = table->verticalHeader();
    const int current = rows->defaultSectionSize();
    const QVariant applied = table->property(applied_row_height_key);
    const bool ours = applied.isValid() && applied.toInt() == current;
    if (!enlarged()) {
        if (ours) {
            const QVariant written = table->property(base_row_height_key);
            int height = written.toInt();
            if (!written.isValid()) { // first met at a larger size: the style's own height
                rows->resetDefaultSectionSize();
                height = rows->defaultSectionSize();
            }
            // Setting it, unlike a reset, also resizes the rows shown.
            rows->setDefaultSectionSize(height);
        }
        table->setProperty(base_row_height_key, rows->defaultSectionSize());
        table->setProperty(applied_row_height_key, QVariant());
        return;
    }
    if (!ours)
        table->setProperty(floor_row_height_key, current); // as the style or the page set it
    const int wanted = std::max(table->property(floor_row_height_key).toInt(), one_line_row_height(table));
    // Set, not left as the style gave it, so that the style does not take it back on its
    // own at the reference size with taller rows left shown.
    if (!ours || !rows_are(rows, wanted))
        rows->setDefaultSectionSize(wanted);
    table->setProperty(applied_row_height_key, rows->defaultSectionSize());
}

// The width the widest label needs, as the style draws it, of the shown sections that do
// not size themselves to their contents (label included).
int widest_section_label(const QHeaderView *header)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return 0;
    // In bold, which a style sheet may give the labels without the header's font knowing.
    QFont bold = header->font();
    bold.setBold(true);
    int widest = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionResizeMode(section) == QHeaderView::ResizeToContents)
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.fontMetrics = QFontMetrics(bold);
        option.orientation = header->orientation();
        option.section = section;
        option.text = model->headerData(section, header->orientation()).toString();
        const QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        widest = std::max(widest, size.width());
    }
    return widest;
}

// Stretched columns share what the others leave, down to the header's minimum section
// size, which does not follow the font, so a larger font cuts their labels. Above the
// reference size no such column is narrower than the widest of their labels; the table
// scrolls sideways where it has no room for that. Back at the reference size the minimum
// is what the style or the page made it.
void fit_column_labels(QTableView *table)
{
    QHeaderView *columns = table->horizontalHeader();
    const int current = columns->minimumSectionSize();
    const QVariant applied = table->property(applied_section_key);
    const bool ours = applied.isValid() && applied.toInt() == current;
    if (!enlarged()) {
        if (ours) {
            columns->setMinimumSectionSize(-1); // the style's own, which follows the font
            const QVariant written = table->property(base_section_key);
            if (written.isValid() && written.toInt() != columns->minimumSectionSize())
                columns->setMinimumSectionSize(written.toInt());
        }
        table->setProperty(base_section_key, columns->minimumSectionSize());
        table->setProperty(applied_section_key, QVariant());
        return;
    }
    if (!ours)
        table->setProperty(floor_section_key, current); // as the style or the page set it
    const int wanted = std::max(table->property(floor_section_key).toInt(), widest_section_label(columns));
    if (wanted != current)
        columns->setMinimumSectionSize(wanted);
    table->setProperty(applied_section_key, columns->minimumSectionSize());
    // A stretched column keeps its width when the other columns leave no room at all,
    // even below the minimum; widened once by hand it keeps that width instead.
    for (int section = 0; section < columns->count(); ++section) {
        if (columns->sectionResizeMode(section) != QHeaderView::Stretch || columns->isSectionHidden(section) ||
            columns->sectionSize(section) >= wanted)
            continue;
        columns->setSectionResizeMode(section, QHeaderView::Interactive);
        columns->resizeSection(section, wanted);
        columns->setSectionResizeMode(section, QHeaderView::Stretch);
    }
}

bool is_text_widget(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

void fit_size(QWidget *widget)
{
    record_fixed_size(widget);
    fit_fixed_size(widget);
    if (is_text_widget(widget))
        fit_minimum_size(widget);
    if (auto *table = qobject_cast<QTableView *>(widget)) {
        fit_row_height(table);
        fit_column_labels(table);
    }
}

// ---------------------------------------------------------------- later widgets

// Widgets that are shown, restyled or given their new font after a change: hidden pages,
// restyled windows after a theme change, pop-ups and dialogs, and widgets the new
// application font reaches late.
class LateWidgetGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::StyleChange && type != QEvent::FontChange) ||
            !watched->isWidgetType() || !enlarged())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::FontChange) {
            // The widget measures itself anew only once it has seen the event.
            defer(widget);
            return false;
        }
        // A restyle before the first polish (a new parent) comes again as a show. Children
        // are shown before their parent, so each records its own size first.
        if (widget->testAttribute(Qt::WA_WState_Polished))
            adjust(widget);
        return false;
    }

private:
    static void adjust(QWidget *widget)
    {
        if (!widget->testAttribute(Qt::WA_WState_Polished))
            return;
        record_font(widget);
        scale_font(widget);
        fit_size(widget);
    }

    void defer(QWidget *widget)
    {
        if (m_pending.isEmpty())
            QMetaObject::invokeMethod(this, &LateWidgetGuard::adjust_pending, Qt::QueuedConnection);
        m_pending.append(widget);
    }

    // Children after their parents got the new font; innermost first again.
    void adjust_pending()
    {
        const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
        if (!enlarged())
            return;
        for (auto it = pending.crbegin(); it != pending.crend(); ++it) {
            if (*it)
                adjust(*it);
        }
    }

    QList<QPointer<QWidget>> m_pending;
};

void install_guard()
{
    static QPointer<LateWidgetGuard> guard;
    if (!guard && qApp) {
        guard = new LateWidgetGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

} // namespace

int current_point_size()
{
    return g_point_size;
}

double scale_factor()
{
    return enlarged() ? double(g_point_size) / reference_point_size : 1.0;
}

void adjust_to_current_size(QWidget *root)
{
    if (!root)
        return;
    root->ensurePolished();
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    // Every size is recorded before any is scaled: a child may show its parent's font.
    for (QWidget *widget : std::as_const(widgets))
        record_font(widget);
    for (QWidget *widget : std::as_const(widgets))
        scale_font(widget);
    // Innermost first, so that a container measures its children at their new sizes.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it)
        fit_size(*it);
}

void apply_base_font_size(QWidget *root, int point_size)
{
    g_point_size = point_size;
    if (enlarged())
        install_guard();
    adjust_to_current_size(root);
}

} // namespace caliora::ui::font_scaling
