/*
 * Builds the submenus record window: a frame holding the id, the upper-case name and the fixed
 * flag, a grid of the menus that show the submenu, and a grid of its products with an order
 * number. Both grids are RowStateLinkGrid instances that read the form's editing and new-record
 * state through lambdas. Filling, starting and ending an edit, and saving always go to both grids,
 * with the menu statements placed before the product statements in one plan. Deleting removes the
 * submenu's rows from both link tables.
 */
#include "catalog/OpSubmenu.h"

#include "forms/framework/LinkGrids.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "grid/Grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

using grid::Grid;
using grid::GridCellType;
using grid::GridRange;

namespace {

// Base form settings: the SubMenu table keyed by ID_SubMenu, filtered on id and name with no join.
RecordForm::Settings submenuSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("SubMenus");
    s.table = QStringLiteral("SubMenu");
    s.keyColumn = QStringLiteral("ID_SubMenu");
    s.duplicateText = QStringLiteral("Ya existe el nombre del submenu");
    s.filterTable = QStringLiteral("SubMenu WHERE");
    s.filterFields = {{QStringLiteral("Id SubMenu"), QStringLiteral("ID_SubMenu"), QStringLiteral("ID_SubMenu")},
                      {QStringLiteral("Nombre"), QStringLiteral("Nombre_SubMenu"), QStringLiteral("Nombre_SubMenu")}};
    s.hasLinks = true;
    return s;
}

// The menu grid has no value column. Only the menu name column (3) unlocks, and only on a new row,
// so an existing link can only be kept or removed. A menu linked twice is reported with
// duplicateText.
RowStateLinkGrid::Settings menusSettings() {
    RowStateLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT SubMenuXMenu.ID_Menu,ID_SubMenu,Nombre_Menu,' ' AS M FROM SubMenuXMenu,Menu "
        "WHERE SubMenuXMenu.ID_Menu=Menu.ID_Menu AND ID_SubMenu=");
    s.keyCol = 1;
    s.nameCol = 3;
    s.stateCol = 4;
    s.comboQuery = QStringLiteral("SELECT ID_Menu,Nombre_Menu FROM Menu ORDER BY Nombre_Menu");
    s.table = QStringLiteral("SubMenuXMenu");
    s.masterColumn = QStringLiteral("ID_SubMenu");
    s.linkedColumn = QStringLiteral("ID_Menu");
    s.insertColumns = QStringLiteral("ID_Menu,ID_SubMenu");
    s.insertUnlocks = {3};
    s.duplicateText = QStringLiteral("Se intento asignar mas de una vez el submenu a un menu");
    return s;
}

// The product grid takes the product key from column 2, which is typed or picked and resolved
// against Producto.Nombre_Completo, or else reported with notFound. Column 3 holds the name,
// column 4 is the NULL button column, column 5 the blank state, and column 6 the integer Orden.
RowStateLinkGrid::Settings productosSettings() {
    RowStateLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT ID_Submenu,ProductosXSubmenu.ID_Producto,Nombre_Completo,NULL,' ',Orden "
        "FROM ProductosXSubmenu,Producto WHERE ProductosXSubmenu.ID_Producto=Producto.ID_Producto AND ID_SubMenu=");
    s.keyCol = 2;
    s.nameCol = 3;
    s.buttonCol = 4;
    s.stateCol = 5;
    s.valueCol = 6;
    s.table = QStringLiteral("ProductosXSubmenu");
    s.masterColumn = QStringLiteral("ID_SubMenu");
    s.linkedColumn = QStringLiteral("ID_Producto");
    s.insertColumns = QStringLiteral("ID_Producto,ID_SubMenu,Orden");
    s.valueColumn = QStringLiteral("Orden");
    s.valueKind = RowStateLinkGrid::ValueKind::Integer;
    // A new row unlocks the key and order columns; an existing row unlocks only the order.
    s.insertUnlocks = {2, 6};
    s.editUnlocks = {6};
    s.lookupTable = QStringLiteral("Producto");
    s.lookupName = QStringLiteral("Nombre_Completo");
    s.lookupKey = QStringLiteral("ID_Producto");
    s.notFound = QStringLiteral("La clave del producto no existe");
    s.pickMode = PickMode::Products;
    s.deletesFirst = true;
    s.duplicateText = QStringLiteral("Se intento asignar mas de una vez el producto a un submenu");
    return s;
}

}  // namespace

OpSubmenu::OpSubmenu(QWidget* parent) : RecordForm(submenuSettings(), parent) {
    setObjectName(QStringLiteral("OpSubmenu"));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id SubMenu:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del submenu"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del submenu"));
    chkFijo = new QCheckBox(QStringLiteral("Fijo:"), this);
    chkFijo->setObjectName(QStringLiteral("chkFijo"));
    // Qt::RightToLeft places the caption to the left of the box.
    chkFijo->setLayoutDirection(Qt::RightToLeft);   // the caption on the left of the box
    chkFijo->setEnabled(false);

    sprMenus = new Grid(this);
    sprMenus->setObjectName(QStringLiteral("sprMenus"));
    // Four columns with no rows to start; the two key columns and the state column are hidden.
    sprMenus->setMaxCols(4);
    sprMenus->setMaxRows(0);
    const QStringList menuHeadings = {QStringLiteral("ID_Menu"), QStringLiteral("ID_SubMenu"), QStringLiteral("Menu"),
                                      QStringLiteral("Modificacion")};
    // Headings are indexed from 0 and columns from 1.
    for (int c = 1; c <= 4; ++c) sprMenus->setColHeaderText(c, menuHeadings[c - 1]);
    sprMenus->setColHidden(1, true);
    sprMenus->setColHidden(2, true);
    sprMenus->setColHidden(4, true);
    sprMenus->setColWidth(3, 24);

    sprProductos = new Grid(this);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setMaxCols(6);
    sprProductos->setMaxRows(0);
    const QStringList productHeadings = {QStringLiteral("ID_Submenu"), QStringLiteral("Clave"),
                                         QStringLiteral("Producto"), QStringLiteral(" "),
                                         QStringLiteral("Modificacion"), QStringLiteral("Orden")};
    for (int c = 1; c <= 6; ++c) sprProductos->setColHeaderText(c, productHeadings[c - 1]);
    sprProductos->setColHidden(1, true);
    sprProductos->setColHidden(5, true);
    sprProductos->setColWidth(2, 8);
    sprProductos->setColWidth(3, 30);
    sprProductos->setColWidth(4, 3);
    sprProductos->setColWidth(6, 8);
    // The key column takes whole numbers from 0 to 2147483647, the largest qint32, and Orden takes
    // 0 to 32767.
    sprProductos->setCellType(GridRange::wholeColumn(2), GridCellType::Number);
    sprProductos->setDecimals(GridRange::wholeColumn(2), 0);
    sprProductos->setNumberRange(GridRange::wholeColumn(2), 0, 2147483647);
    sprProductos->setCellType(GridRange::wholeColumn(6), GridCellType::Number);
    sprProductos->setDecimals(GridRange::wholeColumn(6), 0);
    sprProductos->setNumberRange(GridRange::wholeColumn(6), 0, 32767);

    // Both grids query the form on each call rather than keeping copies of its state.
    auto editing = [this] { return Formas.Edicion(); };
    auto nuevo = [this] { return nuevoRegistro(); };
    menus_ = new RowStateLinkGrid(sprMenus, menusSettings(), editing, nuevo, this);
    productos_ = new RowStateLinkGrid(sprProductos, productosSettings(), editing, nuevo, this);

    auto* fields = new QGridLayout(frame);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(txtId, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(TxtNombre, 1, 1);
    fields->addWidget(chkFijo, 2, 0, 1, 2, Qt::AlignLeft);
    TxtNombre->setMinimumWidth(220);
    auto* top = new QHBoxLayout;
    top->addWidget(frame);
    top->addWidget(sprMenus, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sprProductos, 1);
    resize(640, 440);

    bindField(txtId, QStringLiteral("ID_SubMenu"));
    bindField(TxtNombre, QStringLiteral("Nombre_SubMenu"));
    bindField(chkFijo, QStringLiteral("SubMenu_Fijo"));
}

OpSubmenu::~OpSubmenu() = default;

void OpSubmenu::Llenar_Menus() { menus_->fill(claveActual()); }

void OpSubmenu::Llenar_Productos() { productos_->fill(claveActual()); }

void OpSubmenu::llenarVinculos(std::optional<qint32> clave) {
    menus_->fill(clave);
    productos_->fill(clave);
}

// Only the name is required; when it is empty, the result of falta is returned.
bool OpSubmenu::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

// Only the product grid is checked, because the menu grid has no value column.
bool OpSubmenu::valoresValidos() { return productos_->checkValues(); }

QString OpSubmenu::asignaciones() {
    // Gives the SET list, for example "Nombre_SubMenu='X',SubMenu_Fijo=1", with the name quoted by
    // sqlText.
    return QStringLiteral("Nombre_SubMenu=") + data::sqlText(TxtNombre->text()) + QStringLiteral(",SubMenu_Fijo=") +
           (chkFijo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void OpSubmenu::prepararEdicion(bool nuevo) {
    menus_->startEdit(nuevo);
    productos_->startEdit(nuevo);
}

void OpSubmenu::terminarEdicion() {
    menus_->endEdit();
    productos_->endEdit();
}

// Menu statements come before product statements in one plan, run with the duplicate-key handling
// from llaveRepetida.
void OpSubmenu::guardarVinculos(qint32 clave, bool nuevo) {
    SavePlan plan = menus_->savePlan(clave, nuevo);
    plan += productos_->savePlan(clave, nuevo);
    runPlan(plan, rs(), llaveRepetida());
}

void OpSubmenu::borrarVinculos(qint32 clave) {
    // For key 4, both deletes use the condition "ID_SubMenu=4".
    const QString condicion = QStringLiteral("ID_SubMenu=") + QString::number(clave);
    // The second goes on after a refused first, never after one another session stopped.
    runPlan({{LinkStatement::Kind::Delete, QStringLiteral("SubMenuXMenu"), {}, {}, condicion, {}},
             {LinkStatement::Kind::Delete, QStringLiteral("ProductosXSubMenu"), {}, {}, condicion, {}}},
            rs());
}

}  // namespace catalog
