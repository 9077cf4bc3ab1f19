#include "ui/dashboard.h"

#include "stores/reference_store.h"
#include "ui/one_line_label.h"
#include "utils/diagnostics.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <array>

namespace caliora::ui {

namespace {

struct CardSpec
{
    int row;
    int column;
    const char *title;
    const db::Table &(*table)();
    const char16_t *icon;
    const char *color;
    const char *description;
};

// Counted and placed in this order; grid cell (1, 2) stays empty.
const std::array<CardSpec, 5> card_table{{
    {0, 0, "Medical Abbreviations", &db::MedicalAbbreviation::table, u"\U0001F4DA", "#00a8ff",
     "Searchable terms"},
    {0, 1, "ICD-10 Codes", &db::ICD10Code::table, u"\U0001F522", "#9c27b0",
     "International classification"},
    {0, 2, "Diseases", &db::Disease::table, u"\U0001F9A0", "#e91e63", "Pathology database"},
    {1, 0, "Drugs", &db::Drug::table, u"\U0001F48A", "#00b894", "Pharmaceuticals"},
    {1, 1, "Normal Values", &db::MedicalNormalRange::table, u"\U0001F4CA", "#ff7675",
     "Lab reference ranges"},
}};

// One value per card: the row counts, or "-" for every card as soon as one count fails
// (the counts after the failing one are not attempted).
QStringList fetch_counts(db::Session &session)
{
    stores::ReferenceStore store(session);
    QStringList values;
    for (const CardSpec &card : card_table) {
        const Result<qint64> count = store.count(card.table());
        if (!count.ok()) {
            print_line(QStringLiteral("Error fetching stats: ") + count.error());
            return QStringList(qsizetype(card_table.size()), QStringLiteral("-"));
        }
        values << QString::number(*count);
    }
    return values;
}

} // namespace

DashboardPage::DashboardPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
    // Lets the application style sheet give the page a background of its own.
    setAttribute(Qt::WA_StyledBackground, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(20);

    auto *header = new QHBoxLayout();
    auto *headings = new QVBoxLayout();
    auto *title = new QLabel(QStringLiteral("Dashboard Overview"), this);
    title->setStyleSheet(QStringLiteral(
        "font-size: 28px; font-weight: bold; color: #ffffff; font-family: 'Segoe UI', sans-serif;"));
    auto *subtitle = new QLabel(QStringLiteral("Real-time medical data statistics"), this);
    subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: #b0b0b0; margin-top: 5px;"));
    headings->addWidget(title);
    headings->addWidget(subtitle);
    header->addLayout(headings);
    header->addStretch();
    layout->addLayout(header);

    grid = new QGridLayout();
    grid->setSpacing(25);
    // Equal columns, so that a long title does not widen its card past the others.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    const QStringList values = fetch_counts(session);
    for (std::size_t i = 0; i < card_table.size(); ++i) {
        const CardSpec &entry = card_table[i];
        QFrame *card = create_card(QString::fromUtf8(entry.title), values[int(i)],
                                   QString::fromUtf16(entry.icon), QString::fromUtf8(entry.color),
                                   QString::fromUtf8(entry.description));
        grid->addWidget(card, entry.row, entry.column);
        cards << card;
    }

    layout->addLayout(grid);
    layout->addStretch();
}

QFrame *DashboardPage::create_card(const QString &title, const QString &value, const QString &icon,
                                   const QString &color, const QString &description)
{
    auto *card = new QFrame(this);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QFrame { background-color: #1e1e1e; border-radius: 15px; "
                                       "border: 1px solid #333; } "
                                       "QFrame:hover { background-color: #252525; "
                                       "border: 1px solid %1; }")
                            .arg(color));

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *top = new QHBoxLayout();
    // A colour emoji: laid out once for its size rather than three times.
    auto *icon_label = new OneLineLabel(icon, card);
    icon_label->setStyleSheet(
        QStringLiteral("font-size: 24px; color: %1; background: transparent; border: none;").arg(color));
    auto *title_label = new QLabel(title, card);
    title_label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #e0e0e0; "
                                              "background: transparent; border: none;"));
    top->addWidget(icon_label);
    top->addSpacing(10);
    top->addWidget(title_label);
    top->addStretch();
    layout->addLayout(top);

    auto *value_label = new QLabel(value, card);
    value_label->setStyleSheet(QStringLiteral("font-size: 36px; font-weight: bold; color: #ffffff; "
                                              "margin-top: 10px; background: transparent; border: none;"));
    layout->addWidget(value_label);
    value_labels << value_label;

    auto *description_label = new QLabel(description, card);
    description_label->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1; margin-top: 5px; background: transparent; border: none;")
            .arg(color));
    layout->addWidget(description_label);

    layout->addSpacing(10);

    auto *bar = new QFrame(card);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 2px;").arg(color));
    layout->addWidget(bar);

    return card;
}

} // namespace caliora::ui
