/*
 * Builds and drives the program's main MDI window: menus from the menutree table, a toolbar, a
 * four-panel status bar, a wallpaper, and the commands that menus and toolbar call. Record
 * commands are not handled here: callOnActive forwards a member name to the active child window
 * through forms::callMember. Child windows in turn show, hide and enable toolbar buttons and Edit
 * items through the MainWindowPort setters. The constructor registers the window globally through
 * mainForm and forms::setMainWindow, and installs an application-wide event filter so that menu
 * shortcuts win over fields. Form_Load must run after construction to load the wallpaper,
 * permissions, menu visibility and work date. closeEvent asks every child about unsaved work
 * before closing them all.
 */
#include "shell/MDIPrincipal.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/FileDialog.h"
#include "platform/LockWait.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "shell/Arrange.h"
#include "shell/FrmAcerca.h"
#include "shell/FrmCatEstandariza.h"
#include "shell/MenuTree.h"
#include "shell/Pictures.h"
#include "shell/WindowRegistry.h"
#include "shell/frmContrasena.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>

namespace shell {

namespace {
// Set by the constructor and cleared by the destructor only if it still points to that window.
// mainForm returns it, so it is null before the first window exists and after it is destroyed.
MDIPrincipal* g_main = nullptr;

// Per-user settings key holding the wallpaper's file path. An empty value means no wallpaper.
const QString kWallpaperKey = QStringLiteral("TAPIZ/TAPIZ");

struct ToolDef {
    const char* tip;   // nullptr: separator
};
// Toolbar buttons 1 to 21; each button's text is its tool tip.
const ToolDef kTools[22] = {
    {nullptr},
    {"Nuevo registro"}, {"Modificar registro"}, {"Borrar registro"}, {nullptr},
    {"Aceptar"}, {"Cancelar"}, {nullptr}, {"Buscar"}, {nullptr},
    {"Cerrar"}, {"Ayuda"}, {nullptr},
    {"Primer registro"}, {"Registro anterior"}, {"Registro siguiente"}, {"Último registro"}, {nullptr},
    {"Generar consulta"}, {nullptr}, {"Imprimir"}, {"Vista previa"},
};
}  // namespace

// The MDI area with the wallpaper drawn, centred, on its workspace colour.
class MdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    // A null pixmap means no wallpaper, and paintEvent then adds nothing.
    QPixmap wallpaper;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints the background first, then the picture goes on top, centred. For a
        // viewport of 800 by 600, r.center() is (399, 299), so a picture of 200 by 100 is drawn
        // from (299, 249). A picture larger than the viewport is cut evenly on each side.
        QMdiArea::paintEvent(event);
        if (wallpaper.isNull()) return;
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        p.drawPixmap(r.center() - QPoint(wallpaper.width() / 2, wallpaper.height() / 2), wallpaper);
    }
};

MDIPrincipal* mainForm() { return g_main; }

QString wallpaperSetting() {
    return platform::userSettings()->value(kWallpaperKey, QString()).toString();
}

void setWallpaperSetting(const QString& path) {
    auto s = platform::userSettings();
    s->setValue(kWallpaperKey, path);
    // sync writes the value to storage at once instead of at some later point.
    s->sync();
}

MDIPrincipal::MDIPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIPrincipal"));
    setWindowTitle(QStringLiteral("Servidor Kavro"));
    mdi_ = new MdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(QApplication::palette().brush(QPalette::Dark));
    // A child window larger than the area is reached with the area's scroll bars.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    g_main = this;
    forms::setMainWindow(this);
    // The filter is installed on the application because a key's ShortcutOverride goes first to
    // the focused widget, usually a field inside a child window.
    qApp->installEventFilter(this);
}

bool MDIPrincipal::eventFilter(QObject* watched, QEvent* event) {
    // Only ShortcutOverride events are examined; all others take the base class's path.
    if (event->type() != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* field = qobject_cast<QWidget*>(watched);
    // Widgets in other top-level windows, such as dialogs, keep their keys.
    if (!field || field->window() != this) return false;
    // Ignoring the ShortcutOverride and returning true keeps the focused field from claiming the
    // key, so Qt dispatches it to the matching menu action. Only a visible, enabled item with an
    // exact match counts.
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* item : std::as_const(items_)) {
        if (item->shortcut().isEmpty() || !item->isVisible() || !item->isEnabled()) continue;
        if (item->shortcut().matches(pressed) != QKeySequence::ExactMatch) continue;
        event->ignore();   // not the field's: the menu's shortcut takes the key
        return true;
    }
    return false;
}

MDIPrincipal::~MDIPrincipal() {
    // Each global is cleared only if it still points here, so a main window registered later is
    // not unset.
    if (forms::mainWindow() == this) forms::setMainWindow(nullptr);
    if (g_main == this) g_main = nullptr;
}

void MDIPrincipal::showOpened() {
    // The available screen area is set first, so the window's normal (restored) geometry also
    // fills the screen.
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    showMaximized();
}

// ---------------------------------------------------------------- building

void MDIPrincipal::buildMenus() {
    using menutree::Kind;
    // Edit > Registro: the member each item calls (separators have none).
    static const char* const editMembers[14] = {
        "BotonPrimerRegistro", "BotonRegistroAnterior", "BotonRegistroSiguiente", "BotonUltimoRegistro",
        nullptr, "BotonBuscar", "BotonFiltro", nullptr, "BotonNuevoModificar", "BotonNuevoModificar",
        "BotonBorrar", nullptr, "BotonAceptar", "BotonCancelar"};

    // Each entry's parent is looked up in menus_ as built so far, so the table must list a menu
    // before its items. An entry without a parent becomes a menu-bar menu.
    for (const menutree::Entry& e : menutree::entries()) {
        const QString name = QString::fromUtf8(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        QMenu* parent = e.parent ? menus_.value(QString::fromUtf8(e.parent)) : nullptr;
        QAction* action = nullptr;
        if (e.kind == Kind::Group || e.kind == Kind::Submenu) {
            QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            m->setObjectName(name);
            menus_.insert(name, m);
            action = m->menuAction();
        } else if (e.kind == Kind::Separator || (e.kind == Kind::EditItem && caption == QLatin1String("-"))) {
            action = parent->addSeparator();
        } else {
            action = parent->addAction(caption);
            if (e.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        }
        action->setObjectName(name);
        // Visibility from the table holds until Menus() applies the permissions.
        action->setVisible(e.visibleAtStart);
        // Both tables are keyed by object name; an entry whose name repeats replaces the earlier
        // one.
        items_.insert(name, action);

        switch (e.kind) {
        case Kind::Window: {
            const QString target = QString::fromUtf8(e.target);
            connect(action, &QAction::triggered, this, [target] { openWindow(target); });
            break;
        }
        case Kind::DayCommand:
            connect(action, &QAction::triggered, this, [this, name] {
                // The work-date panel is read again only when runCommand reports success.
                if (runCommand(name)) escribirFechaTrabajo();
            });
            break;
        case Kind::Command: {
            const menutree::Command command = e.command;
            // Calls the member-function pointer on this window inside runGuarded.
            connect(action, &QAction::triggered, this, [this, command] { runGuarded([&] { (this->*command)(); }); });
            break;
        }
        case Kind::EditItem: {
            // The entry's target text holds its index in Edit > Registro, 0 to 13, which is used
            // both for edReg_ and for editMembers. Items 8 and 9 both call BotonNuevoModificar,
            // item 8 with true and item 9 with false, like toolbar buttons 1 and 2.
            const int index = QString::fromLatin1(e.target).toInt();
            edReg_[index] = action;
            if (const char* member = editMembers[index]) {
                if (index == 8 || index == 9) {
                    const bool nuevo = index == 8;
                    connect(action, &QAction::triggered, this, [this, member, nuevo] { callOnActive(member, nuevo); });
                } else {
                    connect(action, &QAction::triggered, this, [this, member] { callOnActive(member); });
                }
            }
            break;
        }
        default:
            break;
        }
    }

    // The window list follows the arrangement items.
    windowMenu_ = menus_.value(QStringLiteral("MnuVentana"));
    // The separator is added after the table's items, so the entries from refreshWindowList come
    // below it. It stays hidden while the list is empty.
    windowListSeparator_ = windowMenu_->addSeparator();
    windowListSeparator_->setVisible(false);
    // The window list is rebuilt each time the menu is about to open, so it always matches the
    // open windows.
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { refreshWindowList(); });

    // The grid pop-up menu, never in the menu bar.
    mnuSpread = new QMenu(QStringLiteral("mnuSpread"), this);
    mnuSpread->setObjectName(QStringLiteral("mnuSpread"));
    const struct {
        const char* name;
        const char* caption;
        const char* member;
        bool visible;
    } spread[] = {{"mnuSprNuevo", "&Nuevo", "SpreadNuevo", true},
                  {"mnuSprMod", "&Modificar", "SpreadModificar", false},
                  {"mnuSprBorrar", "&Borrar", "SpreadBorrar", true}};
    for (const auto& s : spread) {
        QAction* a = mnuSpread->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        a->setVisible(s.visible);
        const char* member = s.member;
        connect(a, &QAction::triggered, this, [this, member] { callOnActive(member); });
        items_.insert(a->objectName(), a);
    }
}

void MDIPrincipal::buildToolbar() {
    TlbHerramientas = addToolBar(QStringLiteral("TlbHerramientas"));
    TlbHerramientas->setObjectName(QStringLiteral("TlbHerramientas"));
    TlbHerramientas->setMovable(false);
    TlbHerramientas->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A null tip makes a separator, which is still stored in tool_. Button numbers therefore stay
    // fixed: 4, 7, 9, 12, 17 and 19 are separators.
    for (int i = 1; i <= 21; ++i) {
        QAction* a = nullptr;
        if (kTools[i].tip) {
            a = TlbHerramientas->addAction(pictures::toolButton(i), QString::fromUtf8(kTools[i].tip));
            a->setToolTip(a->text());
        } else {
            a = TlbHerramientas->addSeparator();
        }
        a->setObjectName(QStringLiteral("TlbHerramientas(%1)").arg(i));
        // The child windows show the buttons they use while they are active.
        a->setVisible(false);
        tool_[i] = a;
    }
    // Connects toolbar button number index to fn. Button 1 calls BotonNuevoModificar with true and
    // button 2 with false; button 18 calls BotonFiltro.
    const auto on = [this](int index, auto fn) { connect(tool_[index], &QAction::triggered, this, fn); };
    on(1, [this] { callOnActive("BotonNuevoModificar", true); });
    on(2, [this] { callOnActive("BotonNuevoModificar", false); });
    on(3, [this] { callOnActive("BotonBorrar"); });
    on(5, [this] { callOnActive("BotonAceptar"); });
    on(6, [this] { callOnActive("BotonCancelar"); });
    on(8, [this] { callOnActive("BotonBuscar"); });
    on(10, [this] { closeActiveChild(); });
    on(13, [this] { callOnActive("BotonPrimerRegistro"); });
    on(14, [this] { callOnActive("BotonRegistroAnterior"); });
    on(15, [this] { callOnActive("BotonRegistroSiguiente"); });
    on(16, [this] { callOnActive("BotonUltimoRegistro"); });
    on(18, [this] { callOnActive("BotonFiltro"); });
    on(20, [this] { callOnActive("BotonImprimir"); });
    on(21, [this] { callOnActive("BotonPreview"); });
}

void MDIPrincipal::buildStatusBar() {
    StbBarradeStatus = statusBar();
    StbBarradeStatus->setObjectName(QStringLiteral("StbBarradeStatus"));
    StbBarradeStatus->setSizeGripEnabled(false);
    // Index 0 is unused, so panel numbers 1 to 4 match setStatusPanel. Panels 1 and 2 take the
    // spare width (stretch 1), while panels 3 and 4 keep their size.
    const char* names[5] = {nullptr, "Panel_Registros", "Panel_Teclas", "Panel_FechaTrabajo", "Panel_FechaSistema"};
    const char* tips[5] = {nullptr, nullptr, nullptr, "Fecha de trabajo", "Fecha del sistema"};
    for (int i = 1; i <= 4; ++i) {
        auto* l = new QLabel(StbBarradeStatus);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(110);
        if (tips[i]) l->setToolTip(QString::fromUtf8(tips[i]));
        StbBarradeStatus->addPermanentWidget(l, i <= 2 ? 1 : 0);
        panel_[i] = l;
    }
    // Panel 4 is a date panel: it shows the system date by itself.
    const auto showDate = [this] { panel_[4]->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))); };
    showDate();
    clock_ = new QTimer(this);
    // The system date is refreshed once a minute, so it can lag up to a minute behind midnight.
    clock_->setInterval(60 * 1000);
    connect(clock_, &QTimer::timeout, this, showDate);
    clock_->start();
}

// ---------------------------------------------------------------- load and Menus

void MDIPrincipal::Form_Load() {
    // The wallpaper: a missing or unreadable picture opens without one; the setting stays.
    const QString path = wallpaperSetting();
    if (!path.isEmpty()) {
        QPixmap pm;
        // A failed load leaves the wallpaper null, and the stored setting is not changed.
        if (pm.load(path)) mdi_->wallpaper = pm;
    }

    // The permission list. If it cannot be read, the employee is granted nothing.
    try {
        data::Carga_Permisos();
    } catch (...) {
        // Any failure clears the permission list, so Menus() then hides every group and item that
        // needs a permission.
        data::loginState().Permisos_Actuales.clear();
    }
    // Menus() must follow Carga_Permisos, since it reads the permissions just loaded.
    Menus();
    escribirFechaTrabajo();
}

void MDIPrincipal::escribirFechaTrabajo() {
    // The work date, "ddmmyyyy" in the parameters, shown day first with slashes.
    QString fecha;
    try {
        centraldb::RecordsetPtr rs;
        if (data::Acceso_Datos().Establece_consulta(
                rs, QStringLiteral("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro='FECHA_TRABAJO'")) &&
            rs && rs->isOpen() && !rs->eof()) {
            const QString v = rs->value(QStringLiteral("Valor_Cad")).toString();
            // The stored value is split into two, two and four characters: "12345678" is shown as
            // "12/34/5678". Any other length, a missing row or a database error leaves the panel
            // empty.
            if (v.size() == 8) fecha = v.left(2) + QLatin1Char('/') + v.mid(2, 2) + QLatin1Char('/') + v.right(4);
        }
    } catch (const centraldb::DbException&) {
    }
    setStatusPanel(3, fecha);
}

void MDIPrincipal::Menus() {
    // A permission that cannot be checked counts as not granted.
    const auto granted = [](const char* permission) {
        try {
            return data::Tiene_Permiso(QString::fromLatin1(permission));
        } catch (...) {
            return false;
        }
    };
    // For a rule with a permission, the group's item is shown or hidden by it. When the permission
    // is missing, the group's items are left as they were. Items without their own permission are
    // shown.
    for (const menutree::GroupRule& rule : menutree::permissionRules()) {
        if (rule.permission) {
            const bool group = granted(rule.permission);
            if (QAction* g = item(QString::fromLatin1(rule.groupItem))) g->setVisible(group);
            if (!group) continue;
        }
        for (const menutree::ItemRule& r : rule.items) {
            QAction* a = item(QString::fromLatin1(r.item));
            if (!a) continue;
            a->setVisible(r.permission ? granted(r.permission) : true);
        }
    }
}

// ---------------------------------------------------------------- MainWindowPort

void MDIPrincipal::setToolButtonEnabled(int index, bool enabled) {
    // An index outside 1 to 21 gives nullptr, so the setters do nothing and the queries return
    // false.
    if (QAction* a = toolButton(index)) a->setEnabled(enabled);
}
void MDIPrincipal::setToolButtonVisible(int index, bool visible) {
    if (QAction* a = toolButton(index)) a->setVisible(visible);
}
bool MDIPrincipal::toolButtonEnabled(int index) const {
    QAction* a = toolButton(index);
    return a && a->isEnabled();
}
bool MDIPrincipal::toolButtonVisible(int index) const {
    QAction* a = toolButton(index);
    return a && a->isVisible();
}
void MDIPrincipal::setEditItemEnabled(int index, bool enabled) {
    if (QAction* a = mnuEdReg(index)) a->setEnabled(enabled);
}
bool MDIPrincipal::editItemEnabled(int index) const {
    QAction* a = mnuEdReg(index);
    return a && a->isEnabled();
}
// These setters look up fixed item names, which must exist in the menu table.
void MDIPrincipal::setCloseItemVisible(bool visible) { items_.value(QStringLiteral("mnuArCerrar"))->setVisible(visible); }
void MDIPrincipal::setPrintItemsVisible(bool visible) {
    items_.value(QStringLiteral("mnuArImprimir"))->setVisible(visible);
    items_.value(QStringLiteral("mnuArcPreview"))->setVisible(visible);
}
void MDIPrincipal::setEditMenuVisible(bool visible) { items_.value(QStringLiteral("mnuEditar"))->setVisible(visible); }

void MDIPrincipal::setStatusPanel(int panel, const QString& text) {
    // Panels outside 1 to 4 are ignored, and statusPanel returns an empty string for them.
    if (panel >= 1 && panel <= 4) panel_[panel]->setText(text);
}
QString MDIPrincipal::statusPanel(int panel) const {
    return panel >= 1 && panel <= 4 ? panel_[panel]->text() : QString();
}

QMdiArea* MDIPrincipal::area() const { return mdi_; }

QWidget* MDIPrincipal::activeChild() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    // The widget inside the current sub-window is what receives the forwarded members. It is null
    // when no child is open.
    return sub ? sub->widget() : nullptr;
}

// ---------------------------------------------------------------- elements

QAction* MDIPrincipal::toolButton(int index) const { return index >= 1 && index <= 21 ? tool_[index] : nullptr; }
// Indices 0 to 13, the same range as the Edit > Registro table.
QAction* MDIPrincipal::mnuEdReg(int index) const { return index >= 0 && index <= 13 ? edReg_[index] : nullptr; }
QAction* MDIPrincipal::item(const QString& name) const { return items_.value(name); }
QMenu* MDIPrincipal::menu(const QString& name) const { return menus_.value(name); }
QPixmap MDIPrincipal::wallpaper() const { return mdi_->wallpaper; }

void MDIPrincipal::popupSpread(const QPoint& globalPos) { mnuSpread->popup(globalPos); }

void MDIPrincipal::refreshWindowList() {
    // The entries are rebuilt each time the menu opens; an old entry may be the one being chosen.
    for (QAction* a : windowListItems_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListItems_.clear();
    const QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* current = mdi_->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* w : list) {
        // A hidden window is listed only if it is minimised. Only listed windows are counted, so
        // the mnemonics run &1, &2 and so on without gaps.
        if (w->isHidden() && !w->isMinimized()) continue;
        ++n;
        QAction* a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setObjectName(QStringLiteral("ventana%1").arg(n));
        a->setCheckable(true);
        a->setChecked(w == current);
        // QPointer makes an entry chosen after its window has closed do nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target) return;
            // A minimised window is restored before it is made active, so it appears at its normal
            // size.
            if (target->isMinimized()) target->showNormal();
            mdi_->setActiveSubWindow(target);
        });
        windowListItems_.append(a);
    }
    windowListSeparator_->setVisible(n > 0);
}

// ---------------------------------------------------------------- commands

void MDIPrincipal::callOnActive(const char* member) {
    QWidget* child = activeChild();
    if (!child) return;
    try {
        // Any exception from the member is swallowed, so a failing child never breaks the main
        // window.
        forms::callMember(child, member);
    } catch (...) {
        // A failure inside the member ends that member; the main window reports nothing.
    }
}

void MDIPrincipal::callOnActive(const char* member, bool argument) {
    QWidget* child = activeChild();
    if (!child) return;
    try {
        forms::callMember(child, member, argument);
    } catch (...) {
    }
}

void MDIPrincipal::imprimir() { callOnActive("BotonImprimir"); }
void MDIPrincipal::vistaPrevia() { callOnActive("BotonPreview"); }

void MDIPrincipal::closeActiveChild() {
    if (QMdiSubWindow* sub = mdi_->currentSubWindow()) sub->close();
}

void MDIPrincipal::arrangeIcons() { shell::arrangeIcons(mdi_); }
void MDIPrincipal::tileHorizontally() { shell::tileHorizontally(mdi_); }
void MDIPrincipal::tileVertically() { shell::tileVertically(mdi_); }
void MDIPrincipal::cascade() { mdi_->cascadeSubWindows(); }

QString MDIPrincipal::askFile(const QString& title, const QString& filter) {
    platform::OpenFileRequest request;
    request.title = title;
    // The last chosen file is passed as the folder, so the dialog opens where the user last picked
    // a file. A cancelled dialog keeps the old value.
    request.folder = lastFile_;
    request.filter = filter;
    const QString path = platform::fileDialogService().getOpenFileName(this, request);
    if (!path.isEmpty()) lastFile_ = path;
    return path;
}

void MDIPrincipal::cambiarTapiz() {
    const QString path = askFile(QStringLiteral("Cambiar tapiz"),
                                 QStringLiteral("*.jpg (*.jpg);;*.gif (*.gif);;*.bmp (*.bmp);;*.* (*)"));
    if (path.isEmpty()) return;   // cancelled: nothing changes
    QPixmap pm;
    if (!pm.load(path)) return;   // not a picture: nothing changes, no message
    mdi_->wallpaper = pm;
    // The setting is written only after the picture has loaded, so an unreadable file never
    // replaces a working wallpaper.
    setWallpaperSetting(path);
    mdi_->viewport()->update();
}

void MDIPrincipal::limpiarTapiz() {
    mdi_->wallpaper = QPixmap();
    setWallpaperSetting(QString());
    mdi_->viewport()->update();
}

void MDIPrincipal::abrirScript() {
    // The permission is checked before the file dialog opens. ejecutarScript checks it again
    // before the window opens.
    if (!scriptsAllowed()) return;
    const QString path = askFile(QStringLiteral("Abrir Script"), QStringLiteral("*.sql (*.sql)"));
    if (path.isEmpty()) return;   // cancelled
    QString script;
    if (!readScriptFile(path, script)) {
        platform::MsgBox(QStringLiteral("Archivo invalido!"), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return;
    }
    ejecutarScript(script);
}

// With an empty script the window opens blank, ready for typing.
void MDIPrincipal::ejecutarScript() { ejecutarScript(QString()); }

void MDIPrincipal::ejecutarScript(const QString& script) {
    if (!scriptsAllowed()) return;
    FrmCatEstandariza window(this);
    window.setScript(script);
    // The window runs modally and is destroyed on return, so every call starts with a fresh
    // window.
    window.exec();
}

void MDIPrincipal::acercaDe() {
    FrmAcerca about(this);
    about.exec();
}

void MDIPrincipal::cambioContrasena() {
    // The dialog is kept between calls and recreated only after it reports that it was unloaded.
    // bCambio is set again before each exec.
    if (!passwordDialog_) passwordDialog_ = std::make_unique<frmContraseña>(this);
    passwordDialog_->bCambio = true;
    passwordDialog_->exec();
    if (passwordDialog_->unloaded()) passwordDialog_.reset();
}

void MDIPrincipal::salir() { close(); }

bool MDIPrincipal::unsavedWorkAnswered() {
    // The windows in the order they were last active, the active one first; each is brought to
    // the front before its question, so that the user sees what is asked about.
    QList<QMdiSubWindow*> order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // ActivationHistoryOrder lists the most recently active window last, so reversing puts the
    // active one first. The QPointer skips a window that was closed while an earlier question was
    // handled.
    std::reverse(order.begin(), order.end());
    for (const QPointer<QMdiSubWindow> sub : order)
        if (sub && !forms::unsavedWorkAnswered(sub->widget())) return false;
    return true;
}

void MDIPrincipal::closeEvent(QCloseEvent* event) {
    // Never while a statement waits (platform/LockWait.h).
    if (platform::insideLockWait()) {
        // Ignoring the event keeps the program open.
        event->ignore();
        return;
    }
    // Work not saved is asked about first; then every child window closes (each runs its own
    // closing); one that refuses keeps the program open.
    if (!unsavedWorkAnswered()) {
        event->ignore();
        return;
    }
    {
        // The guard lasts only while closeAllSubWindows runs, so the children do not ask again
        // about work already answered above.
        const forms::ClosingAnswered answered;   // each window was asked about above
        mdi_->closeAllSubWindows();
    }
    // A child window that is still visible refused to close, so the program stays open.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The application is ended here, once every child window has closed.
    QCoreApplication::quit();
}

}  // namespace shell
