#include "ui/medical_abbr_view.h"

#include "ui/table_fill.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace caliora::ui {

MedicalAbbrView::MedicalAbbrView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Medical Terms & Abbreviations"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
    header->addWidget(title);
    header->addStretch();
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search abbreviations or terms..."));
    search_input->setFixedWidth(300);
    connect(search_input, &QLineEdit::textChanged, this, &MedicalAbbrView::on_search_text_changed);
    header->addWidget(search_input);
    layout->addLayout(header);

    table = new QTableWidget;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Abbreviation"), QStringLiteral("Full Term")});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setAlternatingRowColors(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table);

    search_timer = new QTimer(this);
    search_timer->setSingleShot(true);
    connect(search_timer, &QTimer::timeout, this, &MedicalAbbrView::filter_data);

    // Not guarded: a database that fails here stops start-up.
    load_data();
}

void MedicalAbbrView::load_data()
{
    all_data = session.all<db::MedicalAbbreviation>();
    lower_case_all_data();
    update_table(all_data);
}

void MedicalAbbrView::lower_case_all_data()
{
    // Lower-cased once rather than on every filter pass.
    lower_case_data.clear();
    lower_case_data.reserve(all_data.size());
    for (const auto &record : all_data)
        lower_case_data.append({record.abbreviation.toLower(), record.term.toLower()});
}

void MedicalAbbrView::update_table(const QList<db::MedicalAbbreviation> &data)
{
    refill_table(table, int(data.size()), [&](int row) {
        table->setItem(row, 0, new QTableWidgetItem(data[row].abbreviation));
        table->setItem(row, 1, new QTableWidgetItem(data[row].term));
    });
}

void MedicalAbbrView::on_search_text_changed()
{
    // Restarts a running timer, so a burst of typing filters once after its last change.
    search_timer->start(300);
}

void MedicalAbbrView::filter_data()
{
    // Unicode lower-casing (not folding), and a plain substring test: "%" and "_" are
    // ordinary characters here.
    const QString text = search_input->text().toLower().trimmed();
    if (text.isEmpty()) {
        update_table(all_data);
        return;
    }
    if (lower_case_data.size() != all_data.size())
        lower_case_all_data();
    QList<db::MedicalAbbreviation> matches;
    for (qsizetype i = 0; i < all_data.size(); ++i) {
        const auto &[abbreviation, term] = lower_case_data[i];
        if (abbreviation.contains(text) || term.contains(text))
            matches.append(all_data[i]);
    }
    update_table(matches);
}

} // namespace caliora::ui
