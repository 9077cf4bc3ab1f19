#pragma once

// The frame that the abbreviations and German dictionary pages share: a title with the
// search field at its right end, one table of every record of one table, read once while
// the page is built, and an in-memory filter that runs 300 ms after the last change of
// the search text. Each page gives its texts and columns as constant data.

#include "database/records.h"
#include "stores/reference_store.h"
#include "ui/table_model.h"
#include "utils/filter_index.h"

#include <QHeaderView>
#include <QList>
#include <QWidget>

class QLineEdit;
class QTableView;
class QTimer;

namespace caliora::ui {

template<class R> class RecordListPage : public QWidget
{
public:
    struct Column
    {
        const char *header; // also the label of the detail dialog's row, where there is one
        QString R::*field;
        QHeaderView::ResizeMode mode;
    };
    struct Layout
    {
        const char *title;
        const char *placeholder;
        QList<Column> columns; // shown and searched, in this order
        bool key_in_first_cell; // the record's id as Qt::UserRole data of each row's first cell
        Result<QList<R>> (stores::ReferenceStore::*read_all)();
    };

    // The rows shown: records and which of them, in order, so that a filter pass hands
    // the view positions instead of copies of the records.
    using Rows = RowSelection<R>;
    using Model = TableModel<Rows>;

    // Reads every record into all_data and shows them; a failure of the read leaves as
    // db::DatabaseError.
    void load_data();
    void update_table(const QList<R> &data);
    // Starts, or restarts, the search delay, so a burst of typing filters once.
    void on_search_text_changed();
    // Shows, in the order of all_data, the records with the search text in one of the
    // columns; all of them for a text of blanks.
    void filter_data();

    db::Session &session;
    QLineEdit *search_input = nullptr;
    QTableView *table = nullptr;
    QTimer *search_timer = nullptr;
    QList<R> all_data;

protected:
    // Builds the page and runs load_data.
    RecordListPage(db::Session &session, Layout layout, QWidget *parent);

    stores::ReferenceStore store;

    Model *model() const;

private:
    QList<QString R::*> fields() const;
    void show_rows(Rows rows);

    Layout m_layout;
    FilterIndex m_index; // of all_data, by position
};

extern template class RecordListPage<db::MedicalAbbreviation>;
extern template class RecordListPage<db::MedicalGerman>;

} // namespace caliora::ui
