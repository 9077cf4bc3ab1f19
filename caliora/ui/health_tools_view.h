#pragma once

#include <QWidget>

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// Placeholder until the page is built.
class HealthToolsPage : public QWidget
{
    Q_OBJECT
public:
    explicit HealthToolsPage(db::Session &session, QWidget *parent = nullptr);

private:
    db::Session &session;
};

} // namespace caliora::ui
