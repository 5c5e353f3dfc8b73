/*
 * A base dialog for searching a table and picking several of its rows. The constructor builds a
 * search row (field list, criterion box, Buscar) above a two-column grid that allows multi-row
 * selection, with selection, accept and cancel buttons below. Buscar calls the subclass's buscar,
 * which builds a query (contiene gives LIKE patterns) and passes it to cargar to fill the grid.
 * After the dialog closes, callers read bCancelado and idsSeleccionados. Status panel 2 shows a
 * hint from construction until destruction.
 */
#include "forms/framework/PickList.h"
#include "forms/framework/Lecturas.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/GridRecordset.h"
#include "forms/framework/MainWindowPort.h"
#include "grid/Grid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

PickList::PickList(const QStringList& searchBy, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Buscar Productos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    cmbBuscarpor = new QComboBox(this);
    cmbBuscarpor->setObjectName(QStringLiteral("cmbBuscarpor"));
    cmbBuscarpor->setToolTip(QStringLiteral("Campo sobre el cual se desea buscar"));
    cmbBuscarpor->addItems(searchBy);
    txtCriterio = new QLineEdit(this);
    txtCriterio->setObjectName(QStringLiteral("txtCriterio"));
    txtCriterio->setToolTip(QStringLiteral("Criterio de busqueda"));
    cmdBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    cmdBuscar->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar->setToolTip(QStringLiteral("Realiza la busqueda según el criterio seleccionado"));
    cmdBuscar->setAutoDefault(false);

    sprProductos = new grid::Grid(this);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setSelectionMode(grid::GridSelectionMode::MultiRow);
    sprProductos->setMaxCols(2);
    // Grid columns count from 1: idDe reads the id from column 1.
    sprProductos->setColHeaderText(1, QStringLiteral("Clave"));
    sprProductos->setColHeaderText(2, QStringLiteral("Nombre"));
    sprProductos->setColWidth(2, 40);

    CmdSeleccionar = new QPushButton(QStringLiteral("Seleccionar todo"), this);
    CmdSeleccionar->setObjectName(QStringLiteral("CmdSeleccionar"));
    CmdDeseleccionar = new QPushButton(QStringLiteral("Quitar Selección"), this);
    CmdDeseleccionar->setObjectName(QStringLiteral("CmdDeseleccionar"));
    cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    for (QPushButton* b : {CmdSeleccionar, CmdDeseleccionar, cmdCancelar}) b->setAutoDefault(false);
    // Only Aceptar is default, and the other buttons have auto-default off, so Enter in the dialog
    // presses Aceptar whichever button has focus.
    cmdAceptar->setDefault(true);

    // Kept so subclasses can add their own widgets to the search row through criterionLayout.
    criterion_ = new QGridLayout;
    criterion_->addWidget(new QLabel(QStringLiteral("Buscar por:"), this), 0, 0);
    criterion_->addWidget(cmbBuscarpor, 0, 1);
    criterion_->addWidget(new QLabel(QStringLiteral("Criterio:"), this), 1, 0);
    criterion_->addWidget(txtCriterio, 1, 1);
    criterion_->addWidget(cmdBuscar, 1, 2);
    auto* selection = new QHBoxLayout;
    selection->addWidget(CmdSeleccionar);
    selection->addWidget(CmdDeseleccionar);
    selection->addStretch();
    selection->addWidget(cmdAceptar);
    selection->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criterion_);
    layout->addWidget(sprProductos, 1);
    layout->addLayout(selection);
    resize(520, 420);

    // The lambda defers the virtual call until the click, when the subclass object is complete and
    // its buscar override is the one that runs.
    connect(cmdBuscar, &QPushButton::clicked, this, [this] { buscar(); });
    connect(CmdSeleccionar, &QPushButton::clicked, this, [this] {
        // Rows count from 1; with no rows loaded, the loop does nothing.
        for (int r = 1; r <= sprProductos->maxRows(); ++r) sprProductos->setRowSelected(r, true);
    });
    connect(CmdDeseleccionar, &QPushButton::clicked, this, [this] { sprProductos->clearSelection(); });
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    // Cancelar, Esc and the close box all reach the reject override, which sets bCancelado.
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The hint is set only when a main window is registered; the destructor clears the same panel.
    if (MainWindowPort* mw = mainWindow())
        mw->setStatusPanel(2, QStringLiteral("Para seleccionar dar click o enter sobre el renglón"));
    cmbBuscarpor->setCurrentIndex(0);
}

PickList::~PickList() {
    if (MainWindowPort* mw = mainWindow()) mw->setStatusPanel(2, QString());
}

void PickList::reject() {
    // The flag is set before the dialog hides, so it is already true when exec returns.
    bCancelado = true;
    QDialog::reject();
}

bool PickList::event(QEvent* e) {
    // Each showing searches by name. The window opens no window of the program's own, so it is
    // activated again only when a message box closes or the user comes back from another
    // program: those keep the user's choice.
    if (e->type() == QEvent::Show && !e->spontaneous()) cmbBuscarpor->setCurrentIndex(1);
    return QDialog::event(e);
}

QString PickList::contiene(const QString& text) {
    // The user's text is escaped before the two wildcards are added, so only the outer % match
    // anything; sqlText then makes the whole pattern one SQL text value.
    return data::sqlText(QLatin1Char('%') + data::escapeLike(text) + QLatin1Char('%'));
}

bool PickList::cargar(const QString& sql, int* rows) {
    // A search that cannot be read is said under the list's caption and shows no rows as found:
    // the list says it was not read until a search reads it.
    sprProductos->setMaxRows(0);
    int count = 0;
    const bool ok = leerParte(sprProductos, [&] {
        centraldb::RecordsetPtr rs;
        if (!data::Acceso_Datos().Establece_consulta(rs, sql) || !rs) raiseLastError();
        // A negative record count is taken as 0, so nothing is filled.
        count = qMax(0, rs->recordCount());
        if (count > 0) {
            fillGrid(sprProductos, rs.get());
            sprProductos->setMaxRows(count);
            // The captions are set again after each fill, so they read Clave and Nombre after
            // every search.
            sprProductos->setColHeaderText(1, QStringLiteral("Clave"));
            sprProductos->setColHeaderText(2, QStringLiteral("Nombre"));
        }
    });
    // Whatever the read got through before failing, a failure reports no rows and an empty grid.
    if (!ok) {
        sprProductos->setMaxRows(0);
        count = 0;
    }
    if (rows) *rows = count;
    return ok;
}

bool PickList::idDe(int row, qint32& id) const {
    bool ok = false;
    // Surrounding spaces are ignored ("12 " gives 12); an empty text, a non-number or a value
    // beyond 32 bits gives false.
    id = sprProductos->text(1, row).trimmed().toInt(&ok);
    return ok;
}

QList<qint32> PickList::idsSeleccionados() const {
    QList<qint32> ids;
    for (int r = 1; r <= sprProductos->maxRows(); ++r) {
        qint32 id = 0;
        // Selected rows whose column 1 is not an integer are skipped without notice.
        if (sprProductos->isRowSelected(r) && idDe(r, id)) ids << id;
    }
    return ids;
}

}  // namespace forms
