/*
 * Keeps the toolbar, Edit item and status panel states that the program sets through
 * MainWindowPort in plain arrays, indexed by the program's own numbers. Out-of-range indexes are
 * ignored on set and read back as false or empty. A real QMainWindow with an MDI area hosts the
 * child windows. The constructor shows and activates the window before registering it as
 * forms::mainWindow(), and the destructor closes the children before unregistering. The string and
 * visibility summaries read those arrays for assertions.
 */
#include "support/FakeMainWindow.h"

#include "forms/framework/WindowEvents.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/System.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace testsupport {

namespace {
// Closing the main window is "Salir": nothing to ask here; the program's end, as the test's exit
// handler records it. The window stays.
class FakeTopWindow : public QMainWindow {
protected:
    // Ignoring the event keeps the window alive, while endProgram(0) still reports the program's
    // end.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        platform::endProgram(0);
    }
};
}  // namespace

FakeMainWindow::FakeMainWindow() : window_(std::make_unique<FakeTopWindow>()) {
    // Buttons and items start enabled; visibility flags stay false from their value-initialised
    // arrays until the program shows them.
    toolEnabled_.fill(true);
    itemEnabled_.fill(true);
    area_ = new QMdiArea(window_.get());
    area_->setObjectName(QStringLiteral("MDIArea"));
    window_->setCentralWidget(area_);
    window_->resize(1000, 700);
    window_->show();
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_.get());
    forms::setMainWindow(this);
}

FakeMainWindow::~FakeMainWindow() {
    closeAll();
    if (forms::mainWindow() == this) forms::setMainWindow(nullptr);
}

void FakeMainWindow::setToolButtonEnabled(int index, bool enabled) {
    // The arrays have 22 entries so that index 21 fits; entry 0 is never used.
    if (index >= 1 && index <= 21) toolEnabled_[index] = enabled;
}
void FakeMainWindow::setToolButtonVisible(int index, bool visible) {
    if (index >= 1 && index <= 21) toolVisible_[index] = visible;
}
bool FakeMainWindow::toolButtonEnabled(int index) const {
    return index >= 1 && index <= 21 && toolEnabled_[index];
}
bool FakeMainWindow::toolButtonVisible(int index) const {
    return index >= 1 && index <= 21 && toolVisible_[index];
}
void FakeMainWindow::setEditItemEnabled(int index, bool enabled) {
    if (index >= 0 && index <= 13) itemEnabled_[index] = enabled;
}
bool FakeMainWindow::editItemEnabled(int index) const { return index >= 0 && index <= 13 && itemEnabled_[index]; }
void FakeMainWindow::setCloseItemVisible(bool visible) { closeItemVisible_ = visible; }
void FakeMainWindow::setPrintItemsVisible(bool visible) { printItemsVisible_ = visible; }
void FakeMainWindow::setEditMenuVisible(bool visible) { editMenuVisible_ = visible; }
void FakeMainWindow::setStatusPanel(int panel, const QString& text) {
    // Panels 1-4 live in a five-entry array, and entry 0 is unused.
    if (panel >= 1 && panel <= 4) panels_[panel] = text;
}
QString FakeMainWindow::statusPanel(int panel) const {
    return panel >= 1 && panel <= 4 ? panels_[panel] : QString();
}

void FakeMainWindow::popupSpread(const QPoint& globalPos) { spreadPopups.append(globalPos); }


void FakeMainWindow::childShown(QWidget* child) { shown.append(child); }

QWidget* FakeMainWindow::showChild(QWidget* child) {
    if (!child) return nullptr;
    QWidget* opened = forms::abrirVentana(child);
    // Lets the show and activation events run before the caller inspects the window.
    QApplication::processEvents();
    return opened;
}

QWidget* FakeMainWindow::activeChild() const {
    QMdiSubWindow* sub = area_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void FakeMainWindow::activate(QWidget* child) {
    // A child shown in the area sits inside a QMdiSubWindow; any other parent, or a null child,
    // does nothing.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child ? child->parentWidget() : nullptr)) {
        area_->setActiveSubWindow(sub);
        QApplication::processEvents();
    }
}

void FakeMainWindow::closeAll() {
    if (!area_) return;
    // The guard lasts for the whole close, so each child closes without asking its unsaved-work
    // questions.
    const forms::ClosingAnswered answered;   // as the program's end, after its questions
    area_->closeAllSubWindows();
    QApplication::processEvents();
    // Deferred deletions are flushed so the closed children are destroyed before this returns.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString FakeMainWindow::toolbarEnabled() const {
    QString s;
    // Only buttons 1-18 appear. For example, all enabled except button 3 gives
    // "110111111111111111".
    for (int i = 1; i <= 18; ++i) s += toolEnabled_[i] ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QString FakeMainWindow::editItemsEnabled() const {
    QString s;
    for (int i = 0; i <= 13; ++i) s += itemEnabled_[i] ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

bool FakeMainWindow::recordCommandsVisible() const {
    for (int i = 1; i <= 18; ++i)
        if (!toolVisible_[i]) return false;
    // Print items and buttons 19-21 are not part of this check.
    return closeItemVisible_ && editMenuVisible_;
}

bool FakeMainWindow::recordCommandsHidden() const {
    for (int i = 1; i <= 18; ++i)
        if (toolVisible_[i]) return false;
    // This is not the negation of recordCommandsVisible: a mixed state makes both return false.
    return !closeItemVisible_ && !editMenuVisible_;
}

}  // namespace testsupport
