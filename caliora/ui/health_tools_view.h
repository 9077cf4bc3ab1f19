#pragma once

// One search over five kinds of reference record, five result tabs, and a detail dialog
// per record, all driven by the tab configuration table in the .cpp.

#include "stores/reference_store.h"
#include "ui/detail_dialog.h"
#include "ui/table_model.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;

namespace caliora::ui {

// (label, field name) pairs, in display order.
using FieldConfig = QList<QPair<QString, QString>>;

// The model of each of the five tables: a search's rows, list literals formatted as the
// cells are shown.
using HealthToolsModel = TableModel<stores::ReferenceRows>;

class HealthToolsPage : public QWidget
{
    Q_OBJECT
public:
    explicit HealthToolsPage(db::Session &session, QWidget *parent = nullptr);

    // Runs the five searches for the current text; a failure is reported on standard
    // error and leaves the tables not yet refilled as they were.
    void handle_search();
    // Refills `table` with one row per search row: its values list-formatted, its key on
    // the first cell. A formatter error leaves the table with the rows and cells before the
    // failing cell, that row without its key, and goes on to the caller.
    void update_table(QTableView *table, const stores::ReferenceRows &data);
    void clear_tables();
    // `cell` is the cell double-clicked in one of the five tables: opens its record as
    // show_record does.
    void show_detail_view(const QModelIndex &cell);
    // Opens the detail dialog of the record with that id in `domain`'s table; false when
    // there is none (deleted since) or it cannot be read.
    bool show_record(stores::HealthDomain domain, qint64 id);

    db::Session &session;
    QLineEdit *search_input = nullptr;
    QPushButton *search_btn = nullptr;
    QTabWidget *tabs = nullptr;
    QTableView *disease_table = nullptr;
    QTableView *icd_table = nullptr;
    QTableView *drug_table = nullptr;
    QTableView *antidote_table = nullptr;
    QTableView *normal_values_table = nullptr;

private:
    void init_disease_tab();
    void init_icd10_tab();
    void init_drug_tab();
    void init_antidote_tab();
    void init_normal_values_tab();
    void init_tab(int index);

    stores::ReferenceStore store;
};

// Lists the record's fields of `field_config`, list literals as bulleted blocks; the
// first configured field, unformatted, is the header. Throws what the list formatter
// throws for a literal that cannot be built.
class GenericDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    GenericDetailDialog(const QString &title, const QVariantMap &data_obj, const FieldConfig &field_config);
};

} // namespace caliora::ui
