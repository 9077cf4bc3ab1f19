#pragma once

#include "utils/unit_converter_logic.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// The "Unit Converter" page: a filterable list of the unit categories and, beside it, one
// converter panel per category. Everything comes from the unit tables; the page makes no
// database access and keeps all its state in its widgets.
class MedicalConverterView : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalConverterView(db::Session &session, QWidget *parent = nullptr);

    // The widgets of one category panel. Only pointers: the values live in the widgets.
    struct ConverterPanel
    {
        QString category_name;
        QDoubleSpinBox *value_input = nullptr;
        QComboBox *from_unit = nullptr;
        QComboBox *to_unit = nullptr;
        QPushButton *convert_button = nullptr;
        QLabel *factor_label = nullptr;
        QLabel *result_label = nullptr;
    };

    db::Session &session;
    QLineEdit *search_input = nullptr;
    QListWidget *category_list = nullptr;
    QStackedWidget *converter_stack = nullptr;

    void init_categories();
    QWidget *create_converter_page(const QString &name, const UnitCategory &category);

    void filter_categories(const QString &text);
    // Selects the category of that name (as the list shows it) and puts the focus in its
    // value field; a search that hides it is cleared first. False for an unknown name.
    bool show_category(const QString &name);
    void change_category(int row);
    void calc_factor(const QString &category_name, QComboBox *from_unit, QComboBox *to_unit,
                     QLabel *factor_label);
    void perform_conversion(const QString &category_name, QDoubleSpinBox *value_input,
                            QComboBox *from_unit, QComboBox *to_unit, QLabel *result_label);

    // The panel at `index` of converter_stack, in table order.
    const ConverterPanel &panel(int index) const { return m_panels.at(std::size_t(index)); }
    int panel_count() const { return int(m_panels.size()); }

private:
    std::vector<ConverterPanel> m_panels;
};

} // namespace caliora::ui
