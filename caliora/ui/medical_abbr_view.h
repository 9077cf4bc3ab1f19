#pragma once

// Medical abbreviations: every record read once at construction, filtered in memory by
// abbreviation and term 300 ms after the last change of the search text. The table opens
// nothing; an abbreviation found by the quick search or kept as a favourite opens in a
// detail dialog of its own, where it can be starred.

#include "ui/detail_dialog.h"
#include "ui/record_list_page.h"

namespace caliora::ui {

class MedicalAbbrView : public RecordListPage<db::MedicalAbbreviation>
{
    Q_OBJECT
public:
    // Reads the records; a failure of that read leaves the constructor as db::DatabaseError.
    explicit MedicalAbbrView(db::Session &session, QWidget *parent = nullptr);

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
