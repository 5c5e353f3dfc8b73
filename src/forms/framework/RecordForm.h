#pragma once
// The record-window pattern of the catalog (and of the other subsystems' record windows): one
// window recordset opened at load on "SELECT * FROM <table>", controls bound to its columns, the
// ClsFormas controller, and the record-window protocol members called by name by the main
// window, the Edit > Registro menu and the controller's keys.
//
// A window derives from RecordForm, builds its controls (txtId, the key box, included) and lists
// its bound controls with bindField in its constructor, which reads nothing: its opener then calls
// leer() (abrirVentana), which reads its lists and its recordset. It supplies the
// parts that differ from window to window through the virtual members below: the required-field
// check, the SET text of an update, defaults of a new row, and its link grids (fill, save,
// delete, edit state). Everything else (new, modify, accept, cancel, delete, moves, find,
// filter, the count in status panel 1, the busy pointer, the duplicate-key text, new keys, the
// transaction around a save) is done here once.
//
// Two stations on one record: F6 reads the record and its link lists again and edits them as
// stored now. The save of an existing record writes only what the person changed since the
// window showed the record: the assignments of asignaciones() whose text differs from the one the
// window gave when it showed the record (so a value a control cannot show exactly is never
// written unless the person changed that control), and the link rows added, removed or changed.
// It locks the row and reads it and the touched link rows again inside its transaction; what
// another station changed and the person did not touch stays as stored. When another station
// changed a field or a link row the person changed too, or deleted the record, nothing is
// written: the save says so (each field by its caption and its value as the window shows it, and
// the rows of each list), and the window shows the record as it is now with the person's changes
// laid over it, so that a second save stores exactly those changes. A save's messages show once
// its transaction has ended (its rows free for other stations), saying, when nothing was stored,
// what the window kept.
#include "data/LlaveRepetida.h"
#include "forms/framework/CodeCombo.h"
#include "forms/framework/Dialogs.h"
#include "forms/framework/KeyCombo.h"
#include "forms/framework/KeyText.h"
#include "forms/framework/RecordWindow.h"
#include "forms/framework/RenglonMostrado.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace forms {

class MultiLineBox;

// The key of a new row: the highest key plus one (1 for an empty table), or left to the
// database (identity column), which the saved row then shows.
enum class NewKey { MaxPlusOne, Database };

// COALESCE(MAX(column),0)+1 over the table: the key for a new row (1 for an empty table), or
// nothing when the query fails. Every window computes its new keys through this one helper.
std::optional<qint32> Nueva_Clave(const QString& table, const QString& keyColumn);

// Controls as the record-window pattern builds them, for windows with a layout of their own
// (RecordForm's builders below call these with the window as parent).
// A caption label: `forControl` (its tag) names the control it captions; "" for none.
QLabel* crearEtiqueta(QWidget* parent, const QString& name, const QString& caption, const QString& forControl);
// A text box locked as in the browse state, with its rule words (tag), typing limit and tooltip.
QLineEdit* crearTexto(QWidget* parent, const QString& name, const QString& tag, int maxLength, const QString& tooltip);
// A flag check box, its caption at the left of the box, disabled as in the browse state.
QCheckBox* crearCasilla(QWidget* parent, const QString& name, const QString& caption, const QString& tooltip);
// A code-list pair (CodeCombo): the list, disabled as in the browse state, and the hidden box
// bound to the code column.
struct ListaCodigos {
    QComboBox* lista = nullptr;
    QLineEdit* codigo = nullptr;
};
ListaCodigos crearListaCodigos(QWidget* parent, const QString& listName, const QString& codeName,
                               const QList<CodeText>& codes, const QString& tooltip);
// A key-list pair (KeyCombo): the list, disabled as in the browse state, filled from `sql`
// (name, key; "" fills nothing), and the hidden box bound to the key column.
struct ListaClaves {
    QComboBox* lista = nullptr;
    QLineEdit* clave = nullptr;
    KeyCombo* par = nullptr;
};
ListaClaves crearListaClaves(QWidget* parent, const QString& listName, const QString& keyName, const QString& sql,
                             const QString& tooltip);

// A save begun on the connection's opening `apertura` met a lost connection (opened anew by the
// user's Reintentar, or still gone): what it wrote went with the connection. The transaction is
// ended and the user is told, under the window's title, that nothing was saved and that the edit
// is still there to be saved again; true then (the caller keeps the edit as typed).
bool guardadoPerdido(const QWidget* window, int apertura);

// The arrow-and-hourglass pointer over a window while it lives.
class BusyPointer {
public:
    explicit BusyPointer(QWidget* window);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QPointer<QWidget> window_;
};

class RecordForm : public forms::RecordWindow {
    Q_OBJECT
public:
    struct Settings {
        QString caption;               // window caption, also the title of the duplicate box
        QString table;                 // "Categoria"
        QString keyColumn;             // "ID_Categoria"
        NewKey newKey = NewKey::MaxPlusOne;
        QString duplicateText;         // "Ya existe el nombre de la categoría"
        QString filterTable;           // "Categoria WHERE" ("": the window has no filter command)
        QList<FilterField> filterFields;
        // A failed update of an existing row cancels the edit (the stored values show again)
        // instead of requerying as after a success.
        bool cancelOnFailedUpdate = false;
        // A failed update of an existing row ends the save: the window stays in edit mode with
        // what was typed, and no link row is written.
        bool keepEditingOnFailedUpdate = false;
        // The window has link grids: they are filled at the first activation, after moves,
        // saves, cancels and deletes, and whenever the window becomes active showing another
        // record than the one they were filled for (the find dialog moves the recordset).
        bool hasLinks = false;
        // The find command runs only when a text box has the focus.
        bool findFromTextBoxOnly = false;
    };

    ~RecordForm() override;

    // Record-window protocol.
    Q_INVOKABLE void BotonAceptar();
    Q_INVOKABLE void BotonBorrar();
    Q_INVOKABLE void BotonCancelar();
    Q_INVOKABLE void BotonBuscar();
    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo);
    Q_INVOKABLE void BotonPrimerRegistro();
    Q_INVOKABLE void BotonRegistroAnterior();
    Q_INVOKABLE void BotonRegistroSiguiente();
    Q_INVOKABLE void BotonUltimoRegistro();
    Q_INVOKABLE virtual void Ligar_Campos(bool PbLigar);
    Q_INVOKABLE void BotonFiltro();

    // Saved only when the whole save ended well (a failed update that ends the edit is no save).
    bool saveUnsavedWork() override;

    // The new-record flag: true while a new row is being edited.
    bool nuevoRegistro() const { return nuevo_; }
    // The key shown in txtId as a number (nothing when empty or not a number).
    std::optional<qint32> claveActual() const;
    const Settings& settings() const { return settings_; }

    QLineEdit* txtId = nullptr;

    // A warning "Falta el campo " + "de " + field, the focus on the control; returns false.
    static bool falta(QWidget* control, const QString& field);
    // A warning (exclamation icon), the focus on the control; returns false.
    static bool advertir(QWidget* control, const QString& text);
    // A check box as a flag value: "1" or "0".
    static QString banderaSql(const QCheckBox* box);

protected:
    RecordForm(Settings settings, QWidget* parent);

    // Builds the standard locked, bold key box txtId (object name "txtId") with its tooltip.
    QLineEdit* crearTxtId(const QString& tooltip);
    // The builders above, with this window as parent.
    QLabel* crearEtiqueta(const QString& name, const QString& caption, const QString& forControl);
    QLineEdit* crearTexto(const QString& name, const QString& tag, int maxLength, const QString& tooltip);
    // The same for a text box of several lines.
    MultiLineBox* crearTextoMultilinea(const QString& name, const QString& tag, int maxLength, const QString& tooltip);
    QCheckBox* crearCasilla(const QString& name, const QString& caption, const QString& tooltip);
    ListaCodigos crearListaCodigos(const QString& listName, const QString& codeName, const QList<CodeText>& codes,
                                   const QString& tooltip);
    // The same, the list one of the window's lists (listaDeVentana).
    ListaClaves crearListaClaves(const QString& listName, const QString& keyName, const QString& sql,
                                 const QString& tooltip);
    // A date picker ("dd/mm/yyyy", a calendar to choose from), disabled as in the browse state;
    // a NULL date shows blank.
    QDateEdit* crearFecha(const QString& name);
    // A picker's date as a day-first SQL literal without leading zeros ('5/3/2008'), NULL when blank.
    static QString fechaSql(const QDateEdit* picker);
    // A picker's date, or a null value when it shows none.
    static QVariant fechaValor(const QDateEdit* picker);
    // Lists a control bound to a column of the window recordset (Ligar_Campos binds them).
    void bindField(QWidget* control, const QString& column);
    // A list the window offers in a combo (its items read from the database): `llenar` fills it
    // anew, showing the current row's value, and raises DbException when it cannot
    // (raiseLastError for a helper that reports failure by its result). These lists and the combo
    // lists of the window's link grids are read at load, before the recordset opens, and again
    // after the connection was opened anew (the user's "Reintentar" after a lost connection).
    // While one of them, or the window recordset, could not be read, the window cannot be edited;
    // moves and deletes wait only for the recordset. `parte`, the control showing the list, is
    // marked as not read while it is not (leerParte).
    void listaDeVentana(std::function<void()> llenar, QWidget* parte = nullptr);

public:
    // Load (the second step of the window's opening): fills the lists, opens the window
    // recordset, binds the controls, attaches the controller. A lost connection is shown
    // (Reintentar reads again); false when the lists or rows could not be read (another session's
    // lock, the connection not got back): the message said why, under its caption, and the
    // opener deletes the window. A window with more to do at its load overrides it, calling it first.
    bool leer() override;

protected:

    // Writes "Registros: " and the record count into status panel 1.
    void escribirCuenta();
    // A validity period whose end comes before its start (both shown) gets "La fecha final no
    // puede ser menor a la inicial", the focus on the start; false then.
    static bool fechasEnOrden(QDateEdit* inicio, QDateEdit* final);

    // --- What each window supplies ---
    // Required fields, tested in order; shows the warning of the first missing one (focus on it)
    // and returns false.
    virtual bool camposCompletos() = 0;
    // Numbers typed into boxes (prices, counts...): false after a clear message when one is not
    // a number. Runs after camposCompletos, before anything is written.
    virtual bool valoresValidos() { return true; }
    // The SET text of the update of an existing row (values escaped or parsed by the window).
    virtual QString asignaciones() = 0;
    // Values a new row starts with, right after it was added.
    virtual void prepararNuevo() {}
    // Controls the window sets after the controller's edit state: txtId is locked again by the
    // pattern; combos to unlock, grids to open.
    virtual void prepararEdicion(bool /*nuevo*/) {}
    // Last step before a new row is committed (bound values the window writes itself).
    virtual void antesDeInsertar() {}
    // The control that receives the focus when an edit starts (default: TxtNombre).
    virtual QWidget* primerCampo() const;

    // Link grids (hasLinks). Fill for the record shown (`clave` nothing: no record).
    virtual void llenarVinculos(std::optional<qint32> /*clave*/) {}
    // Write the link rows of the master `clave` (or other rows that change with it) after its
    // row was saved (inside the save's transaction, with statement savepoints: a refused row is
    // skipped, the rest written).
    virtual void guardarVinculos(qint32 /*clave*/, bool /*nuevo*/) {}
    // Called from guardarVinculos when a link row could not be written (and was reported) and
    // the save must be undone as a whole: the transaction is rolled back and the window stays
    // in edit mode with what was typed, its grids as they were.
    void deshacerGuardado() { deshacer_ = true; }
    // Remove link rows before the master row is deleted (same transaction as that delete).
    virtual void borrarVinculos(qint32 /*clave*/) {}
    // Grids back to the browse state (enabled, protected), before their refill.
    virtual void terminarEdicion() {}

    // Refills the link grids for the record shown and remembers that record. A grid that could
    // not be read is marked as not read (LinkGrids' fill): F6 or moving to the record reads it again.
    void refrescarVinculos();

    void Form_Activate(bool primera) override;

    centraldb::Recordset* rs() const { return rsConsulta.get(); }
    // What a duplicate key shows in this window's save: its text and its title.
    data::LlaveRepetida llaveRepetida() const;

private:
    struct Bound {
        QPointer<QWidget> control;
        QString column;
    };
    void moverA(const QString& direction);
    // Deletes the current row of the window recordset (the recordset then on a neighbour).
    bool borrarActual();
    // Back on the row of `clave` after a requery (searching forward from the first row).
    void buscarClave(std::optional<qint32> clave);
    QString condicionClave(qint32 clave) const;
    // After a rolled-back insert: the recordset read again and a new pending row holding what
    // was typed (the key aside), so that the user can correct it and save again.
    void reabrirNuevo();
    // BotonAceptar's writing, in its transaction: every box it shows waits for the transaction's
    // end (platform::HeldMessages), and says what became of the edit.
    void guardar();
    // After a save, or one the server could not tell of: the record as it is stored, the edit over.
    void mostrarGuardado(std::optional<qint32> clave);
    // The window recordset read again, on the row of `clave` (F6 edits what is stored now); when
    // the row is gone, on the first row. A failure to read is said.
    enum class Fila { Leida, Borrada, NoLeida };
    Fila releerFila(qint32 clave);
    // Inside the save's transaction: the row of `clave`, locked against other stations' saves,
    // and the link rows the person touched read again and compared with what the window showed.
    // Cambios when another station changed a column of `columnas` (the person's) or a touched
    // link row meanwhile (said); Fallo when it deleted the record (said) or when they could not
    // be read (said).
    enum class Ajenos { Ninguno, Cambios, Fallo };
    Ajenos sinCambiosAjenos(qint32 clave, const QStringList& columnas);
    // A column as the window names it (the caption of its control's label, else the column), and
    // `valor` as its control shows it.
    QString campoComoSeMuestra(const QString& columna, const QVariant& valor);
    // After a refused save, the window recordset on the record as stored now: the controls and
    // link grids show it, the person's own changes laid over it, and it becomes what the window
    // showed (mostrar).
    void ponerAlDia();
    // What the window shows becomes what a save compares with: the row read, each bound
    // control's state and the assignments.
    void mostrar();
    // The assignments of the update: only those the person changed since mostrar.
    QString asignacionesCambiadas(QStringList* columnas);

    // The lists and the window recordset read, after the connection's latest opening (read
    // again when not); false when they could not be.
    bool datosLeidos();
    // Reads the lists and (when it is not open) the window recordset, stopping at the first
    // that cannot be read.
    bool leerDatos();
    // The window recordset is open (read again when it is not).
    bool consultaLeida();

    Settings settings_;
    QList<Bound> bound_;
    struct Lista {
        std::function<void()> llenar;
        QPointer<QWidget> parte;
    };
    QList<Lista> listas_;
    bool leidos_ = false;             // every list and the recordset were read
    int aperturaLeida_ = -1;          // the connection's opening they were read on
    bool nuevo_ = false;
    bool deshacer_ = false;           // deshacerGuardado was called during the save
    bool guardado_ = false;           // the last BotonAceptar saved every row it wrote
    bool llenarAlActivar_ = true;     // the first-activation flag
    std::optional<QString> llenadoPara_;   // the key text the link grids were filled for
    RenglonMostrado mostrado_;             // the edited row and its assignments as shown (mostrar)
    QHash<QWidget*, QVariant> estados_;    // each bound control's state as shown (mostrar)
};

}  // namespace forms
