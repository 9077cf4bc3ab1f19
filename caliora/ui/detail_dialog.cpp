#include "ui/detail_dialog.h"

#include "ui/favourite_button.h"
#include "ui/font_scaling.h"
#include "utils/personal_items.h"

#include <QDialogButtonBox>
#include <QModelIndex>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace caliora::ui {

namespace {
std::function<void(DetailDialog &)> &detail_dialog_runner()
{
    static std::function<void(DetailDialog &)> runner;
    return runner;
}
} // namespace

void run_detail_dialog(DetailDialog &dialog)
{
    // Built after the last change of the base font size, like every detail dialog.
    font_scaling::adjust_to_current_size(&dialog);
    if (const auto &runner = detail_dialog_runner())
        runner(dialog);
    else
        dialog.exec();
}

void set_detail_dialog_runner(std::function<void(DetailDialog &)> runner)
{
    detail_dialog_runner() = std::move(runner);
}

DetailDialog::DetailDialog(const QString &title, QSize size, const QString &header_text,
                           const QString &header_style)
    : QDialog(nullptr)
{
    setWindowTitle(title);
    resize(size);

    auto *layout = new QVBoxLayout(this);

    // The header's row keeps room at its end for the record's star.
    m_header_row = new QHBoxLayout;
    header_label = new QLabel(header_text);
    header_label->setStyleSheet(header_style);
    m_header_row->addWidget(header_label, 1);
    layout->addLayout(m_header_row);

    const QString transparent = QStringLiteral("background-color: transparent;");
    scroll_area = new QScrollArea;
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setStyleSheet(transparent);
    auto *content = new QWidget;
    content->setStyleSheet(transparent);
    form_layout = new QFormLayout(content);
    form_layout->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    scroll_area->setWidget(content);
    layout->addWidget(scroll_area);

    button_box = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close is a reject role; it ends the dialog as accepted, and Escape rejects as usual.
    connect(button_box, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(button_box);
}

void DetailDialog::add_row(const QString &label, const QString &value)
{
    auto *key = new QLabel(label + QLatin1Char(':'));
    key->setStyleSheet(QString::fromLatin1(key_style));
    auto *text = new QLabel(value);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QString::fromLatin1(value_style));
    form_layout->addRow(key, text);
}

void DetailDialog::add_favourite_button(const ItemRef &item)
{
    auto *star = new FavouriteButton(item, this);
    star->setObjectName(QStringLiteral("favourite_button"));
    m_header_row->addWidget(star, 0, Qt::AlignTop);
}

void run_record_dialog(DetailDialog &dialog, const ItemRef &item)
{
    dialog.add_favourite_button(item);
    if (const std::optional<QString> error = personal_items().record_opened(item))
        print_error(QStringLiteral("The recent items could not be saved: %1").arg(*error));
    run_detail_dialog(dialog);
}

std::optional<qint64> record_id_of_row(const QModelIndex &cell)
{
    if (!cell.isValid())
        return std::nullopt;
    const QVariant id = cell.siblingAtColumn(0).data(Qt::UserRole);
    if (!id.isValid() || id.toLongLong() == 0)
        return std::nullopt;
    return id.toLongLong();
}

} // namespace caliora::ui
