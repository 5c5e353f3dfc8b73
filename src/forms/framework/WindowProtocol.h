#pragma once
// Calling the record-window, report-window and grid pop-up protocols by name on a child window.
// Members are Q_INVOKABLE on the window; a member the window lacks is ignored.
#include <QString>

class QObject;
class QWidget;

namespace centraldb { class Recordset; }

namespace forms {

// Calls `member()` on the window; false when the window lacks it.
bool callMember(QObject* window, const char* member);
// Calls `member(bool)` (BotonNuevoModificar); false when the window lacks it.
bool callMember(QObject* window, const char* member, bool argument);

// A child window that may hold work not saved yet (a record being added or modified, with what
// is being typed in a box or a cell). Before the program ends the main window asks about it.
class UnsavedWork {
public:
    virtual ~UnsavedWork() = default;
    // True while the window holds work that is not saved.
    virtual bool hasUnsavedWork() const = 0;
    // Saves that work as F5 would (a value still being typed in a cell included); true when it
    // was saved, false when the save was refused or failed (the window then keeps the work).
    virtual bool saveUnsavedWork() = 0;
    // The window's command BotonNuevoModificar(true) has just run through callMember: a new record
    // may have begun, which holds no work until something is typed in it.
    virtual void newRecordStarted() {}
};

// Asks about a child window's unsaved work before it closes, as Salir does: "¿Desea guardar los
// cambios?" (Sí, No, Cancelar) under the window's title, the window brought to the front first.
// Sí saves it as F5 does. True when the window may close: nothing unsaved, No (the work is
// dropped with the window), or Sí and saved; false for Cancelar or a save that did not succeed
// (the window keeps the work).
bool unsavedWorkAnswered(QWidget* window);

// While one lives, closing a window asks nothing: its questions were answered already (Salir asked
// about every window before closing them all) or the program unloads the window itself.
class ClosingAnswered {
public:
    ClosingAnswered();
    ~ClosingAnswered();
    ClosingAnswered(const ClosingAnswered&) = delete;
    ClosingAnswered& operator=(const ClosingAnswered&) = delete;
    static bool active();
};

// Record windows expose the recordset their controls are bound to (read by the find dialog).
class SearchableWindow {
public:
    virtual ~SearchableWindow() = default;
    virtual centraldb::Recordset* Recordset_de_Busqueda() = 0;
};

}  // namespace forms
