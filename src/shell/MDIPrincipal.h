#pragma once
// The main window: an MDI window that holds every other window of the program. Its menu tree
// (shown by the employee's permissions), its toolbar, Edit > Registro items, File print/preview/
// close and grid pop-up menu hand each command to the active child window by calling one of its
// members by name; a member the child lacks is ignored. It also keeps the status panels, the
// child-window arrangements and the per-user wallpaper.
#include "forms/framework/MainWindowPort.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

namespace shell {

class MdiArea;
class frmContraseña;

class MDIPrincipal : public QMainWindow, public forms::MainWindowPort {
    Q_OBJECT
public:
    explicit MDIPrincipal(QWidget* parent = nullptr);
    ~MDIPrincipal() override;

    // Load: wallpaper, the employee's permissions, Menus, the work date in panel 3.
    void Form_Load();
    // Shows or hides the menu groups and items by the permission list.
    void Menus();
    // Shows the window maximised; where nothing maximises it (a display without a window
    // manager), at the screen's available size all the same.
    void showOpened();

    // forms::MainWindowPort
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
    QMdiArea* area() const override;
    QWidget* activeChild() const override;
    // Closes the main window: the program ends unless a question about unsaved work is answered
    // with Cancelar or its save fails.
    void salir();

    // Elements the child windows and the tests reach.
    QToolBar* TlbHerramientas = nullptr;
    QStatusBar* StbBarradeStatus = nullptr;
    QMenu* mnuSpread = nullptr;
    QAction* toolButton(int index) const;        // 1 to 21 (separators included)
    QAction* mnuEdReg(int index) const;          // 0 to 13 (separators included)
    // A menu item or menu group by its name ("mnuOpCategorias", "mnuOperacion"); nullptr if none.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Pops the grid pop-up menu up at a screen position (the child's grid calls it).
    void popupSpread(const QPoint& globalPos) override;

    // Commands of the menus (each item of kind Command names its member in src/shell/MenuTree.cpp).
    void imprimir();      // the active child's BotonImprimir
    void vistaPrevia();   // the active child's BotonPreview
    void closeActiveChild();
    void arrangeIcons();
    void tileHorizontally();
    void tileVertically();
    void cascade();
    void cambiarTapiz();
    void limpiarTapiz();
    void abrirScript();
    void ejecutarScript();   // an empty script
    void ejecutarScript(const QString& script);
    void acercaDe();
    void cambioContrasena();

    // The wallpaper now shown (null when none) and the picture file it came from.
    QPixmap wallpaper() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A menu item's shortcut wins over a field's own use of the key: Ctrl+X "Cerrar" closes the
    // window from every field, and never cuts the field's text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Panel 3: the work date, read from the parameters (at load, and after a process of the end
    // of day, which may have moved it).
    void escribirFechaTrabajo();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void refreshWindowList();
    void callOnActive(const char* member);
    void callOnActive(const char* member, bool argument);
    QString askFile(const QString& title, const QString& filter);
    // Asks "¿Desea guardar los cambios?" for each child window holding unsaved work; false
    // when the program must stay (Cancelar, or a save that did not succeed).
    bool unsavedWorkAnswered();

    MdiArea* mdi_ = nullptr;
    QAction* tool_[22] = {};
    QAction* edReg_[14] = {};
    QLabel* panel_[5] = {};
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QMenu* windowMenu_ = nullptr;
    QAction* windowListSeparator_ = nullptr;
    QList<QAction*> windowListItems_;
    QTimer* clock_ = nullptr;
    QString lastFile_;   // the file dialog keeps the last chosen file between uses
    std::unique_ptr<frmContraseña> passwordDialog_;
};

// The program's main window, or nullptr before the login opened it.
MDIPrincipal* mainForm();

// The user setting that holds the wallpaper's picture file (application "KAVRO", section
// "TAPIZ", key "TAPIZ").
QString wallpaperSetting();
void setWallpaperSetting(const QString& path);

}  // namespace shell
