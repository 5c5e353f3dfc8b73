#pragma once
// The save rule of every window: a save writes only what the person changed since the window
// showed the record, and each write holds only while the stored value is still the one the
// window showed. A window keeps what it showed of a stored row (the row as read, and the
// assignments of its update as its controls gave them then); its save writes the assignments
// whose text changed since, after locking the row and reading it again inside its transaction:
// when another station changed one of those columns (or removed the row) meanwhile, nothing is
// written and the window says so (avisarCambiosAjenos). What another station changed and the
// person did not touch stays as stored. A value a control cannot show exactly gives the same
// assignment text as long as the person does not change that control, and so is never written.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QWidget;

namespace forms {

// An update's SET text split into its assignments: (column, expression) in order. Commas inside
// quoted text and parentheses do not split.
QList<QPair<QString, QString>> separarAsignaciones(const QString& asignaciones);

// A stored row by lower-case column name.
using Renglon = QHash<QString, QVariant>;

// The row `condicion` of `tabla` read inside the caller's transaction, locked against other
// stations' saves (FOR UPDATE) when `bloquear`; nothing when it is gone. Raises DbException.
std::optional<Renglon> leerRenglon(const QString& tabla, const QString& condicion, bool bloquear);

class RenglonMostrado {
public:
    // What the window shows now: the row as read, and the assignments as the controls give them.
    void mostrar(const Renglon& leido, const QString& asignaciones);
    const Renglon& leido() const { return leido_; }
    // The assignments of `asignaciones` whose text changed since mostrar, joined as a SET text
    // ("" when none); their columns into `columnas`.
    QString cambiadas(const QString& asignaciones, QStringList* columnas = nullptr) const;
    // The columns of `columnas` whose value in `ahora` (the row read again) is not the one shown.
    QStringList ajenas(const Renglon& ahora, const QStringList& columnas) const;

private:
    Renglon leido_;
    QHash<QString, QString> asignado_;   // by lower-case column
};

// The refusal of a save that met another station's change of what the person changed: the
// fields (each "caption: value as the window shows it") and the rows of the lists, under the
// window's title. Nothing was stored.
void avisarCambiosAjenos(const QString& titulo, const QStringList& campos, const QStringList& filas);
// The caption of a control of `window`: its tagged label, else the label before it in its layout
// ("" when none).
QString leyendaDe(QWidget* window, QWidget* control);
// The refusal of a save whose record another station deleted meanwhile.
void avisarBorrado(const QString& titulo);
// What a save that stored nothing adds under its messages: the typing is still in the window.
QString nadaGuardadoSigue();

}  // namespace forms
