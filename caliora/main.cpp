// Start-up: data store, application, style sheet, tables, the one session, the window.

#include "database.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "utils/diagnostics.h"
#include "utils/resource_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>

namespace {

// Applies the application style sheet. Throws when the file exists but cannot be read.
void apply_style_sheet(QApplication &app)
{
    const QString path = caliora::get_resource_path(QStringLiteral("caliora/styles/modern.qss"));
    const QFileInfo info(path);
    if (!info.exists()) {
        caliora::print_line(QStringLiteral("Stylesheet not found, using default."));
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

int run(int &argc, char **argv)
{
    caliora::db::load_data_store();
    caliora::Application app(argc, argv);
    apply_style_sheet(app);
    caliora::db::init_db();
    const std::unique_ptr<caliora::db::Session> session = caliora::db::SessionLocal();
    caliora::ui::MainWindow window(*session);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::exception &error) {
        caliora::print_error(caliora::error_text(error));
        status = 1;
    }
    caliora::db::engine.reset();
    return status;
}
