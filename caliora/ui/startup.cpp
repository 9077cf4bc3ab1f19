#include "ui/startup.h"

#include "database/data_store.h"
#include "database/records.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "utils/diagnostics.h"
#include "utils/resource_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>
#include <stdexcept>

namespace caliora::ui {

namespace {

// Applies the application style sheet. Throws when the file exists but cannot be read.
void apply_style_sheet(QApplication &app)
{
    const QString path = get_resource_path(QStringLiteral("caliora/styles/modern.qss"));
    const QFileInfo info(path);
    if (!info.exists()) {
        print_line(QStringLiteral("Stylesheet not found, using default."));
        return;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read style sheet " + path.toStdString() + ": "
                                 + (info.isDir() ? std::string("is a directory")
                                                 : file.errorString().toStdString()));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("cannot decode style sheet " + path.toStdString());
    app.setStyleSheet(text);
}

} // namespace

int run_application(int &argc, char **argv, const std::function<void(MainWindow &window)> &on_shown)
{
    db::load_data_store();
    Application app(argc, argv);
    apply_style_sheet(app);
    db::init_db();
    const std::unique_ptr<db::Session> session = db::SessionLocal();
    // The pages that read nothing wait until the window is on screen.
    MainWindow window(*session, nullptr, MainWindow::PageStaging::AfterFirstPaint);
    window.show();
    if (on_shown)
        on_shown(window);
    return app.exec();
}

} // namespace caliora::ui
