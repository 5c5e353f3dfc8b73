/*
 * Builds the products record window on a RecordForm, with a first tab for the product's own
 * columns and a second tab holding a tax grid and a menu-price grid, each driven by a
 * RowStateLinkGrid. The group and category combos do not bind to the record directly. Each is
 * paired with a hidden line edit that is bound to the column: picking an entry writes its key into
 * the box, and a change of the box selects the matching entry. In the same way, the hidden
 * txtBoton holds the stored caption, which is split into two editable lines, and a preview button
 * shows the result. The overrides supply the base form's required-field and value checks, the SET
 * list for the product row, and the fill, save plan and delete of both link grids, all run on
 * rs().
 */
#include "catalog/OpProductos.h"
#include "platform/TypingLimit.h"

#include "forms/framework/LinkGrids.h"
#include "catalog/ProductosBoton.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/Controls.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

using grid::Grid;
using grid::GridCellType;
using grid::GridRange;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Added as the last entry of the printer combo with key 0; picking it stores an empty value, and
// asignaciones writes NULL when this text is shown.
const QString kNinguno = QStringLiteral("NINGUNO");   // no printer group
// Added as the last entry of the modifier combo with key -1; asignaciones writes NULL when the
// chosen key is -1 rather than comparing this text.
const QString kNinguna = QStringLiteral("NINGUNA");   // no modifier group

// Settings for the base form: the Producto table keyed by ID_Producto, searched from the text box
// only, with a filter source that joins both group tables so the group names can be used as filter
// columns.
RecordForm::Settings productosSettings() {
    RecordForm::Settings s;
    s.findFromTextBoxOnly = true;
    s.caption = QStringLiteral("Productos");
    s.table = QStringLiteral("Producto");
    s.keyColumn = QStringLiteral("ID_Producto");
    s.duplicateText = QStringLiteral("Ya existe el producto");
    // The join uses plain equality on both group ids, so only products whose two group ids match a
    // row in each group table take part in filtering.
    s.filterTable = QStringLiteral(
        "Producto,Grupo_Modificadores,Grupo_Impresoras WHERE "
        "Producto.ID_Grupo_Modificadores=Grupo_Modificadores.ID_Grupo_Modificadores AND "
        "Producto.ID_Grupo_Impresoras=Grupo_Impresoras.ID_Grupo_Impresoras ");
    // Turns the one-letter state codes A, S, B and D into their names for the filter list; any
    // other code gives NULL from the CASE.
    const QString estado = QStringLiteral(
        "CASE Estado WHEN 'A' THEN 'Activo' WHEN 'S' THEN 'Sin existencia' WHEN 'B' THEN 'Bloqueado' WHEN 'D' "
        "THEN 'Descontinuado' END AS Estado");
    // Fills both expression slots of a FilterField with the same column or expression.
    auto field = [](const QString& caption, const QString& expression) {
        return FilterField{caption, expression, expression};
    };
    s.filterFields = {field(QStringLiteral("Id Producto"), QStringLiteral("ID_Producto")),
                      field(QStringLiteral("Nombre Completo"), QStringLiteral("Nombre_Completo")),
                      field(QStringLiteral("Nombre Botón"), QStringLiteral("Nombre_Boton")),
                      field(QStringLiteral("Nombre Cuenta"), QStringLiteral("Nombre_Cuenta")),
                      field(QStringLiteral("Existencia"), QStringLiteral("Existencia")),
                      field(QStringLiteral("Abierto"), QStringLiteral("Abierto")),
                      field(QStringLiteral("Especial"), QStringLiteral("Especial")),
                      field(QStringLiteral("Grupo Impresora"), QStringLiteral("Nombre_Grupo_Impresoras")),
                      field(QStringLiteral("Grupo Modificador"), QStringLiteral("Nombre_Grupo_Modificadores")),
                      field(QStringLiteral("Estado"), estado),
                      field(QStringLiteral("Paquete"), QStringLiteral("Paquete"))};
    s.hasLinks = true;
    return s;
}

// Settings for the tax grid. The fill query ends in "ID_Producto=", so a product key has to follow
// it. Its five selected columns land in grid columns 1 to 5: the tax type key (1), the product
// (2), the tax name (3), the include-in-price flag (4) and a blank state cell (5).
RowStateLinkGrid::Settings impuestosSettings() {
    RowStateLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT ImpuestosXProducto.ID_Tipo_Impuesto,ID_Producto,Nombre_Tipo_Impuesto,Incluir_en_precio,' ' "
        "FROM ImpuestosXProducto,Tipos_Impuesto "
        "WHERE ImpuestosXProducto.ID_Tipo_Impuesto=Tipos_Impuesto.ID_Tipo_Impuesto AND ID_Producto=");
    s.keyCol = 1;
    s.nameCol = 3;
    s.valueCol = 4;
    s.stateCol = 5;
    s.comboQuery = QStringLiteral(
        "SELECT ID_Tipo_Impuesto,Nombre_Tipo_Impuesto FROM Tipos_Impuesto ORDER BY Nombre_Tipo_Impuesto");
    s.table = QStringLiteral("ImpuestosXProducto");
    s.masterColumn = QStringLiteral("ID_Producto");
    s.linkedColumn = QStringLiteral("ID_Tipo_Impuesto");
    s.insertColumns = QStringLiteral("ID_Tipo_Impuesto,ID_Producto,Incluir_en_precio");
    s.valueColumn = QStringLiteral("Incluir_en_precio");
    s.valueKind = RowStateLinkGrid::ValueKind::Flag;
    s.valueDefault = QStringLiteral("0");
    s.missingKeyText = QStringLiteral("Falta el tipo de impuesto del renglón %1");
    // A new row unlocks the name and flag columns so a tax type can be picked; an existing row
    // unlocks only the flag.
    s.insertUnlocks = {3, 4};
    s.editUnlocks = {4};
    return s;
}

// Settings for the price grid, laid out like the tax grid: menu key (1), product (2), menu name
// (3), price as money (4), blank state (5). The value defaults to 0, and an existing row can only
// change its price.
RowStateLinkGrid::Settings preciosSettings() {
    RowStateLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT PreciosXMenu.ID_Menu,ID_Producto,Nombre_Menu,Precio,' ' AS M FROM PreciosXMenu,Menu "
        "WHERE PreciosXMenu.ID_Menu=Menu.ID_Menu AND ID_Producto=");
    s.keyCol = 1;
    s.nameCol = 3;
    s.valueCol = 4;
    s.stateCol = 5;
    s.comboQuery = QStringLiteral("SELECT ID_Menu,Nombre_Menu FROM Menu ORDER BY Nombre_Menu");
    s.table = QStringLiteral("PreciosXMenu");
    s.masterColumn = QStringLiteral("ID_Producto");
    s.linkedColumn = QStringLiteral("ID_Menu");
    s.insertColumns = QStringLiteral("ID_Menu,ID_Producto,Precio");
    s.valueColumn = QStringLiteral("Precio");
    s.valueKind = RowStateLinkGrid::ValueKind::Money;
    s.valueDefault = QStringLiteral("0");
    // The %1 receives the number of the row that has no menu.
    s.missingKeyText = QStringLiteral("Falta el menú del renglón %1");
    s.insertUnlocks = {3, 4};
    s.editUnlocks = {4};
    return s;
}

// The five columns of a product's link grid; the key, product and state columns are hidden.
void prepararGrid(Grid* grid, const QStringList& headings) {
    // The grid starts with no rows; filling adds them.
    grid->setMaxCols(5);
    grid->setMaxRows(0);
    // Headings are indexed from 0 and columns from 1, so the list needs at least five entries.
    for (int c = 1; c <= 5; ++c) grid->setColHeaderText(c, headings[c - 1]);
    grid->setColHidden(1, true);
    grid->setColHidden(2, true);
    grid->setColHidden(5, true);
}

// Makes a label whose tag names the control it labels.
QLabel* etiqueta(QWidget* parent, const QString& name, const QString& caption, const QString& forControl) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    forms::setTag(label, forControl);
    return label;
}

// Makes a tagged, length-limited text box. Like every field control made here, it starts locked
// (read-only), and locking is lifted elsewhere while editing.
QLineEdit* texto(QWidget* parent, const QString& name, const QString& tag, int maxLength, const QString& tooltip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    forms::setTag(box, tag);
    platform::setTypingLimit(box, maxLength);
    box->setToolTip(tooltip);
    box->setReadOnly(true);
    return box;
}

// Makes an invisible, read-only box that carries a bound column value for a combo or for the
// caption lines; when no limit is given it allows 32767 characters.
QLineEdit* oculto(QWidget* parent, const QString& name, int maxLength = 32767) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    platform::setTypingLimit(box, maxLength);
    box->setReadOnly(true);
    box->setVisible(false);
    return box;
}

// Makes a fixed-list combo tagged NoVacio that starts disabled.
QComboBox* lista(QWidget* parent, const QString& name, const QString& tooltip) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    forms::setTag(combo, QStringLiteral("NoVacio"));
    combo->setToolTip(tooltip);
    combo->setEnabled(false);
    return combo;
}

// Makes a check box that starts disabled.
QCheckBox* casilla(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setEnabled(false);
    return box;
}

// The item data of the combo's chosen entry as a key.
std::optional<qint32> claveElegida(const QComboBox* combo) {
    // An index of -1 means nothing is chosen. The key is then absent, just as it is when the item
    // data does not parse.
    if (combo->currentIndex() < 0) return std::nullopt;
    return parseKey(combo->currentData().toString());
}

// Gives the SQL literal 1 or 0 for a check box.
QString bandera(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Widgets must exist before the connections and bindings below use them, so the pages are built
// first.
OpProductos::OpProductos(QWidget* parent) : RecordForm(productosSettings(), parent) {
    setObjectName(QStringLiteral("OpProductos"));

    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Producto:"), QStringLiteral("txtId"));
    // Creates the base form's txtId used in the layout below.
    crearTxtId(QStringLiteral("Identificadro del producto"));
    auto* label2 =
        crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre Completo:"), QStringLiteral("TxtCompleto"));
    // Required, up to 25 characters.
    TxtCompleto = crearTexto(QStringLiteral("TxtCompleto"), QStringLiteral("NoVacio"), 25,
                             QStringLiteral("Nombre que se utiliza en los reportes"));
    TabProductos = new QTabWidget(this);
    TabProductos->setObjectName(QStringLiteral("TabProductos"));
    // Pages are made without a parent; addTab reparents them to the tab widget.
    auto* generales = new QWidget;
    generales->setObjectName(QStringLiteral("Generales"));
    auto* impuestosYPrecios = new QWidget;
    impuestosYPrecios->setObjectName(QStringLiteral("ImpuestosYPrecios"));
    TabProductos->addTab(generales, QStringLiteral("Generales"));
    TabProductos->addTab(impuestosYPrecios, QStringLiteral("&Impuestos y Precios"));
    // Creates the combos, the hidden boxes and the caption lines that the connections below
    // dereference.
    crearGenerales(generales);
    // Creates impuestos_ and menus_, which the fill, save and edit overrides use.
    crearImpuestosYPrecios(impuestosYPrecios);

    auto* top = new QGridLayout;
    top->addWidget(label1, 0, 0);
    top->addWidget(txtId, 0, 1);
    top->addWidget(label2, 1, 0);
    top->addWidget(TxtCompleto, 1, 1);
    txtId->setMaximumWidth(90);
    TxtCompleto->setMinimumWidth(240);
    top->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TabProductos, 1);
    resize(620, 420);

    // The combos follow their hidden boxes (a record shown) and write them (an entry chosen).
    connect(cmbCategoria, &QComboBox::activated, this, [this] {
        // The category has no "none" entry, so an empty choice leaves the stored key as it was.
        if (!cmbCategoria->currentText().isEmpty()) txtCategoria->setText(cmbCategoria->currentData().toString());
    });
    connect(txtCategoria, &QLineEdit::textChanged, this, [this](const QString& value) {
        // An emptied category box leaves the combo on its current entry, unlike the groups, which
        // switch to their "none" entry.
        if (!value.isEmpty()) grupoMostrado(cmbCategoria, value, QString());
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so grupoMostrado writing
    // the combo does not loop back into the hidden box.
    connect(cmbImpresoras, &QComboBox::activated, this, [this] { grupoElegido(cmbImpresoras, txtImpresoras, kNinguno); });
    connect(txtImpresoras, &QLineEdit::textChanged, this,
            [this](const QString& value) { grupoMostrado(cmbImpresoras, value, kNinguno); });
    connect(cmbModificadores, &QComboBox::activated, this,
            [this] { grupoElegido(cmbModificadores, txtModificador, kNinguna); });
    connect(txtModificador, &QLineEdit::textChanged, this,
            [this](const QString& value) { grupoMostrado(cmbModificadores, value, kNinguna); });
    // A newly bound stored caption is split into the two lines, and each line change then
    // refreshes the preview.
    connect(txtBoton, &QLineEdit::textChanged, this, [this](const QString& stored) { botonGuardadoCambio(stored); });
    for (QLineEdit* line : txtBotonU) connect(line, &QLineEdit::textChanged, this, [this] { lineaCambio(); });

    // Load: the lists of the combos (read again after the connection was opened anew), then, by the
    // record-window pattern, the grids' lists and the window recordset. Each list shows the current
    // row's value once filled.
    const auto lista = [this](QComboBox* combo, QLineEdit* oculto, const QString& sql, const QString& ninguno,
                              const QVariant& claveNinguno) {
        // Each reload rebuilds the list from scratch. For the groups, it then adds the "none"
        // entry and selects it, so that an empty hidden box shows "none". Finally it reselects the
        // entry matching the hidden box, if that box holds a value.
        listaDeVentana([this, combo, oculto, sql, ninguno, claveNinguno] {
            combo->clear();
            data::Llena_Combo(combo, sql);
            if (!ninguno.isEmpty()) {
                // The printers use key 0 and the modifiers use key -1 for their "none" entry.
                combo->addItem(ninguno, claveNinguno);
                combo->setCurrentIndex(combo->count() - 1);
            }
            if (!oculto->text().isEmpty()) grupoMostrado(combo, oculto->text(), ninguno);
        });
    };
    lista(cmbImpresoras, txtImpresoras,
          QStringLiteral("SELECT Nombre_Grupo_Impresoras,ID_Grupo_Impresoras FROM Grupo_Impresoras "
                         "ORDER BY Nombre_Grupo_Impresoras"),
          kNinguno, 0);
    lista(cmbModificadores, txtModificador,
          QStringLiteral("SELECT Nombre_Grupo_Modificadores,ID_Grupo_Modificadores FROM "
                         "Grupo_Modificadores ORDER BY Nombre_Grupo_Modificadores"),
          kNinguna, -1);
    // No "none" entry and no key, because ninguno is empty.
    lista(cmbCategoria, txtCategoria,
          QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria ORDER BY Nombre_Categoria"), QString(),
          QVariant());

    // Group and category columns bind to the hidden boxes, not to the combos, and the state column
    // binds to the hidden code box TxtEstado.
    bindField(txtId, QStringLiteral("ID_Producto"));
    bindField(TxtCompleto, QStringLiteral("Nombre_Completo"));
    bindField(txtBoton, QStringLiteral("Nombre_Boton"));
    bindField(txtCuenta, QStringLiteral("Nombre_Cuenta"));
    bindField(txtCategoria, QStringLiteral("ID_Categoria"));
    bindField(txtExistencia, QStringLiteral("Existencia"));
    bindField(chkAbierto, QStringLiteral("Abierto"));
    bindField(txtImpresoras, QStringLiteral("ID_Grupo_Impresoras"));
    bindField(txtModificador, QStringLiteral("ID_Grupo_Modificadores"));
    bindField(TxtEstado, QStringLiteral("Estado"));
    bindField(chkPaquete, QStringLiteral("Paquete"));
    bindField(chkEspecial, QStringLiteral("Especial"));
}

OpProductos::~OpProductos() = default;

void OpProductos::crearGenerales(QWidget* page) {
    // Created in the order the required-field check reports them: state, stock, bill name,
    // modifier group, printer group, category.
    auto* lblBoton = etiqueta(page, QStringLiteral("Label3"), QStringLiteral("Nombre Botón:"), QStringLiteral("txtBoton"));
    const QString botonTip = QStringLiteral("Nombre que se despliega en los botones");
    txtBotonU[0] = texto(page, QStringLiteral("txtBotonU"), QStringLiteral("NoVacio"), 10, botonTip);
    txtBotonU[1] = texto(page, QStringLiteral("txtBotonU"), QString(), 10, botonTip);
    for (int i = 0; i < 2; ++i) txtBotonU[size_t(i)]->setProperty("Index", i);
    txtBoton = oculto(page, QStringLiteral("txtBoton"), 22);
    txtBoton->setToolTip(botonTip);
    // NoFocus keeps the preview out of the tab chain; it only shows the caption.
    cmdBoton = new QPushButton(QStringLiteral("Boton"), page);
    cmdBoton->setObjectName(QStringLiteral("cmdBoton"));
    cmdBoton->setFocusPolicy(Qt::NoFocus);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    tahoma.setBold(true);
    cmdBoton->setFont(tahoma);
    cmdBoton->setStyleSheet(QStringLiteral("QPushButton { background-color: #99CCFF; color: black; }"));
    cmdBoton->setMinimumSize(90, 50);

    auto* lblEstado = etiqueta(page, QStringLiteral("Label4"), QStringLiteral("Estado:"), QStringLiteral("CmbEstado"));
    // Pairs the combo of state names with the hidden box holding the code (A, S, B or D) that is
    // bound to Estado.
    const auto estado = forms::crearListaCodigos(page, QStringLiteral("CmbEstado"), QStringLiteral("TxtEstado"),
                                                 {{QStringLiteral("A"), QStringLiteral("Activo")},
                                                  {QStringLiteral("S"), QStringLiteral("Sin existencia")},
                                                  {QStringLiteral("B"), QStringLiteral("Bloqueado")},
                                                  {QStringLiteral("D"), QStringLiteral("Descontinuado")}},
                                                 QString());
    CmbEstado = estado.lista;
    TxtEstado = estado.codigo;
    forms::setTag(CmbEstado, QStringLiteral("NoVacio"));
    auto* lblExistencia =
        etiqueta(page, QStringLiteral("Label5"), QStringLiteral("Existencia:"), QStringLiteral("txtExistencia"));
    // Numeric and required, 4 characters; valoresValidos checks the value further.
    txtExistencia = texto(page, QStringLiteral("txtExistencia"), QStringLiteral("NumericoNoVacio"), 4,
                          QStringLiteral("Cantidad de producto que se puede vender"));
    auto* lblCuenta = etiqueta(page, QStringLiteral("Label6"), QStringLiteral("Nombre Comanda:"), QStringLiteral("txtCuenta"));
    txtCuenta = texto(page, QStringLiteral("txtCuenta"), QStringLiteral("NoVacio"), 20,
                      QStringLiteral("Nombre que se imprema en el recibo del cliente"));
    auto* lblModificadores = etiqueta(page, QStringLiteral("Label7"), QStringLiteral("Gpo. Modificadores:"),
                                      QStringLiteral("cmbModificadores"));
    cmbModificadores = lista(page, QStringLiteral("cmbModificadores"),
                             QStringLiteral("Grupo de modificadores para ser usados por este producto"));
    txtModificador = oculto(page, QStringLiteral("txtModificador"));
    auto* lblImpresoras =
        etiqueta(page, QStringLiteral("Label8"), QStringLiteral("Gpo. Impresoras:"), QStringLiteral("cmbImpresoras"));
    cmbImpresoras = lista(page, QStringLiteral("cmbImpresoras"),
                          QStringLiteral("Grupo de impresoras en las que se imprime las ordenes para el prodocuto"));
    txtImpresoras = oculto(page, QStringLiteral("txtImpresoras"));
    auto* lblCategoria = etiqueta(page, QStringLiteral("Label9"), QStringLiteral("Categoría:"), QStringLiteral("cmbCategoria"));
    cmbCategoria = lista(page, QStringLiteral("cmbCategoria"), QStringLiteral("Categoría del producto"));
    txtCategoria = oculto(page, QStringLiteral("txtCategoria"));
    chkAbierto = casilla(page, QStringLiteral("chkAbierto"), QStringLiteral("Precio Abierto"));
    chkAbierto->setToolTip(QStringLiteral("Indica si el producto no esta en el menu normal y se debe preparar especial"));
    chkPaquete = casilla(page, QStringLiteral("chkPaquete"), QStringLiteral("Paquete:"));
    chkEspecial = casilla(page, QStringLiteral("chkEspecial"), QStringLiteral("Especial"));

    auto* g = new QGridLayout(page);
    g->addWidget(lblBoton, 0, 0);
    g->addWidget(txtBotonU[0], 0, 1);
    g->addWidget(txtBotonU[1], 1, 1);
    // The preview spans the two caption rows.
    g->addWidget(cmdBoton, 0, 2, 2, 1, Qt::AlignLeft);
    g->addWidget(lblCuenta, 2, 0);
    g->addWidget(txtCuenta, 2, 1);
    g->addWidget(lblCategoria, 3, 0);
    g->addWidget(cmbCategoria, 3, 1);
    g->addWidget(lblExistencia, 4, 0);
    g->addWidget(txtExistencia, 4, 1);
    g->addWidget(chkAbierto, 4, 2);
    g->addWidget(lblImpresoras, 5, 0);
    g->addWidget(cmbImpresoras, 5, 1);
    g->addWidget(lblModificadores, 6, 0);
    g->addWidget(cmbModificadores, 6, 1);
    g->addWidget(lblEstado, 7, 0);
    g->addWidget(CmbEstado, 7, 1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chkPaquete);
    flags->addWidget(chkEspecial);
    flags->addStretch();
    g->addLayout(flags, 7, 2);
    g->setColumnStretch(3, 1);
    g->setRowStretch(8, 1);
    txtExistencia->setMaximumWidth(60);
    // Tab goes through the page as it is laid out (the controls were created in another order).
    QWidget* const order[] = {txtBotonU[0],  txtBotonU[1],     txtCuenta, cmbCategoria, txtExistencia, chkAbierto,
                              cmbImpresoras, cmbModificadores, CmbEstado, chkPaquete, chkEspecial};
    // Chains each widget to the next: 11 widgets give 10 setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void OpProductos::crearImpuestosYPrecios(QWidget* page) {
    auto* lblImpuestos = new QLabel(QStringLiteral("Impuestos"), page);
    sprImpuestos = new Grid(page);
    sprImpuestos->setObjectName(QStringLiteral("sprImpuestos"));
    prepararGrid(sprImpuestos, {QStringLiteral("ID_Tipo_Impuesto"), QStringLiteral("ID_Producto"),
                                QStringLiteral("Impuesto"), QStringLiteral("Incluir"), QStringLiteral("Modificacion")});
    // Check cells hold the include-in-price flag (the Flag value kind).
    sprImpuestos->setCellType(GridRange::wholeColumn(4), GridCellType::Check);
    sprImpuestos->setCaption(GridRange::wholeColumn(4), QStringLiteral("Incluir en Precio"));
    sprImpuestos->setColWidth(3, 26.12);
    sprImpuestos->setColWidth(4, 17);

    auto* lblPrecios = new QLabel(QStringLiteral("Precios"), page);
    sprMenus = new Grid(page);
    sprMenus->setObjectName(QStringLiteral("sprMenus"));
    prepararGrid(sprMenus, {QStringLiteral("ID_Menu"), QStringLiteral("ID_Producto"), QStringLiteral("Menu"),
                            QStringLiteral("Precio"), QStringLiteral("Modificacion")});
    // Prices are exact to four decimals, typed and shown with "." whatever the system's locale.
    sprMenus->setCellType(GridRange::wholeColumn(4), GridCellType::Currency);
    // Four decimals between 0 and 99999999.9999, with a $ sign and thousands grouping.
    sprMenus->setDecimals(GridRange::wholeColumn(4), 4);
    sprMenus->setCurrencySymbol(GridRange::wholeColumn(4), QStringLiteral("$"));
    sprMenus->setThousandsSeparator(GridRange::wholeColumn(4), true);
    sprMenus->setNumberRange(GridRange::wholeColumn(4), 0, 99999999.9999);
    sprMenus->setColWidth(3, 26.25);
    sprMenus->setColWidth(4, 16);

    // Both grids ask the form each time whether it is editing or holding a new record, instead of
    // keeping copies of that state.
    auto editing = [this] { return Formas.Edicion(); };
    auto nuevo = [this] { return nuevoRegistro(); };
    // Both grids are children of the form.
    impuestos_ = new RowStateLinkGrid(sprImpuestos, impuestosSettings(), editing, nuevo, this);
    menus_ = new RowStateLinkGrid(sprMenus, preciosSettings(), editing, nuevo, this);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblImpuestos);
    layout->addWidget(sprImpuestos, 1);
    layout->addWidget(lblPrecios);
    layout->addWidget(sprMenus, 1);
}

// --- Combos ----------------------------------------------------------------------------------

void OpProductos::grupoElegido(QComboBox* combo, QLineEdit* hidden, const QString& ninguno) {
    // Choosing the "none" entry, or an entry with no text, clears the hidden box. Any other entry
    // stores its item data, so an entry with key 7 stores "7".
    const QString text = combo->currentText();
    hidden->setText(text.isEmpty() || text == ninguno ? QString() : combo->currentData().toString());
}

// Selects the entry whose key equals value. An empty value selects the "none" entry.
void OpProductos::grupoMostrado(QComboBox* combo, const QString& value, const QString& ninguno) {
    if (value.isEmpty()) {
        combo->setCurrentIndex(combo->findText(ninguno, Qt::MatchExactly));
        return;
    }
    // If the value does not parse as a key, the loop never runs and the combo ends up with no
    // selection.
    const auto wanted = parseKey(value);
    int found = -1;
    for (int i = 0; wanted && i < combo->count(); ++i) {
        // The "none" entry is skipped, so a stored 0 or -1 does not select it; only an empty value
        // does.
        if (combo->itemText(i) == ninguno) continue;
        if (parseKey(combo->itemData(i).toString()) == wanted) {
            found = i;
            break;
        }
    }
    // No match gives index -1, which shows an empty combo.
    combo->setCurrentIndex(found);
}

// --- Button caption --------------------------------------------------------------------------

QString OpProductos::botonGuardado() const { return unirBoton(txtBotonU[0]->text(), txtBotonU[1]->text()); }

// Splits the stored caption into its two lines. Each setText fires lineaCambio, so the preview
// ends up showing both new lines.
void OpProductos::botonGuardadoCambio(const QString& guardado) {
    const LineasBoton lineas = separaBoton(guardado);
    txtBotonU[1]->setText(lineas.linea2);
    txtBotonU[0]->setText(lineas.linea1);
}

// Rebuilds the preview button's text from the two current lines.
void OpProductos::lineaCambio() { cmdBoton->setText(vistaBoton(txtBotonU[0]->text(), txtBotonU[1]->text())); }

// --- Grids -----------------------------------------------------------------------------------

void OpProductos::Llenar_Impuestos() { impuestos_->fill(claveActual()); }

void OpProductos::Llenar_Menus() { menus_->fill(claveActual()); }

// Both grids receive the same key; an absent key is passed through unchanged.
void OpProductos::llenarVinculos(std::optional<qint32> clave) {
    impuestos_->fill(clave);
    menus_->fill(clave);
}

// The tax statements are followed by the price statements in one plan, so a single runPlan call
// writes both link tables.
void OpProductos::guardarVinculos(qint32 clave, bool nuevo) {
    SavePlan plan = impuestos_->savePlan(clave, nuevo);
    plan += menus_->savePlan(clave, nuevo);
    runPlan(plan, rs(), llaveRepetida());
}

void OpProductos::borrarVinculos(qint32 clave) {
    // For key 12, both deletes use the condition "ID_Producto=12".
    const QString condicion = QStringLiteral("ID_Producto=") + QString::number(clave);
    // The second goes on after a refused first, never after one another session stopped.
    runPlan({{LinkStatement::Kind::Delete, QStringLiteral("ImpuestosXProducto"), {}, {}, condicion, {}},
             {LinkStatement::Kind::Delete, QStringLiteral("PreciosXMenu"), {}, {}, condicion, {}}},
            rs());
}

// --- Edit and save ---------------------------------------------------------------------------

void OpProductos::prepararNuevo() {
    // A new product starts unchecked and Active ("A"), with no category or group chosen. Unless
    // the user picks entries, asignaciones then writes NULL for all three keys.
    chkAbierto->setChecked(false);
    chkEspecial->setChecked(false);
    chkPaquete->setChecked(false);
    TxtEstado->setText(QStringLiteral("A"));
    cmbCategoria->setCurrentIndex(-1);
    cmbImpresoras->setCurrentIndex(-1);
    cmbModificadores->setCurrentIndex(-1);
    // Returns to the Generales tab so the first field is visible.
    TabProductos->setCurrentIndex(0);
}

void OpProductos::prepararEdicion(bool nuevo) {
    // The tax grid and the price grid are both started with the same new-or-existing flag.
    impuestos_->startEdit(nuevo);
    menus_->startEdit(nuevo);
}

void OpProductos::terminarEdicion() {
    // The lines and the group combos show the row again: binding back a value equal to the one
    // the hidden box already holds is no change, so an edit dropped by Cancel would stay shown
    // (and be saved by the next modify).
    botonGuardadoCambio(txtBoton->text());
    grupoMostrado(cmbImpresoras, txtImpresoras->text(), kNinguno);
    grupoMostrado(cmbModificadores, txtModificador->text(), kNinguna);
    // Editing ends with the tabs and the preview button enabled again.
    TabProductos->setEnabled(true);
    cmdBoton->setEnabled(true);
    impuestos_->endEdit();
    menus_->endEdit();
}

QWidget* OpProductos::primerCampo() const { return TxtCompleto; }

bool OpProductos::camposCompletos() {
    // One blank between the words ("Falta el campo de Nombre Comanda").
    if (!Formas.Revisar_Campos_Obligatorios(QStringLiteral("de "))) return false;
    // Line 1 of the caption is required too: a product needs a caption on its button.
    if (txtBotonU[0]->text().isEmpty()) {
        // Shows the Generales tab so the empty caption line can be seen behind the message.
        TabProductos->setCurrentIndex(0);
        platform::MsgBoxAbout(txtBotonU[0], QStringLiteral("Falta el campo de Nombre Botón"));
        return false;
    }
    return true;
}

// Stock is converted with 3 decimals and rejected if it does not convert, if it is negative, or if
// the text before the "." has more than four digits; so 9999.999 passes and 10000 fails.
bool OpProductos::valoresValidos() {
    const auto existencia = decimalSql(txtExistencia->text(), 3);
    if (!existencia || existencia->startsWith(u'-') || existencia->section(u'.', 0, 0).size() > 4) {
        TabProductos->setCurrentIndex(0);
        platform::MsgBoxAbout(txtExistencia, QStringLiteral("La existencia no es un número válido"));
        return false;
    }
    // On failure, opens the second tab and focuses the grid that refused.
    auto revisar = [this](RowStateLinkGrid* grid) {
        if (grid->checkValues()) return true;
        TabProductos->setCurrentIndex(1);
        grid->grid()->setFocus();
        return false;
    };
    // With &&, the price grid is checked only once the tax grid has passed.
    return revisar(impuestos_) && revisar(menus_);
}

// The joined caption is written into txtBoton only when it differs. Each write fires
// botonGuardadoCambio, which splits it back into the two lines.
void OpProductos::antesDeInsertar() {
    const QString guardado = botonGuardado();
    if (txtBoton->text() != guardado) txtBoton->setText(guardado);
}

QString OpProductos::asignaciones() {
    // Falls back to 0 if the stock does not convert; valoresValidos has already rejected that
    // case.
    const QString existencia = decimalSql(txtExistencia->text(), 3).value_or(QStringLiteral("0"));
    QString s = QStringLiteral("Nombre_Completo=") + data::sqlText(TxtCompleto->text()) + u',' +
                QStringLiteral("Nombre_Boton=") + data::sqlText(botonGuardado()) + u',' +
                QStringLiteral("Nombre_Cuenta=") + data::sqlText(txtCuenta->text()) + u',' +
                QStringLiteral("Existencia=") + existencia + u',' + QStringLiteral("Abierto=") + bandera(chkAbierto) +
                QStringLiteral(",Especial=") + bandera(chkEspecial) + u',';
    const auto impresoras = claveElegida(cmbImpresoras);
    // NULL when "NINGUNO" is shown or nothing is chosen; otherwise the key, for example
    // "ID_Grupo_Impresoras=5,".
    if (cmbImpresoras->currentText() == kNinguno || !impresoras)
        s += QStringLiteral("ID_Grupo_Impresoras=NULL,");
    else
        s += QStringLiteral("ID_Grupo_Impresoras=") + QString::number(*impresoras) + u',';
    const auto modificadores = claveElegida(cmbModificadores);
    // The modifier "none" entry is recognised by its key -1, not by its text; an absent key also
    // gives NULL.
    if (!modificadores || *modificadores == -1)
        s += QStringLiteral("ID_Grupo_Modificadores=NULL,");
    else
        s += QStringLiteral("ID_Grupo_Modificadores=") + QString::number(*modificadores) + u',';
    // Category is NULL when no entry is selected, and Paquete comes last without a trailing comma.
    const auto categoria = claveElegida(cmbCategoria);
    s += QStringLiteral("Estado=") + data::sqlText(TxtEstado->text()) + u',' + QStringLiteral("ID_Categoria=") +
         (categoria ? QString::number(*categoria) : QStringLiteral("NULL")) + u',' + QStringLiteral("Paquete=") +
         bandera(chkPaquete);
    return s;
}

}  // namespace catalog
