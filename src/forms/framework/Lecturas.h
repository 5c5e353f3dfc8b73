#pragma once
// The reading rule of every window: what a window could not read is said under its caption, is
// never shown as if it were empty, and is never written back.
//
// - A window is opened in two steps: built (its constructor reads nothing), then read by its
//   opener (abrirVentana, WindowEvents.h), which deletes a window whose reading failed and shows
//   only one that read (LecturaAlAbrir).
// - A part of a window read later (a link grid or a list, filled for the record shown: at the
//   first activation, on moving to another record, on F6, after a save) is read through leerParte:
//   a reading that fails is said under the window's caption, and the part is marked as not read:
//   emptied, disabled, and covered by a line that says it could not be read.
// - Nothing of a window with a part not read is saved: callMember refuses the window's save
//   (BotonAceptar, from F5, the toolbar, the Edit menu or the question on closing), saying why
//   (lecturaCompleta), the record-window controller's save checks it again, and a link grid not
//   read writes nothing. Reading the part again (F6, moving to the record again) lifts the mark.
#include <QString>
#include <functional>

class QWidget;

namespace forms {

// Runs a read of a window's data. Any centraldb::DbException goes to the translator, its boxes
// under the window's caption `titulo`: another session's lock says so; a lost connection shows
// "Se perdio la conexión con el servidor", and when the user's Reintentar opened the connection
// again the read runs again. False when the read failed.
bool leerConReintento(const std::function<void()>& leer, const QString& titulo);

// Raises the connection's latest error as a centraldb::DbException (a read that failed quietly,
// as Establece_consulta does).
[[noreturn]] void raiseLastError();

// The caption of the child window that holds `control` (the window itself for a child window).
QString tituloDeVentana(const QWidget* control);

// Reads a part of a window (leerConReintento under the window's caption): true when it was read
// (a mark of a former failure is lifted), false when it was not (the part is marked as not read).
bool leerParte(QWidget* parte, const std::function<void()>& leer);
// Marks a part as not read, or lifts the mark. A part not read is disabled and covered by
// "No se pudo leer esta lista" (its rows emptied by the caller); lifted, it is enabled as before.
void marcarNoLeida(QWidget* parte, bool noLeida = true);
// The part was read (it carries no mark).
bool parteLeida(const QWidget* parte);
// The first part of the window (the window itself included) not read; nullptr when every part was read.
QWidget* parteNoLeida(const QWidget* window);
// The window may be saved: every part of it was read. Otherwise the save is refused with
// kNoSeGuarda under the window's caption; false then.
bool lecturaCompleta(QWidget* window);

// What the refused save says.
extern const char* const kNoSeGuarda;
// What covers a part not read.
extern const char* const kNoSeLeyo;

// A child window opened in two steps: it is built, then its opener calls leer() (abrirVentana).
// leer() reads what the window shows at its load; false, or a centraldb::DbException, when a
// reading failed: its message said why under the window's caption, and the opener deletes the
// window without showing it.
class LecturaAlAbrir {
public:
    virtual ~LecturaAlAbrir() = default;
    virtual bool leer() = 0;
};

}  // namespace forms
