#pragma once

#include <QWidget>

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// Placeholder until the page is built.
class MedicalAbbrView : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalAbbrView(db::Session &session, QWidget *parent = nullptr);

private:
    db::Session &session;
};

} // namespace caliora::ui
