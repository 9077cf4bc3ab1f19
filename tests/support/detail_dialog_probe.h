#pragma once

// Reads the detail dialog that a page opens: the page's call to run_detail_dialog() is
// answered by a runner that records what the dialog shows and closes it with its Close
// button, so the page code runs unchanged and no modal event loop is entered.

#include "ui/detail_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

namespace caliora::test {

struct DetailSnapshot
{
    QString title;
    QSize size;
    QString header;
    QString header_style;
    QStringList rows; // "<key label>|<value label>" per form row, in order
    bool top_level = false;
    int result = -1; // after Close
    int opened = 0;  // dialogs run during the call
};

// The form rows as "<key label>|<value label>", in order.
inline QStringList detail_rows(const ui::DetailDialog &dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.form_layout->rowCount(); ++i) {
        auto *key = qobject_cast<QLabel *>(dialog.form_layout->itemAt(i, QFormLayout::LabelRole)->widget());
        auto *value = qobject_cast<QLabel *>(dialog.form_layout->itemAt(i, QFormLayout::FieldRole)->widget());
        rows.append((key ? key->text() : QStringLiteral("<none>")) + QLatin1Char('|')
                    + (value ? value->text() : QStringLiteral("<none>")));
    }
    return rows;
}

// Runs `open`; returns what the last detail dialog it ran showed, or nothing when it ran
// none.
inline std::optional<DetailSnapshot> capture_detail_dialog(const std::function<void()> &open)
{
    std::optional<DetailSnapshot> snapshot;
    int opened = 0;
    ui::set_detail_dialog_runner([&](ui::DetailDialog &dialog) {
        ++opened;
        DetailSnapshot s;
        s.title = dialog.windowTitle();
        s.size = dialog.size();
        s.header = dialog.header_label->text();
        s.header_style = dialog.header_label->styleSheet();
        s.rows = detail_rows(dialog);
        s.top_level = dialog.parentWidget() == nullptr;
        dialog.button_box->button(QDialogButtonBox::Close)->click();
        s.result = dialog.result();
        snapshot = s;
    });
    struct Restore
    {
        ~Restore() { ui::set_detail_dialog_runner({}); }
    } restore;
    open();
    if (snapshot)
        snapshot->opened = opened;
    return snapshot;
}

} // namespace caliora::test
