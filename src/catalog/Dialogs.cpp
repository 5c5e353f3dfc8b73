/*
 * Opens the two shared catalog dialogs: the filter dialog, filled with a window's filter fields,
 * and the pick list, whose chosen ids and names come back as a list. Each dialog is built only
 * where its header can be included; otherwise the filter call does nothing and the pick call
 * returns no list, which is the same result as a cancel.
 */
#include "catalog/Dialogs.h"

#if __has_include("forms/framework/FrmCatFiltro.h")
#include "forms/framework/FrmCatFiltro.h"
#include <QComboBox>
#include <QListWidget>
#define KAVRO_HAVE_FILTER 1
#endif
#if __has_include("forms/framework/frmBusca_Prod.h")
#include "forms/framework/frmBusca_Prod.h"
#define KAVRO_HAVE_PICKLIST 1
#endif

#include <QWidget>

namespace catalog {

void showFilter(QWidget* parent, const QString& table, const QList<FilterField>& fields) {
#ifdef KAVRO_HAVE_FILTER
    forms::FrmCatFiltro dialog(parent);
    dialog.LsTabla = table;
    for (const FilterField& f : fields) {
        dialog.LstCampos->addItem(f.caption);
        dialog.CmbCampos->addItem(f.caption);
        dialog.LstCamposBD->addItem(f.select);
        dialog.Asigna_Campos(f.column);
    }
    dialog.exec();
#else
    Q_UNUSED(parent);
    Q_UNUSED(table);
    Q_UNUSED(fields);
#endif
}

std::optional<QList<PickedItem>> pickItems(QWidget* parent, PickMode mode) {
#ifdef KAVRO_HAVE_PICKLIST
    forms::frmBusca_Prod dialog(parent);
    if (mode == PickMode::ModifierTypes) dialog.Tipos_Modificadores();
    else if (mode == PickMode::Printers) dialog.Impresoras();
    dialog.exec();
    if (dialog.bCancelado) return std::nullopt;
    QList<PickedItem> picked;
    // Dar_Siguiente is read until it gives -1, and each id is paired with the name that Dar_Nombre
    // gives right after it.
    for (qint32 id = dialog.Dar_Siguiente(); id != -1; id = dialog.Dar_Siguiente())
        picked.append(PickedItem{id, dialog.Dar_Nombre()});
    return picked;
#else
    Q_UNUSED(parent);
    Q_UNUSED(mode);
    return std::nullopt;
#endif
}

}  // namespace catalog
