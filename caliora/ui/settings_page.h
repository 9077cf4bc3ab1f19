#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// The appearance settings: the dark or light theme and the base font size, both for this
// run only. The main window carries out the changes through the two signals.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(db::Session &session, QWidget *parent = nullptr);

    db::Session &session; // kept like every page's, never used here

    QComboBox *theme_combo = nullptr;
    QSpinBox *font_spin = nullptr;
    QPushButton *apply_font_btn = nullptr;

    void on_theme_changed(const QString &text);
    void apply_theme(const QString &theme);
    void on_apply_font_size();

signals:
    void theme_changed(const QString &theme);
    void font_changed(int size);
};

} // namespace caliora::ui
