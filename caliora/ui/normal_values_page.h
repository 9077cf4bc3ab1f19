#pragma once

// Laboratory normal ranges: one table ordered by category and analyte, narrowed by a
// search over four columns as the user types, and a detail dialog per range.

#include "ui/detail_dialog.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace caliora::db {
class Session;
struct MedicalNormalRange;
}

namespace caliora::ui {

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
    void show_detail_view(QTableWidgetItem *item);

    db::Session &session;
    QLineEdit *search_input = nullptr;
    QPushButton *search_btn = nullptr;
    QTableWidget *table = nullptr;

private:
    void run_search();
    static QList<db::MedicalNormalRange> records_of(const QList<QVariantList> &rows);
};

class NormalValuesDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    explicit NormalValuesDetailDialog(const db::MedicalNormalRange &data);
};

} // namespace caliora::ui
