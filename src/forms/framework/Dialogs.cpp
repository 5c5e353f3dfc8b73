/*
 * Fills and runs the two shared modal dialogs. showFilter loads each FilterField, in order, into
 * the filter dialog's visible and hidden lists. pickItems switches the pick list's mode, runs it,
 * and then drains the picked rows one at a time until Dar_Siguiente returns -1.
 */
#include "forms/framework/Dialogs.h"

#include "forms/framework/FrmCatFiltro.h"
#include "forms/framework/frmBusca_Prod.h"

#include <QComboBox>
#include <QListWidget>
#include <QWidget>

namespace forms {

void showFilter(QWidget* parent, const QString& table, const QList<FilterField>& fields) {
    forms::FrmCatFiltro dialog(parent);
    dialog.LsTabla = table;
    for (const FilterField& f : fields) {
        dialog.LstCampos->addItem(f.caption);
        dialog.CmbCampos->addItem(f.conditionCaption.isEmpty() ? f.caption : f.conditionCaption);
        dialog.LstCamposBD->addItem(f.select);
        // Asigna_Campos appends the condition column, so its index matches the CmbCampos row added
        // just above; the filter reads it back by that index.
        dialog.Asigna_Campos(f.column);
    }
    dialog.exec();
}

std::optional<QList<PickedItem>> pickItems(QWidget* parent, PickMode mode) {
    forms::frmBusca_Prod dialog(parent);
    if (mode == PickMode::ModifierTypes) dialog.Tipos_Modificadores();
    else if (mode == PickMode::Printers) dialog.Impresoras();
    dialog.exec();
    if (dialog.bCancelado) return std::nullopt;
    QList<PickedItem> picked;
    for (qint32 id = dialog.Dar_Siguiente(); id != -1; id = dialog.Dar_Siguiente())
        picked.append(PickedItem{id, dialog.Dar_Nombre()});
    return picked;
}

}  // namespace forms
