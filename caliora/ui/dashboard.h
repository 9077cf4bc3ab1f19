#pragma once

#include <QList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// The first page: five cards with the row counts of five reference tables, taken once
// while the page is built and never refreshed.
class DashboardPage : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPage(db::Session &session, QWidget *parent = nullptr);

    db::Session &session;

    // The cards and their value labels, in the order of the card table.
    QGridLayout *grid = nullptr;
    QList<QFrame *> cards;
    QList<QLabel *> value_labels;

private:
    QFrame *create_card(const QString &title, const QString &value, const QString &icon,
                        const QString &color, const QString &description);
};

} // namespace caliora::ui
