#pragma once
// Saves a picture of a window when SCREENSHOT_DIR is set (a no-op otherwise).
class QWidget;
class QString;
namespace testsupport {
void snap(QWidget* window, const QString& name);
}
