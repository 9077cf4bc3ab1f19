#pragma once

// Laboratory normal ranges: one table ordered by category and analyte, narrowed by a
// search over four columns as the user types, and a detail dialog per range.

#include "stores/reference_store.h"
#include "ui/detail_dialog.h"
#include "ui/table_model.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

namespace caliora::ui {

using NormalValuesModel = TableModel<QList<db::MedicalNormalRange>>;

class NormalValuesPage : public QWidget
{
    Q_OBJECT
public:
    // Runs the search once with the empty text; a failure of that first query leaves the
    // constructor as db::DatabaseError.
    explicit NormalValuesPage(db::Session &session, QWidget *parent = nullptr);

    // The search for the current text; a failure is reported on standard error and leaves
    // the table as it was.
    void handle_search();
    void update_table(const QList<db::MedicalNormalRange> &data);
    // `cell` is the cell double-clicked in the table: opens its range as show_record does.
    void show_detail_view(const QModelIndex &cell);
    // Opens the detail dialog of the range with that id; false when there is none (deleted
    // since) or it cannot be read.
    bool show_record(qint64 id);

    db::Session &session;
    QLineEdit *search_input = nullptr;
    QPushButton *search_btn = nullptr;
    QTableView *table = nullptr;

private:
    stores::ReferenceStore store;
};

class NormalValuesDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    explicit NormalValuesDetailDialog(const db::MedicalNormalRange &data);
};

} // namespace caliora::ui
