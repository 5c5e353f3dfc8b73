// Companies: the activation date (none stored as NULL, each company shows its own), the five-digit
// postal code and telephone, the window's own duplicate text, and no filter command.
#include "support/WindowTest.h"

#include "admin/CfgEmpresas.h"
#include "forms/framework/WindowProtocol.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using admin::CfgEmpresas;

namespace {

class EmpresasTest : public wintest::WindowTest {};

TEST_F(EmpresasTest, TheActivationDateAndTheFiveDigitBoxes) {
    rows().insert("Empresas", {{"CveEmpresa", 1}, {"NombreCorto", "VALDEMORA"}, {"CP", "760201"},
                               {"Telefono1", "24681"}, {"FechaActivacion", QDate(2020, 1, 15)}});
    auto* w = open<CfgEmpresas>();
    EXPECT_EQ(w->Fecha->date(), QDate(2020, 1, 15));
    EXPECT_FALSE(w->txtCP->isEnabled());

    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(w->Fecha->text().trimmed(), "");   // a new company has no date
    type(w->TxtNombre, QStringLiteral("Alameda's \\ 50%; sa"));
    type(w->txtCP, QStringLiteral("76a0"));
    EXPECT_EQ(w->txtCP->text(), "760");
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"El campo C.P. debe llevar 5 dígitos"});
    EXPECT_TRUE(w->txtCP->hasFocus());
    type(w->txtCP, QStringLiteral("20"));
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    w->txtTels->setFocus();
    w->txtTels->paste();
    EXPECT_EQ(w->txtTels->text(), "");
    testsupport::snap(w, QStringLiteral("empresas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT NombreCorto, CP, Telefono1, FechaActivacion IS NULL, ActivacionProgramada FROM Empresas "
                    "WHERE CveEmpresa = " + w->txtId->text()),
              QStringList{"Alameda's \\ 50%; sa|76020||true|0"});

    // Back on the first company: its date; a modification that does not touch the postal code keeps
    // it whole, although the box shows five digits of it.
    key(w->TxtNombre, Qt::Key_Home);
    EXPECT_EQ(w->Fecha->date(), QDate(2020, 1, 15));
    key(w->TxtNombre, Qt::Key_F6);
    w->Fecha->setDate(QDate(2024, 6, 30));
    QTest::mouseClick(w->chkProgramar, Qt::LeftButton, {}, QPoint(w->chkProgramar->width() - 8, 8));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT CP, FechaActivacion::date, ActivacionProgramada FROM Empresas WHERE CveEmpresa = 1"),
              QStringList{"760201|2024-06-30|1"});

    // The second company again: no date shown, none stored.
    key(w->TxtNombre, Qt::Key_End);
    EXPECT_EQ(w->Fecha->text().trimmed(), "");
}

TEST_F(EmpresasTest, ARepeatedNameShowsTheWindowsTextAndThereIsNoFilter) {
    rows().insert("Empresas", {{"NombreCorto", "VALDEMORA"}});
    auto* w = open<CfgEmpresas>();
    key(w->TxtNombre, Qt::Key_Insert);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Nombre"});
    type(w->TxtNombre, QStringLiteral("valdemora"));
    key(w->TxtNombre, Qt::Key_F5);
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown().first().title, "Empresas");
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe una empresa con ese nombre"});
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(count("Empresas"), 1);
    key(w->TxtNombre, Qt::Key_Escape);

    EXPECT_TRUE(forms::callMember(w, "BotonFiltro"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
