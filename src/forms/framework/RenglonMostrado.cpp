/*
 * Keeps what a window showed of a stored row and compares it with later assignments and fresh
 * reads. separarAsignaciones splits an update's SET text. leerRenglon reads and optionally locks
 * the stored row. RenglonMostrado::mostrar records the row and its assignment texts; cambiadas and
 * ajenas then compare against them. Until mostrar runs, cambiadas treats every assignment as
 * changed. The remaining functions build the refusal messages and find a control's caption.
 */
#include "forms/framework/RenglonMostrado.h"

#include "centraldb/Recordset.h"
#include "data/ClsAdo.h"
#include "forms/framework/Controls.h"
#include "platform/MessageBox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace forms {

QList<QPair<QString, QString>> separarAsignaciones(const QString& asignaciones) {
    QList<QPair<QString, QString>> out;
    int depth = 0, from = 0;
    bool quoted = false;
    // Cuts the piece from `from` up to `to` (excluded) and keeps it only when its '=' is past the
    // first character, so a piece with no column name or no '=' is dropped; `from` then moves past
    // the separating comma.
    const auto take = [&](int to) {
        const QString piece = asignaciones.mid(from, to - from);
        const int eq = piece.indexOf(u'=');
        if (eq > 0) out.append({piece.left(eq).trimmed(), piece.mid(eq + 1).trimmed()});
        from = to + 1;
    };
    for (int i = 0; i < asignaciones.size(); ++i) {
        const QChar c = asignaciones[i];
        // While quoted, parentheses and commas are skipped: "a='x,y', b=f(1,2)" gives (a, 'x,y')
        // and (b, f(1,2)).
        if (c == u'\'') quoted = !quoted;   // '' inside a text turns twice
        else if (quoted) continue;
        else if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (c == u',' && depth == 0) take(i);
    }
    // The last piece has no comma after it, so it is taken here; an empty text gives an empty list
    // because its piece has no '='.
    take(asignaciones.size());
    return out;
}

std::optional<Renglon> leerRenglon(const QString& tabla, const QString& condicion, bool bloquear) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const QString donde = QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE ") + condicion;
    // The lock is taken by a separate SELECT 1 ... FOR UPDATE before the full read, so that
    // another station's update of the row waits until the caller's transaction ends.
    if (bloquear) ado.Conexion().execute(QStringLiteral("SELECT 1") + donde + QStringLiteral(" FOR UPDATE"));
    // Read through a recordset, as the windows read, so that both reads hold the same values.
    centraldb::Recordset ahora(&ado.Conexion());
    ahora.open(QStringLiteral("SELECT *") + donde);
    // No row means the row is gone; only the row the recordset stands on is copied below.
    if (ahora.recordCount() <= 0) return std::nullopt;
    Renglon row;
    // Names are lower-cased so lookups by a column written in any case find the value.
    for (int f = 0; f < ahora.fieldCount(); ++f) row.insert(ahora.fieldName(f).toLower(), ahora.value(f));
    return row;
}

void RenglonMostrado::mostrar(const Renglon& leido, const QString& asignaciones) {
    leido_ = leido;
    asignado_.clear();
    // Keyed by lower-case column; a column assigned twice keeps its last expression.
    for (const auto& [column, value] : separarAsignaciones(asignaciones)) asignado_.insert(column.toLower(), value);
}

QString RenglonMostrado::cambiadas(const QString& asignaciones, QStringList* columnas) const {
    QStringList set;
    for (const auto& [column, value] : separarAsignaciones(asignaciones)) {
        const auto shown = asignado_.constFind(column.toLower());
        // Unchanged only when the same column was shown with exactly the same text: shown
        // "precio=10" and now "precio=10.0" counts as changed, and a column not shown at mostrar
        // always counts as changed.
        if (shown != asignado_.cend() && *shown == value) continue;
        set << column + u'=' + value;
        if (columnas) *columnas << column;
    }
    return set.join(u',');
}

QStringList RenglonMostrado::ajenas(const Renglon& ahora, const QStringList& columnas) const {
    QStringList out;
    for (const QString& column : columnas) {
        const QString key = column.toLower();
        // Two missing values are both invalid QVariants, which compare equal, so a column absent
        // from both reads is not reported.
        if (leido_.value(key) != ahora.value(key)) out << column;
    }
    return out;
}

void avisarCambiosAjenos(const QString& titulo, const QStringList& campos, const QStringList& filas) {
    platform::MsgBoxRequest box;
    box.text = QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.");
    // Each part is added only when it has entries; with both lists empty only the first sentence
    // shows.
    if (!campos.isEmpty()) box.text += QStringLiteral("\nAhora está así: ") + campos.join(QStringLiteral("; "));
    if (!filas.isEmpty()) box.text += QStringLiteral("\nEn sus listas: ") + filas.join(QStringLiteral("; "));
    box.detail = QStringLiteral(
        "La ventana muestra el registro como está ahora con sus cambios encima; si lo guarda de nuevo, se "
        "guardan solo sus cambios.");
    box.icon = platform::MsgIcon::Exclamation;
    box.title = titulo;
    platform::MsgBox(box);
}

QString leyendaDe(QWidget* window, QWidget* control) {
    // The tagged label wins; otherwise the first layout holding the control decides, and the
    // search stops there even when that layout gives no label.
    if (QLabel* label = labelFor(window, control->objectName(), false)) return captionOf(label);
    for (QLayout* layout : window->findChildren<QLayout*>()) {
        const int at = layout->indexOf(control);
        if (at < 0) continue;
        QWidget* before = nullptr;
        if (auto* g = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, col = 0, rows = 0, cols = 0;
            g->getItemPosition(at, &row, &col, &rows, &cols);
            // In a grid layout the candidate is the widget in the cell left of the control's
            // top-left cell; a control in column 0 has none.
            if (col > 0)
                if (QLayoutItem* item = g->itemAtPosition(row, col - 1)) before = item->widget();
        } else if (auto* f = qobject_cast<QFormLayout*>(layout)) {
            before = f->labelForField(control);
        } else if (at > 0) {
            // In other layouts the item just before the control is taken; a spacer there has no
            // widget, so no caption results.
            before = layout->itemAt(at - 1)->widget();
        }
        if (auto* label = qobject_cast<QLabel*>(before)) {
            QString caption = label->text().trimmed();
            // A trailing colon and every '&' are removed: "&Precio:" gives "Precio".
            if (caption.endsWith(u':')) caption.chop(1);
            return caption.remove(u'&');
        }
        break;
    }
    return QString();
}

void avisarBorrado(const QString& titulo) {
    platform::MsgBox(QStringLiteral("Otra estación borró este registro."), platform::MsgButtons::Ok,
                     platform::MsgIcon::Exclamation, titulo);
}

QString nadaGuardadoSigue() { return QStringLiteral("No se guardó nada; lo que escribió sigue en la ventana."); }

}  // namespace forms
