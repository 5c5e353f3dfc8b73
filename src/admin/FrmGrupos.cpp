/*
 * Defines one record form that serves two catalogs of the same shape, work groups and departments.
 * The Catalogo value picks a static table of names, and settingsDe turns that table into the
 * RecordForm settings: table, key, a key generated by the database, and the filter fields. The
 * constructor builds the key, name, description and active controls and binds each one to its
 * column. The remaining methods supply the required-field check, the update text, the default for
 * a new record and the first field to focus.
 */
#include "admin/FrmGrupos.h"

#include "data/Routines.h"
#include "forms/framework/MultiLineBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace admin {
using namespace forms;

namespace {

// Plain C strings: the column names are read with fromLatin1, and the captions with fromUtf8.
struct Catalogo {
    const char* objeto;
    const char* caption;
    const char* table;
    const char* key;
    const char* name;
    const char* description;
    const char* keyCaption;     // label of txtId
    const char* filterKey;      // filter caption of the key
    const char* nameTooltip;
};

const Catalogo& catalogoDe(FrmGrupos::Catalogo c) {
    static const Catalogo grupos{"FrmGrupos", "Grupos de trabajo", "Grupo_Trabajo", "ID_Grupo_Trabajo",
                                 "Nombre_Grupo_Trabajo", "Descripcion_Grupo_Trabajo", "Id Grupo:", "Id Grupo",
                                 "Nombre del grupo"};
    static const Catalogo departamentos{"FrmDepartamentos", "Departamentos", "Departamentos", "ID_Departamento",
                                        "Nombre", "Descripcion", "Id Departamento:", "Id Departamento", ""};
    // Any value other than Grupos gives the departments table.
    return c == FrmGrupos::Catalogo::Grupos ? grupos : departamentos;
}

RecordForm::Settings settingsDe(const Catalogo& c) {
    const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
    const QString name = QString::fromLatin1(c.name), description = QString::fromLatin1(c.description);
    RecordForm::Settings s;
    s.caption = QString::fromUtf8(c.caption);
    s.table = table;
    s.keyColumn = key;
    s.newKey = NewKey::Database;
    // Both windows say the same when a name is taken.
    s.duplicateText = QStringLiteral("Ya existe el nombre del grupo");
    s.keepEditingOnFailedUpdate = true;
    // The filter table ends in WHERE, so the chosen conditions are appended after it.
    s.filterTable = table + QStringLiteral(" WHERE");
    s.filterFields = {
        {QString::fromLatin1(c.filterKey), key, key},
        {QStringLiteral("Nombre"), name, name},
        {QStringLiteral("Descripción"), description, description},
        {QStringLiteral("Activo"), QStringLiteral("Activo"), QStringLiteral("Activo")},
    };
    return s;
}

}  // namespace

FrmGrupos::FrmGrupos(Catalogo catalogo, QWidget* parent) : RecordForm(settingsDe(catalogoDe(catalogo)), parent) {
    const auto& c = catalogoDe(catalogo);
    setObjectName(QString::fromLatin1(c.objeto));
    // Holds the catalog's name and description columns, so bindField and asignaciones use the
    // right ones for either table.
    columnas_ = {QString::fromLatin1(c.name), QString::fromLatin1(c.description)};

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QString::fromUtf8(c.keyCaption), QStringLiteral("txtId"));
    crearTxtId(QString());
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtGrupos"));
    TxtGrupos = crearTexto(QStringLiteral("TxtGrupos"), QStringLiteral("NoVacioMayusculas"), 25,
                           QString::fromUtf8(c.nameTooltip));
    auto* label3 =
        crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Descripción:"), QStringLiteral("txtDescripcion"));
    txtDescripcion = crearTextoMultilinea(QStringLiteral("txtDescripcion"), QString(), 100, QString());
    chkActivo = crearCasilla(QStringLiteral("chkActivo"), QStringLiteral("Activo"), QString());

    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtGrupos, 1, 1);
    grid->addWidget(label3, 2, 0, Qt::AlignTop);
    grid->addWidget(txtDescripcion, 2, 1);
    grid->addWidget(chkActivo, 3, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    TxtGrupos->setMinimumWidth(220);
    txtDescripcion->setFixedSize(320, 70);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QString::fromLatin1(c.key));
    bindField(TxtGrupos, columnas_.nombre);
    bindField(txtDescripcion, columnas_.descripcion);
    bindField(chkActivo, QStringLiteral("Activo"));
}

bool FrmGrupos::camposCompletos() {
    // An empty name stops the save, through falta on TxtGrupos.
    if (TxtGrupos->text().isEmpty()) return falta(TxtGrupos, QStringLiteral("Nombre"));
    return true;
}

// Example for departments: Nombre=<name>,Descripcion=<description>, Activo=<flag>, each value
// formatted by sqlText or banderaSql.
QString FrmGrupos::asignaciones() {
    return columnas_.nombre + u'=' + data::sqlText(TxtGrupos->text()) + u',' + columnas_.descripcion + u'=' +
           data::sqlText(txtDescripcion->text()) + QStringLiteral(", Activo=") + banderaSql(chkActivo);
}

// A new record starts active.
void FrmGrupos::prepararNuevo() { chkActivo->setChecked(true); }

QWidget* FrmGrupos::primerCampo() const { return TxtGrupos; }

}  // namespace admin
