/*
 * Keeps every record in memory and lets the table show a selection of row positions over them. The
 * constructor builds the widgets from the layout and then loads; load_data fills all_data and the
 * index over it. From there update_table selects every position and filter_data those the index
 * finds, and both end in show_rows, which hands the model its new rows. Positions mean something
 * only against the list they were made from, so all_data and the index have to change together.
 */
#include "ui/record_list_page.h"

#include "ui/page_header.h"
#include "ui/row_number_header.h"
#include "ui/text_size_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>

namespace caliora::ui {

template<class R>
RecordListPage<R>::RecordListPage(db::Session &session, Layout layout, QWidget *parent)
    : QWidget(parent)
    , session(session)
    , store(session)
    , m_layout(std::move(layout))
{
    auto *page_layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    header->addWidget(page_title(QString::fromUtf8(m_layout.title)));
    header->addStretch();
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QString::fromUtf8(m_layout.placeholder));
    search_input->setFixedWidth(300);
    connect(search_input, &QLineEdit::textChanged, this, &RecordListPage::on_search_text_changed);
    header->addWidget(search_input);
    page_layout->addLayout(header);

    table = new QTableView;
    new RowNumberHeader(table);
    QList<typename Model::Column> columns;
    for (const Column &column : m_layout.columns) {
        // The member pointer is captured by value, so the getter does not depend on the loop's
        // column.
        columns.append({QString::fromUtf8(column.header), [field = column.field](const Rows &rows, qsizetype row) {
                            return QVariant(rows[row].*field);
                        }});
    }
    typename Model::Key key;
    // A record without an id gives 0 as its key.
    if (m_layout.key_in_first_cell)
        key = [](const Rows &rows, qsizetype row) { return QVariant::fromValue(rows[row].id.value_or(0)); };
    table->setModel(new Model(std::move(columns), std::move(key), table));
    // The columns sized to their contents are measured again after every filter pass.
    new TextSizeDelegate(table);
    // Has to follow setModel: the header has no sections to set a mode on until the model supplies
    // the columns.
    for (int i = 0; i < int(m_layout.columns.size()); ++i)
        table->horizontalHeader()->setSectionResizeMode(i, m_layout.columns[i].mode);
    table->setAlternatingRowColors(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    page_layout->addWidget(table);

    search_timer = new QTimer(this);
    search_timer->setSingleShot(true);
    connect(search_timer, &QTimer::timeout, this, &RecordListPage::filter_data);

    // Not guarded: a database that fails here stops start-up.
    load_data();
}

template<class R> QList<QString R::*> RecordListPage<R>::fields() const
{
    QList<QString R::*> list;
    for (const Column &column : m_layout.columns)
        list << column.field;
    return list;
}

template<class R> void RecordListPage<R>::load_data()
{
    // A failed read throws before the assignment, so all_data and the index keep what they held.
    all_data = stores::value_or_throw((store.*m_layout.read_all)());
    // Lower-cased once rather than on every filter pass.
    m_index = FilterIndex::of(all_data, fields());
    update_table(all_data);
}

template<class R> typename RecordListPage<R>::Model *RecordListPage<R>::model() const
{
    // The cast holds because the constructor gives the table a Model; setting another kind of
    // model on it would break this.
    return static_cast<Model *>(table->model());
}

template<class R> void RecordListPage<R>::update_table(const QList<R> &data)
{
    Rows rows{data, {}};
    rows.shown.resize(data.size());
    // Three records give the positions 0, 1, 2: all of them, in their own order.
    std::iota(rows.shown.begin(), rows.shown.end(), qsizetype(0));
    show_rows(std::move(rows));
}

template<class R> void RecordListPage<R>::show_rows(Rows rows)
{
    model()->set_rows(std::move(rows));
}

template<class R> void RecordListPage<R>::on_search_text_changed()
{
    // Starting a running timer begins its wait anew: changes at 0, 100 and 200 ms lead to one pass
    // at about 500 ms.
    search_timer->start(300);
}

template<class R> void RecordListPage<R>::filter_data()
{
    const QString needle = FilterIndex::needle_of(search_input->text());
    if (needle.isEmpty()) {
        update_table(all_data);
        return;
    }
    // all_data may have been replaced since the index was made.
    if (m_index.size() != all_data.size())
        m_index = FilterIndex::of(all_data, fields());
    show_rows(Rows{all_data, m_index.matching_rows(needle)});
}

// The member bodies are visible only here, so a page for another record type needs its own
// instantiation, or it fails to link.
template class RecordListPage<db::MedicalAbbreviation>;
template class RecordListPage<db::MedicalGerman>;

} // namespace caliora::ui
