#pragma once

// Medical abbreviations: every record read once at construction, filtered in memory by
// abbreviation and term 300 ms after the last change of the search text, and a detail
// dialog per abbreviation, where it can be starred.

#include "ui/detail_dialog.h"
#include "ui/record_list_page.h"

class QModelIndex;

namespace caliora::ui {

class MedicalAbbrView : public RecordListPage<db::MedicalAbbreviation>
{
    Q_OBJECT
public:
    // Reads the records; a failure of that read leaves the constructor as db::DatabaseError.
    explicit MedicalAbbrView(db::Session &session, QWidget *parent = nullptr);

    // `cell` is the cell double-clicked in the table: opens its abbreviation as show_record
    // does.
    void show_detail_view(const QModelIndex &cell);
    // Opens the detail dialog of the abbreviation with that id; false when there is none
    // (deleted since) or it cannot be read (reported on standard error).
    bool show_record(qint64 id);
};

class MedicalAbbrDetailDialog : public DetailDialog
{
    Q_OBJECT
public:
    explicit MedicalAbbrDetailDialog(const db::MedicalAbbreviation &record);
};

} // namespace caliora::ui
