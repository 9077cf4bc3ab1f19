#include "utils/diagnostics.h"

#include <iostream>

namespace caliora {

void print_line(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

void print_error(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

QString error_text(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace caliora
