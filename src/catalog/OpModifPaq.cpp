/*
 * The section dialog that the packages window opens. The constructor builds the name box, the
 * count box and a replace-all link grid for the section's products, and cargarSeccion fills them
 * from the stored row. aceptar checks the boxes and calls guardar, which opens a transaction,
 * writes the section row through guardarSeccion, and then writes the grid's statements under the
 * key that call returns. mostrado_ holds the row as the dialog showed it, so an update writes only
 * the changed columns and can spot columns another session changed. ahora_ holds the row that a
 * refused save read, and ponerAlDia shows it with the person's own edits kept on top.
 */
#include "catalog/OpModifPaq.h"
#include "forms/framework/Lecturas.h"
#include "platform/TypingLimit.h"

#include "forms/framework/LinkGrids.h"
#include "forms/framework/RecordForm.h"
#include "centraldb/FieldValues.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/Clstxt_valida.h"
#include "forms/framework/Controls.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Settings for the products grid. The fill query ends in "ID_Seccion_Paquete=" so the section key
// can be appended to it, and its blank third column lines up with the grid's button column. The
// insert columns put the section key first, which matches masterFirst, and a typed product key is
// looked up in Producto by ID_Producto to get its Nombre_Completo, or shows the notFound text.
ReplaceAllLinkGrid::Settings productosDeSeccion() {
    ReplaceAllLinkGrid::Settings s;
    s.fillQuery = QStringLiteral(
        "SELECT ProductosXseccion.ID_Producto,Nombre_Completo,' ' FROM Producto,ProductosXseccion "
        "WHERE Producto.ID_Producto=ProductosXseccion.ID_Producto AND ID_Seccion_Paquete=");
    s.insertTable = QStringLiteral("ProductosXSeccion");
    s.insertColumns = QStringLiteral("ID_Seccion_Paquete,ID_Producto");
    s.masterFirst = true;
    s.deleteTable = QStringLiteral("ProductosXSeccion");
    s.masterColumn = QStringLiteral("ID_Seccion_Paquete");
    s.lookupTable = QStringLiteral("Producto");
    s.lookupName = QStringLiteral("Nombre_Completo");
    s.lookupKey = QStringLiteral("ID_Producto");
    s.notFound = QStringLiteral("La clave del producto no existe");
    s.pickMode = PickMode::Products;
    return s;
}

QLabel* caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

OpModifPaq::OpModifPaq(QWidget* parent, qint32 paquete) : QDialog(parent), paquete_(paquete) {
    setObjectName(QStringLiteral("OpModifPaq"));
    setWindowTitle(QStringLiteral("Alta Sección"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblId = new QLabel(this);
    lblId->setObjectName(QStringLiteral("lblId"));
    lblId->setFrameShape(QFrame::Box);
    lblId->setMinimumWidth(60);
    lblId->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    txtNombre = new QLineEdit(this);
    txtNombre->setObjectName(QStringLiteral("txtNombre"));
    platform::setTypingLimit(txtNombre, 25);
    forms::setTag(txtNombre, QStringLiteral("Mayusculas"));
    txtOrdenados = new QLineEdit(this);
    txtOrdenados->setObjectName(QStringLiteral("txtOrdenados"));
    txtOrdenados->setMaximumWidth(60);
    forms::setTag(txtOrdenados, QStringLiteral("NumericoNoSignosNoVacio"));

    sprProductos = new grid::Grid(this);
    sprProductos->setObjectName(QStringLiteral("sprProductos"));
    sprProductos->setToolTip(QStringLiteral("Ins=Insertar registro Del=Borrar registro"));
    sprProductos->setMaxCols(3);
    sprProductos->setColHeaderText(1, QStringLiteral("Clave"));
    sprProductos->setColHeaderText(2, QStringLiteral("Producto"));
    sprProductos->setColHeaderText(3, QStringLiteral(" "));
    sprProductos->setColWidth(1, 8);
    sprProductos->setColWidth(2, 28);
    sprProductos->setColWidth(3, 3);
    // Each cell of the third column is a button captioned "...", the column the fill query leaves
    // blank.
    sprProductos->setCellType(grid::GridRange::wholeColumn(3), grid::GridCellType::Button);
    sprProductos->setCaption(grid::GridRange::wholeColumn(3), QStringLiteral("..."));
    // The dialog is always editing.
    productos_ = new ReplaceAllLinkGrid(sprProductos, productosDeSeccion(), [] { return true; }, this);
    productos_->startEdit(false);

    CmdAceptar = new QPushButton(this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAceptar->setToolTip(QStringLiteral("Aceptar"));
    CmdAceptar->setAutoDefault(false);
    CmdCancelar = new QPushButton(this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdCancelar->setToolTip(QStringLiteral("Cancelar"));
    CmdCancelar->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(caption(QStringLiteral("ID Sección:"), this), 0, 0);
    fields->addWidget(lblId, 0, 1, Qt::AlignLeft);
    fields->addWidget(caption(QStringLiteral("Nombre:"), this), 1, 0);
    fields->addWidget(txtNombre, 1, 1, 1, 3);
    fields->addWidget(caption(QStringLiteral("Permitir:"), this), 2, 0);
    fields->addWidget(txtOrdenados, 2, 1);
    fields->addWidget(caption(QStringLiteral("arículos de esta sección"), this), 2, 2, 1, 2);
    fields->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdAceptar);
    buttons->addWidget(CmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(sprProductos, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    // Load: the count box gets its validator (digits only, a warning when left empty); the name
    // is typed in capitals.
    validaOrdenados_ = std::make_unique<forms::Clstxt_valida>();
    validaOrdenados_->Asigna(txtOrdenados);
    validaNombre_ = std::make_unique<forms::Clstxt_valida>();
    validaNombre_->Asigna(txtNombre);

    // Accept goes through aceptar so that validation and the save run before the dialog closes;
    // Cancel only rejects, and nothing is written.
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(CmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

OpModifPaq::~OpModifPaq() = default;

// The key and the name passed from the list are shown first. When the stored row is read they are
// replaced by its values; when no row comes back, the list's name stays and no baseline is
// recorded.
bool OpModifPaq::cargarSeccion(qint32 seccion, const QString& nombre) {
    lblId->setText(QString::number(seccion));
    txtNombre->setText(nombre);
    // Its name and count as stored now, and its products, under the caption of the package window
    // that opens it.
    std::optional<Renglon> leida;
    // Returns false when the read could not be done, and the retry prompt uses the caption of the
    // parent window.
    const bool ok = forms::leerConReintento(
        [&] {
            leida = leerRenglon(QStringLiteral("Secciones_Paquete"),
                                QStringLiteral("ID_Seccion_Paquete=") + QString::number(seccion), false);
        },
        forms::tituloDeVentana(parentWidget()));
    // A failed read of the section or of its products returns false before any baseline is
    // recorded.
    if (!ok || !productos_->fill(seccion)) return false;
    if (leida) {
        txtNombre->setText(centraldb::displayText(leida->value(QStringLiteral("nombre_seccion"))));
        txtOrdenados->setText(centraldb::displayText(leida->value(QStringLiteral("numero"))));
        // Records the row and the assignments built from the boxes just filled. This is the
        // baseline that guardarSeccion compares against to find what the person changed.
        mostrado_.mostrar(*leida, asignaciones());
    }
    productos_->startEdit(false);
    return true;
}

// For example, a name of POLLO and a count of 3 give "Nombre_Seccion=" followed by sqlText of
// POLLO, then ",Numero=3". An empty or unparsable count gives Numero=NULL.
QString OpModifPaq::asignaciones() const {
    const auto numero = parseKey(txtOrdenados->text());
    return QStringLiteral("Nombre_Seccion=") + data::sqlText(txtNombre->text()) + QStringLiteral(",Numero=") +
           (numero ? QString::number(*numero) : QStringLiteral("NULL"));
}

// The section's save gives the dialog's title; a duplicate shows the default text.
data::LlaveRepetida OpModifPaq::llaveRepetida() const { return {QString(), windowTitle()}; }

// A key in lblId means the section exists and is updated; an empty lblId means a new row is
// inserted under a key from Nueva_Clave. The function returns the section key that the products
// must be written under, or nothing when the row was refused.
std::optional<qint32> OpModifPaq::guardarSeccion(qint32 paquete, qint32 numero) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const QString nombre = data::Escapa_Comillas(txtNombre->text());
    if (const auto seccion = parseKey(lblId->text())) {
        // An existing section: what the person changed of its name and count, held against what
        // the dialog showed; its products are written below, only when the section itself was.
        const QString condicion = QStringLiteral("ID_Seccion_Paquete=") + QString::number(*seccion);
        QStringList columnas;
        const QString cambios = mostrado_.cambiadas(asignaciones(), &columnas);
        QStringList campos, filas;
        try {
            // The row is read again inside the transaction. mostrado_.ajenas compares it with what
            // was shown, given the columns this save changes, and each column it returns is listed
            // by caption with its current stored value. cambiosAjenos adds any product rows that
            // changed elsewhere.
            ahora_ = leerRenglon(QStringLiteral("Secciones_Paquete"), condicion, true);
            if (ahora_) {
                for (const QString& columna : mostrado_.ajenas(*ahora_, columnas))
                    campos << (columna.compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("Permitir: ")
                                   : QStringLiteral("Nombre: ")) +
                                  centraldb::displayText(ahora_->value(columna.toLower()));
                filas = cambiosAjenos(sprProductos);
            }
        } catch (const centraldb::DbException& e) {
            ado.Maneja_Error(e.error());
            ahora_.reset();
            return std::nullopt;
        }
        // An empty read means the row is gone, so the dialog warns that it was deleted and refuses
        // the save.
        if (!ahora_) {
            avisarBorrado(windowTitle());
            return std::nullopt;
        }
        if (!campos.isEmpty() || !filas.isEmpty()) {
            avisarCambiosAjenos(windowTitle(), campos, filas);
            return std::nullopt;   // ahora_ kept: the dialog shows it once the transaction ends
        }
        // Cleared before the update, so that if Modificar refuses, ponerAlDia keeps what was
        // typed.
        ahora_.reset();
        // When nothing changed, no UPDATE runs, but the key is still returned so the products are
        // saved.
        if (!cambios.isEmpty() &&
            !ado.Modificar(nullptr, QStringLiteral("Secciones_Paquete"), cambios, condicion, false, nullptr,
                           llaveRepetida()))
            return std::nullopt;
        return seccion;
    }
    const auto clave = Nueva_Clave(QStringLiteral("Secciones_Paquete"), QStringLiteral("ID_Seccion_Paquete"));
    if (!clave) return std::nullopt;
    // For example, key 12, name POLLO, package 40 and count 2 give the values "12,'POLLO',40,2",
    // with the name escaped by Escapa_Comillas. The package key goes into ID_Producto.
    if (!ado.Alta(QStringLiteral("Secciones_Paquete"), QStringLiteral("Id_Seccion_Paquete,Nombre_Seccion,ID_Producto,Numero"),
                  QString::number(*clave) + QStringLiteral(",'") + nombre + QStringLiteral("',") +
                      QString::number(paquete) + u',' + QString::number(numero),
                  llaveRepetida()))
        return std::nullopt;
    return clave;
}

// The person's typed texts are saved first, and the columns they changed are found against the old
// baseline. This must happen before mostrar replaces that baseline. For example, if the dialog
// showed count 2, the person typed 3, and another session renamed the section, the name box gets
// the stored name while the count goes back to 3.
void OpModifPaq::ponerAlDia() {
    if (!ahora_) return;
    const QString nombre = txtNombre->text(), numero = txtOrdenados->text();
    QStringList suyas;
    mostrado_.cambiadas(asignaciones(), &suyas);
    txtNombre->setText(centraldb::displayText(ahora_->value(QStringLiteral("nombre_seccion"))));
    txtOrdenados->setText(centraldb::displayText(ahora_->value(QStringLiteral("numero"))));
    mostrado_.mostrar(*ahora_, asignaciones());
    ahora_.reset();
    for (const QString& columna : suyas) {
        if (columna.compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0) txtOrdenados->setText(numero);
        else txtNombre->setText(nombre);
    }
    // Errors while refreshing the grid are reported here and not passed on, so a refused save
    // still ends in aceptar.
    try {
        productos_->ponerAlDia();
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

// An empty name stops the save. For the count, an empty box gives the "missing" message, while
// text such as "abc" or "-1" gives the "not valid" message.
void OpModifPaq::aceptar() {
    if (txtNombre->text().isEmpty()) {
        platform::MsgBoxAbout(txtNombre, QStringLiteral("Falta el campo ") + QStringLiteral(" de Nombre"));
        return;
    }
    const auto numero = parseKey(txtOrdenados->text());
    if (!numero || *numero < 0) {
        platform::MsgBoxAbout(txtOrdenados, txtOrdenados->text().trimmed().isEmpty()
                                                ? QStringLiteral("Falta el número de artículos de esta sección")
                                                : QStringLiteral("El número de artículos de esta sección no es válido"));
        return;
    }
    if (!forms::lecturaCompleta(this)) return;   // what was not read is never written back
    BusyPointer busy(this);
    // Its messages show once the transaction has ended, saying when nothing was stored.
    platform::HeldMessages mensajes;
    // guardar can fail before or after the transaction is open, so it is cancelled only if still
    // open. The boxes are then brought up to date and the message says nothing was stored.
    if (!guardar(*numero)) {
        if (data::Acceso_Datos().Conexion().inTransaction()) data::Acceso_Datos().Cancela_Transaccion();
        ponerAlDia();
        mensajes.addDetail(nadaGuardadoSigue());
        return;
    }
    accept();
}

// nueva is read from lblId before the save, because lblId gets the key only after the commit.
// !nueva tells savePlan that the section already existed.
bool OpModifPaq::guardar(qint32 numero) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const bool nueva = !parseKey(lblId->text());
    if (!ado.Inicia_Transaccion()) return false;
    const auto seccion = guardarSeccion(paquete_, numero);
    // The section row refused (said why): nothing is written and the dialog stays open.
    if (!seccion) return false;
    // The products go under the key of the section just saved; a product listed twice is
    // written once.
    SavePlan plan;
    // Only inserts are deduplicated, keyed by their values. If product 7 is listed twice, it gives
    // two identical inserts, and the second is skipped; every other statement passes through.
    QSet<QString> inserted;
    for (const LinkStatement& st : productos_->savePlan(*seccion, !nueva)) {
        if (st.kind == LinkStatement::Kind::Insert) {
            if (inserted.contains(st.values)) continue;
            inserted.insert(st.values);
        }
        plan.append(st);
    }
    // Another session stopping a statement (said once) ends the save: nothing of it is kept and
    // the dialog stays open with what was typed; so too when the commit fails.
    const data::StopMark stop;
    runPlan(plan, nullptr, llaveRepetida());
    if (stop.stopped() || !ado.Termina_Transaccion()) return false;
    // The key is shown only once the commit has succeeded.
    lblId->setText(QString::number(*seccion));
    return true;
}

}  // namespace catalog
