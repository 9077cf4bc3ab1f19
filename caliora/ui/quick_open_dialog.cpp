#include "ui/quick_open_dialog.h"

#include "stores/quick_search_store.h"
#include "ui/font_scaling.h"
#include "utils/personal_items.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace caliora::ui {

namespace {

enum Role {
    KindRole = Qt::UserRole,
    KeyRole,
    // The dimmer second line: the matched text, or the kind of a favourite or recent item.
    DetailRole,
    // The heading of the group the row is in (on the heading row too).
    GroupRole,
};

const QString kFavouritesHeading = QStringLiteral("Favourites");
const QString kRecentHeading = QStringLiteral("Recent");
const QString kStar = QStringLiteral("\u2605 ");

bool is_hit(const QListWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsSelectable);
}

std::optional<ItemRef> item_ref(const QListWidgetItem *item)
{
    if (!is_hit(item))
        return std::nullopt;
    return ItemRef{ItemKind(item->data(KindRole).toInt()), item->data(KeyRole).toString()};
}

// A colour between the text and its background, for text that ranks below the title.
QColor dimmed(const QColor &text, const QColor &background)
{
    constexpr double weight = 0.72;
    return QColor::fromRgbF(float(text.redF() * weight + background.redF() * (1 - weight)),
                            float(text.greenF() * weight + background.greenF() * (1 - weight)),
                            float(text.blueF() * weight + background.blueF() * (1 - weight)));
}

// Draws a row as its title, with the detail (if any) in a dimmer second line below; the
// row's background, selection and padding are the style sheet's, as for any list item.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The title's row, padding included, and one more line for the detail.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.data(DetailRole).toString().isEmpty()) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            size.rheight() += QFontMetrics(opt.font).lineSpacing();
        }
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle *style = style_of(opt);
        const QString title = opt.text;
        const QString detail = index.data(DetailRole).toString();
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        opt.text = title;
        QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFontMetrics metrics(opt.font);
        // Hits sit a little inside their group's heading.
        if (index.flags() & Qt::ItemIsSelectable)
            area.setLeft(area.left() + metrics.averageCharWidth());

        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor text = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        const int line = metrics.lineSpacing();
        const int lines = detail.isEmpty() ? 1 : 2;
        QRect first(area.left(), area.top() + (area.height() - lines * line) / 2, area.width(), line);

        painter->save();
        painter->setFont(opt.font);
        painter->setPen(text);
        painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideRight, first.width()));
        if (!detail.isEmpty()) {
            const QRect second = first.translated(0, line);
            painter->setPen(dimmed(text, background));
            painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(detail, Qt::ElideRight, second.width()));
        }
        painter->restore();
    }

private:
    static QStyle *style_of(const QStyleOptionViewItem &option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }
};

} // namespace

QuickOpenDialog::QuickOpenDialog(stores::QuickSearchStore &store, PersonalItems &items, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_items(items)
{
    setObjectName(QStringLiteral("quick_open"));
    setWindowTitle(QStringLiteral("Search Everything"));
    // A panel over the window rather than a window of its own: no title bar, an outline
    // that shows on both themes (3:1 and more against either background).
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog#quick_open { border: 1px solid #5b6575; }"));
    resize(600, 460);

    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("quick_open_field"));
    m_field->setPlaceholderText(QStringLiteral("Search everything..."));
    m_field->setAccessibleName(QStringLiteral("Search everything"));
    m_field->setClearButtonEnabled(false);
    layout->addWidget(m_field);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("quick_open_list"));
    m_list->setAccessibleName(QStringLiteral("Search results"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new HitDelegate(m_list));
    m_list->setUniformItemSizes(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_list, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("quick_open_status"));
    layout->addWidget(m_status);

    // On the window, so that the key works from the field; on the list, for its context menu.
    m_favourite_action = new QAction(QStringLiteral("Add to favourites"), this);
    m_favourite_action->setObjectName(QStringLiteral("quick_open_favourite"));
    m_favourite_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_favourite_action->setShortcutContext(Qt::WindowShortcut);
    addAction(m_favourite_action);
    m_list->addAction(m_favourite_action);
    connect(m_favourite_action, &QAction::triggered, this, &QuickOpenDialog::toggle_favourite);

    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(Selection::First); });
    connect(m_list, &QListWidget::itemActivated, this, [this] { open_selected(); });
    connect(m_list, &QListWidget::currentRowChanged, this, &QuickOpenDialog::update_favourite_action);
    connect(&m_items, &PersonalItems::changed, this, [this] {
        if (isVisible() && !m_refreshing)
            refresh(Selection::Kept);
    });
}

void QuickOpenDialog::start()
{
    // The rows take their height when added: the font size and the style sheet's padding
    // (of the theme now chosen) must be known by then.
    font_scaling::adjust_to_current_size(this);
    ensurePolished();
    const QSignalBlocker quiet(m_field);
    m_field->clear();
    refresh(Selection::First);
    if (QWidget *over = parentWidget()) {
        // Near the top of the window it searches, where the eye is after the key.
        const QRect area = over->window()->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + area.height() / 8);
    }
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

std::optional<ItemRef> QuickOpenDialog::selected_item() const
{
    return item_ref(m_list->currentItem());
}

void QuickOpenDialog::refresh(Selection selection)
{
    const std::optional<ItemRef> kept = selected_item();
    const QString kept_group = kept ? m_list->currentItem()->data(GroupRole).toString() : QString();
    const int kept_row = m_list->currentRow();

    m_refreshing = true;
    m_list->clear();
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        show_personal_items();
    else
        show_hits(text);
    m_refreshing = false;

    int row = -1;
    if (selection == Selection::Kept && kept) {
        // The same item in the same group, else the same item anywhere, else the row it was at.
        for (int pass = 0; pass < 2 && row < 0; ++pass) {
            for (int i = 0; i < m_list->count() && row < 0; ++i) {
                const QListWidgetItem *item = m_list->item(i);
                if (item_ref(item) == kept && (pass == 1 || item->data(GroupRole).toString() == kept_group))
                    row = i;
            }
        }
        if (row < 0)
            row = std::min(kept_row, m_list->count() - 1);
    }
    select_row(std::max(row, 0), row < 0 ? 1 : -1);
    update_favourite_action();
}

void QuickOpenDialog::show_hits(const QString &text)
{
    const Result<QList<stores::QuickGroup>> found = m_store.search(text, kHitsPerKind);
    if (!found.ok()) {
        set_status(QStringLiteral("The search failed: %1").arg(found.error()));
        return;
    }
    int count = 0;
    bool more = false;
    for (const stores::QuickGroup &group : *found) {
        const QString heading = item_kind_heading(group.kind);
        add_heading(heading, group.more);
        for (const stores::QuickHit &hit : group.hits) {
            const QString detail = hit.matched_text.compare(hit.title, Qt::CaseInsensitive) == 0
                                       ? QString()
                                       : hit.matched_text;
            add_hit(heading, hit.ref, hit.title, detail);
        }
        count += int(group.hits.size());
        more = more || group.more;
    }
    if (count == 0)
        set_status(QStringLiteral("No results"));
    else if (more)
        set_status(QStringLiteral("%1 results shown, more found: type more to narrow them").arg(count));
    else
        set_status(count == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(count));
}

void QuickOpenDialog::show_personal_items()
{
    QList<ItemRef> gone;
    QString error;
    const auto add_group = [&](const QString &heading, const QList<ItemRef> &refs) {
        int shown = 0;
        for (const ItemRef &ref : refs) {
            const Result<std::optional<stores::QuickHit>> described = m_store.describe(ref);
            if (!described.ok()) {
                error = described.error();
                continue;
            }
            if (!described->has_value()) {
                gone << ref;
                continue;
            }
            if (shown++ == 0)
                add_heading(heading);
            add_hit(heading, ref, described->value().title, item_kind_heading(ref.kind));
        }
        return shown;
    };
    // Copies: forgetting a gone item below changes the lists.
    const int favourites = add_group(kFavouritesHeading, QList<ItemRef>(m_items.favourites()));
    const int recent = add_group(kRecentHeading, QList<ItemRef>(m_items.recent()));
    for (const ItemRef &ref : std::as_const(gone))
        m_items.forget(ref);

    if (!error.isEmpty())
        set_status(QStringLiteral("Some items could not be read: %1").arg(error));
    else if (favourites + recent == 0)
        set_status(QStringLiteral("Type to search pages, calculators, records and notes"));
    else
        set_status(QStringLiteral("%1 %2, %3 recent")
                       .arg(favourites)
                       .arg(favourites == 1 ? QStringLiteral("favourite") : QStringLiteral("favourites"))
                       .arg(recent));
}

void QuickOpenDialog::add_heading(const QString &heading, bool more)
{
    auto *item = new QListWidgetItem(
        more ? QStringLiteral("%1 (the first %2)").arg(heading).arg(kHitsPerKind) : heading, m_list);
    // Not selectable: the arrow keys pass over it.
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = m_list->font();
    font.setBold(true);
    item->setFont(font);
    item->setData(GroupRole, heading);
    item->setData(Qt::AccessibleTextRole, item->text());
}

void QuickOpenDialog::add_hit(const QString &heading, const ItemRef &ref, const QString &title, const QString &detail)
{
    const bool favourite = m_items.is_favourite(ref);
    auto *item = new QListWidgetItem(favourite ? kStar + title : title, m_list);
    item->setData(KindRole, int(ref.kind));
    item->setData(KeyRole, ref.key);
    item->setData(DetailRole, detail);
    item->setData(GroupRole, heading);
    QStringList spoken{heading, title};
    if (!detail.isEmpty())
        spoken << detail;
    if (favourite)
        spoken << QStringLiteral("favourite");
    item->setData(Qt::AccessibleTextRole, spoken.join(QStringLiteral(", ")));
}

void QuickOpenDialog::set_status(const QString &text)
{
    m_status->setText(text);
    if (m_status->accessibleName() == text)
        return;
    // The count is read out where the user is, in the field: the label's name changes with it.
    m_status->setAccessibleName(text);
    QAccessibleEvent changed(m_status, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

bool QuickOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_field && watched != m_list))
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Up:
        move_selection(-1);
        return true;
    case Qt::Key_Down:
        move_selection(1);
        return true;
    case Qt::Key_PageUp:
        move_selection(-page_rows());
        return true;
    case Qt::Key_PageDown:
        move_selection(page_rows());
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // In the field Home and End move the text cursor; with Ctrl, and in the list, they
        // go to the first or last item.
        if (watched == m_field && !control)
            break;
        select_row(key->key() == Qt::Key_Home ? 0 : m_list->count() - 1, key->key() == Qt::Key_Home ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open_selected();
        return true;
    case Qt::Key_D:
        if (control) {
            toggle_favourite();
            return true;
        }
        break;
    default:
        break;
    }
    // Typing in the list goes on in the field, so that it always filters.
    const bool typed = (!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Backspace;
    if (watched == m_list && typed) {
        m_field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_field, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QuickOpenDialog::move_selection(int rows)
{
    const int direction = rows < 0 ? -1 : 1;
    int target = -1;
    int remaining = std::abs(rows);
    for (int row = m_list->currentRow() + direction; row >= 0 && row < m_list->count() && remaining > 0;
         row += direction) {
        if (is_hit(m_list->item(row))) {
            target = row;
            --remaining;
        }
    }
    if (target >= 0)
        select_row(target, direction);
    else if (!is_hit(m_list->currentItem()))
        select_row(0, 1);
}

// The first hit from `row` on in `direction`, or the nearest the other way.
void QuickOpenDialog::select_row(int row, int direction)
{
    const auto find_from = [this](int start, int step) {
        for (int i = start; i >= 0 && i < m_list->count(); i += step)
            if (is_hit(m_list->item(i)))
                return i;
        return -1;
    };
    int found = find_from(row, direction);
    if (found < 0)
        found = find_from(row, -direction);
    if (found < 0) {
        m_list->setCurrentRow(-1);
        return;
    }
    m_list->setCurrentRow(found);
    // The first hit of the list shows the list from its top, whatever the rows' heights are
    // once the style sheet has sized them; a heading right above the first hit of any other
    // group comes into view with it.
    if (find_from(found - 1, -1) < 0) {
        m_list->scrollToTop();
        return;
    }
    if (!is_hit(m_list->item(found - 1)))
        m_list->scrollToItem(m_list->item(found - 1));
    m_list->scrollToItem(m_list->item(found));
}

int QuickOpenDialog::page_rows() const
{
    const QListWidgetItem *current = m_list->currentItem();
    const int row_height = current ? m_list->visualItemRect(current).height() : 0;
    return row_height > 0 ? std::max(1, m_list->viewport()->height() / row_height) : 1;
}

void QuickOpenDialog::open_selected()
{
    const std::optional<ItemRef> ref = selected_item();
    if (!ref)
        return;
    accept();
    emit item_chosen(*ref);
}

void QuickOpenDialog::toggle_favourite()
{
    const std::optional<ItemRef> ref = selected_item();
    if (!ref)
        return;
    // The list is rebuilt from the change signal, with the star on or off.
    if (const std::optional<QString> error = m_items.set_favourite(*ref, !m_items.is_favourite(*ref)))
        set_status(QStringLiteral("The favourites could not be saved: %1").arg(*error));
    update_favourite_action();
}

void QuickOpenDialog::update_favourite_action()
{
    const std::optional<ItemRef> ref = selected_item();
    m_favourite_action->setEnabled(ref.has_value());
    m_favourite_action->setText(ref && m_items.is_favourite(*ref) ? QStringLiteral("Remove from favourites")
                                                                   : QStringLiteral("Add to favourites"));
}

} // namespace caliora::ui
