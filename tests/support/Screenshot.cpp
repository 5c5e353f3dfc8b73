/*
 * Writes a PNG of the window, named after `name`, into SCREENSHOT_DIR, creating that folder;
 * without the variable or a window it does nothing.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {
void snap(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty() || !window) return;
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
}  // namespace testsupport
