#pragma once
// A stand-in main window for window tests: a real QMainWindow with an MDI area (so child
// windows are activated and closed as in the program) and the toolbar buttons, Edit > Registro
// items, File > "&Cerrar", "&Imprimir" and "&Vista Previa", the "&Editar" menu and the status
// panels kept as plain states.
// Registers itself as forms::mainWindow() for its lifetime.
#include "forms/framework/MainWindowPort.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace testsupport {

class FakeMainWindow : public forms::MainWindowPort {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    void setToolButtonEnabled(int index, bool enabled) override;
    void setToolButtonVisible(int index, bool visible) override;
    bool toolButtonEnabled(int index) const override;
    bool toolButtonVisible(int index) const override;
    void setEditItemEnabled(int index, bool enabled) override;
    bool editItemEnabled(int index) const override;
    void setCloseItemVisible(bool visible) override;
    void setPrintItemsVisible(bool visible) override;
    void setEditMenuVisible(bool visible) override;
    void setStatusPanel(int panel, const QString& text) override;
    QString statusPanel(int panel) const override;
    QMdiArea* area() const override { return area_; }
    void childShown(QWidget* child) override;
    // Opens a child window built by the test as the program does (forms::abrirVentana: read,
    // then shown; deleted when its reading failed) and lets its events run. The window, or
    // nullptr when it was deleted.
    QWidget* showChild(QWidget* child);
    QWidget* activeChild() const override;
    // Records where the grid pop-up menu was asked for (a test calls the members it offers).
    void popupSpread(const QPoint& globalPos) override;

    bool closeItemVisible() const { return closeItemVisible_; }
    bool printItemsVisible() const { return printItemsVisible_; }
    bool editMenuVisible() const { return editMenuVisible_; }

    // The main window and its MDI area.
    QMainWindow* window() const { return window_.get(); }
    // Makes a child window active, as a click into it would.
    void activate(QWidget* child);
    // Closes every child window, as the program's end does once its questions about unsaved work
    // were answered (nothing is asked), and lets the deferred deletions run.
    void closeAll();

    // Every child shown in the area (forms::showChild), in order.
    QList<QWidget*> shown;
    // The screen positions of the grid pop-up menus asked for, in order.
    QList<QPoint> spreadPopups;

    // Compact views for table tests: the enabled states of toolbar buttons 1-18 as a string of
    // '1'/'0' (index 1 first) and of Edit > Registro items 0-13.
    QString toolbarEnabled() const;
    QString editItemsEnabled() const;
    // True when toolbar buttons 1-18, "&Cerrar" and "&Editar" are all visible (or all hidden: false).
    bool recordCommandsVisible() const;
    bool recordCommandsHidden() const;

private:
    std::unique_ptr<QMainWindow> window_;
    QMdiArea* area_ = nullptr;
    std::array<bool, 22> toolEnabled_{};
    std::array<bool, 22> toolVisible_{};
    std::array<bool, 14> itemEnabled_{};
    bool closeItemVisible_ = false;
    bool printItemsVisible_ = false;
    bool editMenuVisible_ = false;
    std::array<QString, 5> panels_;
};

}  // namespace testsupport
