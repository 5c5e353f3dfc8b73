#pragma once
// What record windows, report windows, their controllers and the shared dialogs need of the main
// window: its toolbar buttons by index (1 to 21), the Edit > Registro items by index (0 to 13), the
// File menu's "&Cerrar", "&Imprimir" and "&Vista Previa", the "&Editar" menu, the status-bar panels
// (1 to 4), the MDI area the child windows are shown in (showChild) and the grid pop-up menu. The main window registers itself; tests register
// a fake.
#include <QString>
#include <functional>

class QMdiArea;
class QObject;
class QPoint;
class QWidget;

namespace forms {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual void setToolButtonEnabled(int index, bool enabled) = 0;
    virtual void setToolButtonVisible(int index, bool visible) = 0;
    virtual bool toolButtonEnabled(int index) const = 0;
    virtual bool toolButtonVisible(int index) const = 0;
    // A button is usable when it is both visible and enabled.
    bool toolButtonUsable(int index) const { return toolButtonVisible(index) && toolButtonEnabled(index); }
    virtual void setEditItemEnabled(int index, bool enabled) = 0;   // mnuEdReg(index)
    virtual bool editItemEnabled(int index) const = 0;
    virtual void setCloseItemVisible(bool visible) = 0;             // mnuArCerrar
    virtual void setPrintItemsVisible(bool visible) = 0;            // mnuArImprimir and mnuArcPreview
    virtual void setEditMenuVisible(bool visible) = 0;              // mnuEditar
    virtual void setStatusPanel(int panel, const QString& text) = 0; // StbBarradeStatus panel 1..4
    virtual QString statusPanel(int panel) const = 0;
    // The MDI area the child windows (record windows, reports, the find dialog) are shown in.
    virtual QMdiArea* area() const = 0;
    // Told after a child window was shown in the area (showChild); nothing to do by default.
    virtual void childShown(QWidget* /*child*/) {}
    // The active child window, or nullptr.
    virtual QWidget* activeChild() const = 0;
    // Pops the grid pop-up menu up at a screen position: "&Nuevo" and "&Borrar" call SpreadNuevo
    // and SpreadBorrar by name on the active child window. A main window without it ignores it.
    virtual void popupSpread(const QPoint& /*globalPos*/) {}
};

// The child window whose commands the toolbar and the menus show. Qt announces the newly active
// child before the previous one's deactivation, so the window that takes the commands has the
// previous holder hide its own first, and a late deactivation of a window that no longer holds
// them changes nothing. `hide` hides what `holder` showed.
void takeCommands(QObject* holder, std::function<void()> hide);
// True when `holder` held the commands (it then hides them itself); nobody holds them after.
bool releaseCommands(QObject* holder);

// The registered main window (nullptr until one registers).
MainWindowPort* mainWindow();
void setMainWindow(MainWindowPort* port);

// F12 of the child windows: "Salir", by closing the main window (which asks about unsaved work
// first); with no main window the program ends at once.
void salirDelPrograma();

}  // namespace forms
