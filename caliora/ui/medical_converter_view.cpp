#include "ui/medical_converter_view.h"

#include "ui/keyboard.h"
#include "utils/diagnostics.h"
#include "utils/number_format.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace caliora::ui {

namespace {

QString unit_code(const QComboBox *box)
{
    return box->currentData().toString();
}

// The box's own style sheet reaches its drop-down list too; there the padding would leave
// strips of the list's frame unpainted, showing as a bright border. The list keeps none.
void keep_drop_down_unpadded(QComboBox *box)
{
    box->view()->parentWidget()->setStyleSheet(QStringLiteral("padding: 0px;"));
}

void fill_unit_box(QComboBox *box, std::span<const QStringView> units)
{
    for (QStringView code : units) {
        // A code without a display name shows itself in the parentheses.
        const QStringView name = find_display_name(code).value_or(code);
        box->addItem(code.toString() + QStringLiteral(" (") + name.toString() + QLatin1Char(')'),
                     code.toString());
    }
}

// A unit drop-down, made whole before it joins the card: its list's look depends on the
// order in which its own style sheet and the card's reach it.
QComboBox *unit_box(std::span<const QStringView> units, const QString &accessible_name, QWidget *card)
{
    auto *box = new QComboBox;
    fill_unit_box(box, units);
    box->setStyleSheet(QStringLiteral("padding: 5px;"));
    keep_drop_down_unpadded(box);
    box->setAccessibleName(accessible_name);
    box->setParent(card);
    return box;
}

} // namespace

MedicalConverterView::MedicalConverterView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Medical Unit Converter"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
    header->addWidget(title);
    header->addStretch();
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search units (e.g., kg, mm, Celsius)..."));
    search_input->setFixedWidth(300);
    search_input->setStyleSheet(QStringLiteral(
        "padding: 5px; border-radius: 4px; background: #3d3d3d; color: white; border: 1px solid #555;"));
    setup_search_field(search_input, QStringLiteral("Search units"));
    header->addWidget(search_input);
    layout->addLayout(header);

    auto *content = new QHBoxLayout;
    category_list = new QListWidget;
    category_list->setObjectName(QStringLiteral("category_list"));
    category_list->setFixedWidth(200);
    category_list->setAccessibleName(QStringLiteral("Unit categories"));
    content->addWidget(category_list);
    converter_stack = new QStackedWidget;
    content->addWidget(converter_stack, 1);
    layout->addLayout(content);

    connect(search_input, &QLineEdit::textChanged, this, &MedicalConverterView::filter_categories);
    connect(category_list, &QListWidget::currentRowChanged, this, &MedicalConverterView::change_category);

    init_categories();

    if (category_list->count() > 0)
        category_list->setCurrentRow(0);
}

void MedicalConverterView::init_categories()
{
    // Items take their size when added; the style sheet's item padding must be known by then.
    category_list->ensurePolished();
    for (const UnitCategory &category : UNIT_CATEGORIES) {
        const QString name = category.name.toString();
        category_list->addItem(name);
        // Made inside the stack, so that the style sheet styles each panel once.
        converter_stack->addWidget(create_converter_page(name, category));
    }
}

QWidget *MedicalConverterView::create_converter_page(const QString &name, const UnitCategory &category)
{
    auto *page = new QWidget(converter_stack);
    auto *page_layout = new QVBoxLayout(page);
    page_layout->setAlignment(Qt::AlignTop);

    auto *card = new QFrame(page);
    page_layout->addWidget(card);
    card->setObjectName(QStringLiteral("converter_card"));
    auto *card_layout = new QVBoxLayout(card);

    auto *title = new QLabel(name + QStringLiteral(" Conversion"), card);
    title->setObjectName(QStringLiteral("converter_title"));
    card_layout->addWidget(title);

    ConverterPanel panel;
    panel.category_name = name;

    auto *form = new QFormLayout;
    form->setSpacing(15);
    card_layout->addLayout(form);
    // Each row's label is made before its field, so it comes first among the card's
    // children, as assistive technology reads them; it is the field's buddy.
    const auto add_row = [&](QLabel *label, QWidget *field) {
        label->setBuddy(field);
        form->addRow(label, field);
    };

    auto *value_label = new QLabel(QStringLiteral("Value:"), card);
    panel.value_input = new QDoubleSpinBox(card);
    panel.value_input->setRange(-999999, 999999);
    panel.value_input->setDecimals(4);
    panel.value_input->setValue(1);
    panel.value_input->setStyleSheet(QStringLiteral("padding: 5px;"));
    panel.value_input->setAccessibleName(name + QStringLiteral(" value to convert"));
    add_row(value_label, panel.value_input);

    auto *from_label = new QLabel(QStringLiteral("From:"), card);
    panel.from_unit = unit_box(category.units, name + QStringLiteral(" unit to convert from"), card);
    add_row(from_label, panel.from_unit);

    auto *to_label = new QLabel(QStringLiteral("To:"), card);
    panel.to_unit = unit_box(category.units, name + QStringLiteral(" unit to convert to"), card);
    add_row(to_label, panel.to_unit);

    panel.convert_button = new QPushButton(QStringLiteral("Convert"), card);
    panel.convert_button->setObjectName(QStringLiteral("primary"));
    panel.convert_button->setCursor(Qt::PointingHandCursor);
    card_layout->addWidget(panel.convert_button);

    panel.factor_label = new QLabel(card);
    panel.factor_label->setObjectName(QStringLiteral("factor_label"));
    panel.factor_label->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(panel.factor_label);

    panel.result_label = new QLabel(QStringLiteral("Result: -"), card);
    panel.result_label->setObjectName(QStringLiteral("result_label"));
    panel.result_label->setAlignment(Qt::AlignCenter);
    // A result can be selected and copied, with the mouse or from the keyboard.
    panel.result_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    panel.result_label->setFocusPolicy(Qt::StrongFocus); // the flags alone let only a click focus it
    card_layout->addWidget(panel.result_label);

    // Return in the value box or a unit box converts, as the button does.
    press_on_return(card, panel.convert_button);

    page_layout->addStretch();

    // The target is chosen before the boxes are connected, so building the panel computes
    // the factor line exactly once, below.
    if (panel.to_unit->count() > 1)
        panel.to_unit->setCurrentIndex(1);

    const auto update_factor = [this, name, from = panel.from_unit, to = panel.to_unit,
                                label = panel.factor_label] { calc_factor(name, from, to, label); };
    connect(panel.from_unit, &QComboBox::currentIndexChanged, this, update_factor);
    connect(panel.to_unit, &QComboBox::currentIndexChanged, this, update_factor);
    connect(panel.convert_button, &QPushButton::clicked, this,
            [this, name, value = panel.value_input, from = panel.from_unit, to = panel.to_unit,
             label = panel.result_label] { perform_conversion(name, value, from, to, label); });
    update_factor();

    m_panels.push_back(panel);
    return page;
}

void MedicalConverterView::filter_categories(const QString &text)
{
    const QString needle = text.toLower().trimmed();
    if (needle.isEmpty()) {
        for (int row = 0; row < category_list->count(); ++row)
            category_list->item(row)->setHidden(false);
        return;
    }

    int first_match = -1;
    for (int row = 0; row < category_list->count(); ++row) {
        QListWidgetItem *item = category_list->item(row);
        // The item's text is the only link back to the table.
        const UnitCategory *category = find_category(item->text());
        bool matches = item->text().toLower().contains(needle);
        if (category && !matches) {
            for (QStringView code : category->units) {
                if (code.toString().toLower().contains(needle)) {
                    matches = true;
                    break;
                }
            }
        }
        item->setHidden(!matches);
        if (matches && first_match < 0)
            first_match = row;
    }
    if (first_match >= 0)
        category_list->setCurrentRow(first_match);
}

bool MedicalConverterView::show_category(const QString &name)
{
    const QList<QListWidgetItem *> found = category_list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    if (found.first()->isHidden())
        search_input->clear();
    const int row = category_list->row(found.first());
    category_list->setCurrentRow(row);
    category_list->scrollToItem(found.first());
    panel(row).value_input->setFocus(Qt::OtherFocusReason);
    return true;
}

void MedicalConverterView::change_category(int row)
{
    converter_stack->setCurrentIndex(row);
}

void MedicalConverterView::calc_factor(const QString &category_name, QComboBox *from_unit,
                                       QComboBox *to_unit, QLabel *factor_label)
{
    const QString from = unit_code(from_unit);
    const QString to = unit_code(to_unit);
    const UnitCategory *category = find_category(category_name);

    if (!category || !category->factors) {
        factor_label->setText(category_name == u"Temperature"
                                  ? QStringLiteral("Formula-based conversion")
                                  : QStringLiteral("-"));
        return;
    }

    const std::optional<double> from_factor = find_factor(*category->factors, from);
    const std::optional<double> to_factor = find_factor(*category->factors, to);
    if (!from_factor || !to_factor) {
        factor_label->clear();
        return;
    }
    const double rate = *from_factor / *to_factor;
    factor_label->setText(QStringLiteral("1 ") + from + QStringLiteral(" \u2248 ")
                          + format_unit_rate(rate) + QLatin1Char(' ') + to);
}

void MedicalConverterView::perform_conversion(const QString &category_name,
                                              QDoubleSpinBox *value_input, QComboBox *from_unit,
                                              QComboBox *to_unit, QLabel *result_label)
{
    const double value = value_input->value();
    const QString from = unit_code(from_unit);
    const QString to = unit_code(to_unit);
    try {
        const UnitCategory *category = find_category(category_name);
        if (!category)
            throw std::invalid_argument("unknown unit category \"" + category_name.toStdString()
                                        + '"');
        const double result = category->func(value, from, to);
        result_label->setText(QStringLiteral("Result: ") + format_fixed(result, 4) + QLatin1Char(' ') + to);
    } catch (const std::exception &error) {
        result_label->setText(QStringLiteral("Error in conversion"));
        print_line(QStringLiteral("Conversion error: ") + error_text(error));
    }
}

} // namespace caliora::ui
