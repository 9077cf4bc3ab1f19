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

    // `cell` is the cell double-clicked in the table. A failing lookup is reported on
    // standard error and opens nothing.
    void show_detail_view(const QModelIndex &cell);
};

class MedicalGermanDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    explicit MedicalGermanDetailDialog(const db::MedicalGerman &data_obj);
};

} // namespace caliora::ui
