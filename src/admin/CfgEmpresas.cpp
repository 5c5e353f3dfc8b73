/*
 * Edits one row of Empresas at a time on top of RecordForm. empresasSettings names the table, its
 * key column, a key assigned by the database and the duplicate-name message. The constructor
 * builds the labelled boxes, lays them out in one grid and binds each one to its column. When
 * saving, camposCompletos requires a short name and valoresValidos checks only the five-digit
 * boxes the user edited. asignaciones then builds the column=value list, where digitos writes an
 * untouched digit box back from the loaded row instead of from its mask.
 */
#include "admin/CfgEmpresas.h"

#include "data/Routines.h"
#include "forms/framework/DigitsBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace admin {
using namespace forms;

namespace {
// The key comes from the database, and keepEditingOnFailedUpdate is set as in the printer and
// terminal windows.
RecordForm::Settings empresasSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Empresas");
    s.table = QStringLiteral("Empresas");
    s.keyColumn = QStringLiteral("CveEmpresa");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe una empresa con ese nombre");
    s.keepEditingOnFailedUpdate = true;
    // No filter command.
    return s;
}
}  // namespace

CfgEmpresas::CfgEmpresas(QWidget* parent) : RecordForm(empresasSettings(), parent) {
    setObjectName(QStringLiteral("CfgEmpresas"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);

    auto* labelId = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Cve Empresa:"), QStringLiteral("txtId"));
    crearTxtId(QString());
    // Each entry holds the address of the member pointer to fill, the object name, the label, the
    // maximum length and the bound column, so one loop creates, places and binds all six text
    // boxes.
    struct Campo {
        QLineEdit** box;
        const char* name;
        const char* caption;
        int length;
        const char* column;
    };
    const Campo campos[] = {
        {&TxtNombre, "TxtNombre", "Nombre:", 33, "NombreCorto"},
        {&txtDir1, "txtDir1", "Razon Social:", 40, "RazonSocial"},
        {&txtDir2, "txtDir2", "Calle y Numero:", 33, "Calle"},
        {&txtDir3, "txtDir3", "Colonia:", 33, "Colonia"},
        {&txtDir4, "txtDir4", "Del. ó Municipio:", 33, "delmunicipio"},
        {&txtEdo, "txtEdo", "Edo. y ciudad:", 33, "Estado"},
    };
    grid->addWidget(labelId, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    int row = 1;
    bindField(txtId, QStringLiteral("CveEmpresa"));
    // Rows start at 1 because row 0 holds the key. The six boxes take rows 1 to 6, the four
    // controls in resto take rows 7 to 10, and chkProgramar takes row 11 across both columns.
    for (const Campo& c : campos) {
        *c.box = crearTexto(QString::fromLatin1(c.name), QString(), c.length, QString());
        grid->addWidget(new QLabel(QString::fromUtf8(c.caption), frame), row, 0);
        grid->addWidget(*c.box, row++, 1);
        bindField(*c.box, QString::fromLatin1(c.column));
    }
    txtCP = crearCajaDigitos(this, QStringLiteral("txtCP"), 5);
    txtTels = crearCajaDigitos(this, QStringLiteral("txtTels"), 5);
    TxtRFCEmp = crearTexto(QStringLiteral("TxtRFCEmp"), QString(), 30, QString());
    Fecha = crearFecha(QStringLiteral("Fecha"));
    chkProgramar = crearCasilla(QStringLiteral("chkProgramar"), QStringLiteral("Programar Activación"), QString());
    const std::pair<QWidget*, const char*> resto[] = {
        {txtCP, "C.P.:"}, {txtTels, "Tel(s)"}, {TxtRFCEmp, "R.F.C.:"}, {Fecha, "Fecha Activación:"}};
    for (const auto& [control, caption] : resto) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), frame), row, 0);
        grid->addWidget(control, row++, 1, Qt::AlignLeft);
    }
    grid->addWidget(chkProgramar, row, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(300);
    txtCP->setFixedWidth(70);
    txtTels->setFixedWidth(70);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // SetFixedSize pins the window to its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtCP, QStringLiteral("CP"));
    bindField(txtTels, QStringLiteral("Telefono1"));
    bindField(TxtRFCEmp, QStringLiteral("RFC"));
    bindField(Fecha, QStringLiteral("FechaActivacion"));
    bindField(chkProgramar, QStringLiteral("ActivacionProgramada"));
}

bool CfgEmpresas::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

// An untouched box skips the digit check, so a loaded value that does not fill the five-digit mask
// never blocks saving. The check runs only on a box the user edited.
bool CfgEmpresas::valoresValidos() {
    return (!txtCP->isModified() || digitosCompletos(txtCP, QStringLiteral("C.P."))) &&
           (!txtTels->isModified() || digitosCompletos(txtTels, QStringLiteral("Tel(s)")));
}

// With no loaded row (rs() is null), the typed text is used even if the box is untouched.
// Otherwise an untouched box returns the loaded column, and a NULL there is written as the literal
// NULL rather than as an empty text.
QString CfgEmpresas::digitos(const QLineEdit* box, const QString& column) const {
    if (box->isModified() || !rs()) return data::sqlText(box->text());
    const QVariant stored = rs()->value(column);
    return stored.isNull() ? QStringLiteral("NULL") : data::sqlText(stored.toString());
}

// Eleven column=value pairs joined by commas. The date goes through fechaSql, the flag through
// banderaSql, the two digit boxes through digitos, and every other box through sqlText.
QString CfgEmpresas::asignaciones() {
    using data::sqlText;
    return QStringLiteral("NombreCorto=") + sqlText(TxtNombre->text()) + QStringLiteral(",RazonSocial=") +
           sqlText(txtDir1->text()) + QStringLiteral(",Calle=") + sqlText(txtDir2->text()) +
           QStringLiteral(",Colonia=") + sqlText(txtDir3->text()) + QStringLiteral(",delmunicipio=") +
           sqlText(txtDir4->text()) + QStringLiteral(",Estado=") + sqlText(txtEdo->text()) +
           QStringLiteral(",FechaActivacion=") + fechaSql(Fecha) + QStringLiteral(",Telefono1=") +
           digitos(txtTels, QStringLiteral("Telefono1")) + QStringLiteral(",CP=") + digitos(txtCP, QStringLiteral("CP")) +
           QStringLiteral(",RFC=") + sqlText(TxtRFCEmp->text()) + QStringLiteral(",ActivacionProgramada=") +
           banderaSql(chkProgramar);
}

}  // namespace admin
