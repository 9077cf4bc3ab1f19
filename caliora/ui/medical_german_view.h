#pragma once

// A German-English medical dictionary: every record read once at construction, filtered
// in memory over its four text columns 300 ms after the last change of the search text,
// and a detail dialog per term. Values are shown as stored.

#include "ui/detail_dialog.h"
#include "ui/record_list_page.h"

class QModelIndex;

namespace caliora::ui {

class MedicalGermanView : public RecordListPage<db::MedicalGerman>
{
    Q_OBJECT
public:
    // Reads the records; a failure of that read leaves the constructor as db::DatabaseError.
    explicit MedicalGermanView(db::Session &session, QWidget *parent = nullptr);

    // `cell` is the cell double-clicked in the table: opens its term as show_record does.
    void show_detail_view(const QModelIndex &cell);
    // Opens the detail dialog of the term with that id; false when there is none (deleted
    // since) or it cannot be read (reported on standard error).
    bool show_record(qint64 id);
};

class MedicalGermanDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    explicit MedicalGermanDetailDialog(const db::MedicalGerman &data_obj);
};

} // namespace caliora::ui
