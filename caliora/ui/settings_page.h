#pragma once

#include <QWidget>

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// Placeholder until the page is built.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(db::Session &session, QWidget *parent = nullptr);

signals:
    void theme_changed(const QString &theme);
    void font_changed(int size);

private:
    db::Session &session;
};

} // namespace caliora::ui
