/*
 * Edits a product group in one of two table sets, promotional groups or gift groups, chosen by the
 * Grupo passed to the constructor. configOf maps the Grupo to a GrupoConfig of window, table,
 * column and message texts. grupoSettings and productosSettings turn that config into RecordForm
 * and ReplaceAllLinkGrid settings, and the overrides read it through config_. The group record
 * holds only its name. Its products live in the link table, managed by the ReplaceAllLinkGrid,
 * which fills, saves and ends editing on behalf of the overrides.
 */
#include "rules/OpGpoPromocional.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/LinkGrids.h"
#include "grid/Grid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rules {
using namespace forms;

// Everything in which the two group windows differ.
struct GrupoConfig {
    QString window;        // the class name the window registers with
    QString caption;
    QString table;         // "Grupo_Promocional"
    QString keyColumn;     // "ID_Grupo_Promocional"
    QString nameColumn;    // "Nombre_Gpo_Promocional"
    QString linkTable;     // "Detalle_Gpo_Promocional"
    QString duplicateText;
    QString idTooltip;
    QString nameTooltip;
};

namespace {

// Returns one of two function-local statics, which live until program exit, so config_ can hold
// the reference for the window's whole life. Any value other than Obsequios selects the
// promotional set.
const GrupoConfig& configOf(OpGpoPromocional::Grupo grupo) {
    static const GrupoConfig promocional{QStringLiteral("OpGpoPromocional"),
                                         QStringLiteral("Grupos Promocionales"),
                                         QStringLiteral("Grupo_Promocional"),
                                         QStringLiteral("ID_Grupo_Promocional"),
                                         QStringLiteral("Nombre_Gpo_Promocional"),
                                         QStringLiteral("Detalle_Gpo_Promocional"),
                                         QStringLiteral("Ya existe el nombre del grupo promocional"),
                                         QStringLiteral("Identificador del grupo promocional"),
                                         QStringLiteral("Nombre del grupo promocional")};
    static const GrupoConfig obsequios{QStringLiteral("OpGpoObsequios"),
                                       QStringLiteral("Grupo Obsequios"),
                                       QStringLiteral("Grupo_Obsequios"),
                                       QStringLiteral("ID_Grupo_Obsequio"),
                                       QStringLiteral("Nombre_Gpo_Obsequio"),
                                       QStringLiteral("Detalle_Gpo_Obsequios"),
                                       QStringLiteral("Ya existe el nombre del grupo obsequios"),
                                       QStringLiteral("Identificador del grupo de obsequios"),
                                       QStringLiteral("Nombre del grupo de obsequios")};
    return grupo == OpGpoPromocional::Grupo::Obsequios ? obsequios : promocional;
}

// Both sets get database-assigned keys and a filter on their key and name columns. filterTable is
// the table name plus WHERE, for example Grupo_Obsequios WHERE.
RecordForm::Settings grupoSettings(const GrupoConfig& c) {
    RecordForm::Settings s;
    s.caption = c.caption;
    s.table = c.table;
    s.keyColumn = c.keyColumn;
    s.newKey = NewKey::Database;
    s.duplicateText = c.duplicateText;
    s.keepEditingOnFailedUpdate = true;
    s.hasLinks = true;
    s.filterTable = c.table + QStringLiteral(" WHERE");
    s.filterFields = {{QStringLiteral("Id Grupo"), c.keyColumn, c.keyColumn},
                      {QStringLiteral("Nombre"), c.nameColumn, c.nameColumn}};
    return s;
}

ReplaceAllLinkGrid::Settings productosSettings(const GrupoConfig& c) {
    ReplaceAllLinkGrid::Settings s;
    // The group key is appended after the trailing =. For the gift set, the query reads from
    // Detalle_Gpo_Obsequios and ends in AND ID_Grupo_Obsequio=. The literal 0 fills grid column 3.
    s.fillQuery = QStringLiteral("SELECT %1.ID_Producto,Nombre_Completo,0 FROM %1,Producto WHERE "
                                 "%1.ID_Producto=Producto.ID_Producto AND %2=")
                      .arg(c.linkTable, c.keyColumn);
    s.insertTable = c.linkTable;
    // The master key comes first, as masterFirst states, for example
    // ID_Grupo_Promocional,ID_Producto.
    s.insertColumns = c.keyColumn + QStringLiteral(",ID_Producto");
    s.masterFirst = true;
    s.deleteTable = c.linkTable;
    s.masterColumn = c.keyColumn;
    s.lookupTable = QStringLiteral("Producto");
    s.lookupName = QStringLiteral("Nombre_Completo");
    s.lookupKey = QStringLiteral("ID_Producto");
    s.notFound = QStringLiteral("La clave del producto no existe");
    s.pickMode = PickMode::Products;
    s.duplicateText = QStringLiteral("Existe un producto repetido, solo se dara de alta una vez");
    return s;
}

}  // namespace

OpGpoPromocional::OpGpoPromocional(Grupo grupo, QWidget* parent)
    : RecordForm(grupoSettings(configOf(grupo)), parent), config_(configOf(grupo)) {
    setObjectName(config_.window);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Grupo:"), QStringLiteral("txtId"));
    // The id field is created by the base, with the tooltip of the chosen set.
    crearTxtId(config_.idTooltip);
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25, config_.nameTooltip);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    txtId->setMaximumWidth(90);

    sprProductos = new grid::Grid(this);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setToolTip(QStringLiteral("Ins=Insertar registro Del=Borrar registro"));
    // The grid gets a lambda rather than a value, so it can query the form's edit state whenever
    // it needs it.
    productos_ = new ReplaceAllLinkGrid(sprProductos, productosSettings(config_),
                                        [this] { return Formas.Edicion(); }, this);
    sprProductos->setColHeaderText(1, QStringLiteral("ID"));
    sprProductos->setColHeaderText(2, QStringLiteral("Producto"));
    sprProductos->setColHeaderText(3, QStringLiteral(" "));
    sprProductos->setCellType(grid::GridRange::wholeColumn(1), grid::GridCellType::Number);
    sprProductos->setDecimals(grid::GridRange::wholeColumn(1), 0);
    sprProductos->setColWidth(1, 8);
    sprProductos->setColWidth(2, 30);
    sprProductos->setColWidth(3, 3);
    sprProductos->setMinimumSize(440, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // The stretch factor 1 gives the grid all height beyond the name frame.
    layout->addWidget(sprProductos, 1);

    // Only the key and the name are bound, and both column names come from the chosen set.
    bindField(txtId, config_.keyColumn);
    bindField(TxtNombre, config_.nameColumn);
}

void OpGpoPromocional::Llenar_Spread() { refrescarVinculos(); }

bool OpGpoPromocional::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

// For the promotional set this gives Nombre_Gpo_Promocional= followed by the sqlText of the typed
// name.
QString OpGpoPromocional::asignaciones() { return config_.nameColumn + u'=' + data::sqlText(TxtNombre->text()); }

// Puts the product grid into edit mode and passes whether the group is new.
void OpGpoPromocional::prepararEdicion(bool nuevo) { productos_->startEdit(nuevo); }

void OpGpoPromocional::llenarVinculos(std::optional<qint32> clave) { productos_->fill(clave); }

// A refused product row (a product twice) is reported and skipped; the other rows are written.
void OpGpoPromocional::guardarVinculos(qint32 clave, bool nuevo) { runPlan(productos_->savePlan(clave, !nuevo), rs(), llaveRepetida()); }

void OpGpoPromocional::borrarVinculos(qint32 clave) {
    // Deletes every link row of the group; for example, clave 3 in the gift set gives
    // ID_Grupo_Obsequio=3 on Detalle_Gpo_Obsequios.
    data::Acceso_Datos().Borrar(rs(), config_.linkTable, std::nullopt,
                                config_.keyColumn + u'=' + QString::number(clave), false);
}

// Ends the product grid's edit mode. With no tab widget here, there is nothing else to re-enable.
void OpGpoPromocional::terminarEdicion() { productos_->endEdit(); }

}  // namespace rules
