#pragma once
// While a statement waits: what runs, what is held, what is refused, and why. The one place
// that says it; the other places refer here.
//
// A statement reaches the central database once and its answer is waited for on the
// connection's socket (centraldb::DbConnection). The caller's code (a save, a transaction, the
// window that runs it) stays on the stack below the wait, half done. So while no answer comes:
//
// - What runs: the connection's lock-wait hook, told at each look (every
//   DbConnection::kWaitLookMs, `waitedMs` since the statement was begun, a wait for
//   the previous statement's cancel to be taken included) and once more when the
//   statement is over, before its outcome goes back to the caller (DbConnection::setLockWaitHook).
//   The program's hook is showLockWait below; data::ClsAdo::restoreWaitHook gives it to the shared
//   connection (and gives it back after a test replaced it). Until kWaitBoxMs the hook handles
//   no event at all; from then on the event loop runs for the box: input reaches the box alone
//   (below), while timers and posted events still run. That is why the program posts what could
//   start a statement, open a popup or a message box through postAfterWaits (held, below).
// - What is refused: a statement begun on the connection meanwhile (SQLSTATE 55006, the connection
//   busy with the caller's statement), and so a COMMIT, ROLLBACK or BEGIN, a COPY, or the
//   connection opened again: nothing below lets input start one. The same holds while a COPY holds
//   the connection (DbConnection::Copy), for everything but the COPY's own steps. A refused COMMIT
//   or ROLLBACK leaves the transaction to its caller, open; but a transaction ended meanwhile by a
//   caller that cannot try again (a scope left, data::ClsAdo::Cancela_Transaccion:
//   DbConnection::endTransaction) gives the connection up once the waiting statement is over,
//   says so, and what that statement's caller still does in the transaction fails: no block is
//   left open on the server without an owner. A window asked to close stays
//   (forms::WindowEvents for the record and report windows, shell::MDIPrincipal::closeEvent for the
//   program), because its code may be the code running the statement.
// - The busy pointer is over the program and its windows are painted anew at each look. From
//   kWaitBoxMs on a small box (object name "frmEspera", its text "lblEspera", its button
//   "CmdCancelar") says that the program waits for the server's answer; it says nothing more, as
//   the program cannot tell a lock from a slow server without asking the server again (a lock
//   wait that runs out, the session's lock_timeout, is told by its own message). Input reaches
//   the box alone: it is an application-modal dialog over the modal dialog in use (else the
//   active window, else the main window), so Qt's modality keeps every key, shortcut, menu, click
//   and close request from every other window of the program. Popups open when the statement
//   began (a menu, a combo's list) are closed, as they would take input past the box.
// - Cancelar, Esc or the box's close ask to stop: the hook returns true, the connection sends a
//   cancel request and the statement ends with the cancel error (SQLSTATE 57014), in every phase
//   of its wait (for the previous statement's cancel to be taken, nothing sent then; for its
//   answer; for a COPY ... TO STDOUT's data; for the server to take a COPY ... FROM STDIN's rows
//   and end, which go without blocking the program, and a copy stopped so adds nothing). The box
//   stays until the statement is over. The
//   connection's own savepoints and ROLLBACK are not stopped (stopped, they would leave the
//   server's block open, or aborted, with nobody to end it): they wait on, bounded by the cancel's
//   bound (DbConnection::kCancelAnswerMs).
// - What is held: calls posted through postAfterWaits that come due; they run after the wait, in
//   the order they were posted, before any call posted later.
// - The keyboard: the box stays in front of the program's windows and takes the keyboard only
//   while the program is the active application (one of its windows is active); when the person
//   goes to another application it asks for attention (QApplication::alert) and never takes the
//   keyboard back nor comes to the front by itself. When the wait ends (done, failed or cancelled)
//   and the program is the active application, the window, its active MDI child and the field
//   that had the keyboard when the wait began have it again (what is gone by then is skipped), so
//   the next key goes where the person was working; a message about the outcome comes after.
#include <functional>

class QObject;

namespace platform {

// The program's lock-wait hook: `waiting` true at each look, false once when the statement is
// over. Returns true when the person asked to stop the statement. Without a QApplication (a
// program with no windows) it does nothing and returns false.
bool showLockWait(bool waiting, int waitedMs);
// How long a statement waits before the box shows.
constexpr int kWaitBoxMs = 1000;
// Whether a statement's wait is being shown (from the first showLockWait(true) to the
// showLockWait(false) that ends it).
bool insideLockWait();
// Runs `call` from the event loop (as QTimer::singleShot(0) on `context` does), never inside a
// statement's wait, in the order of posting. Nothing runs once `context` is gone. For calls the
// program posts that run statements, open popups or message boxes.
void postAfterWaits(QObject* context, std::function<void()> call);

}  // namespace platform
