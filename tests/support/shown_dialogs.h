#pragma once

// What the dialogs seam recorded (message boxes, file dialogs), comparable and printable
// in QCOMPARE, for the tests of pages that report through boxes.

#include "ui/dialogs.h"

#include <QTest>

namespace QTest {
template<> inline char *toString(const caliora::ui::dialogs::ShownBox &box)
{
    return qstrdup(QStringLiteral("box %1 \"%2\": \"%3\"").arg(int(box.kind)).arg(box.title, box.text).toUtf8().constData());
}
template<> inline char *toString(const caliora::ui::dialogs::AskedFileName &asked)
{
    return qstrdup(QStringLiteral("file dialog \"%1\" in \"%2\" for \"%3\"")
                       .arg(asked.caption, asked.directory, asked.filter)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace caliora::ui::dialogs {
inline bool operator==(const ShownBox &a, const ShownBox &b)
{
    return a.kind == b.kind && a.title == b.title && a.text == b.text;
}
inline bool operator==(const AskedFileName &a, const AskedFileName &b)
{
    return a.caption == b.caption && a.directory == b.directory && a.filter == b.filter;
}
} // namespace caliora::ui::dialogs
