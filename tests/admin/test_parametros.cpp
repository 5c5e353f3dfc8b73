// The parameter sheet: only the keys whose text changed are written (the company too),
// all of them or none; the work date, the numbers, the terminal folder and the postal code are
// checked first; a key without its row is reported; Cancel shows the loaded values again.
#include "support/Scripted.h"
#include "support/WindowTest.h"

#include "admin/cfgParametros.h"
#include "centraldb/DbConnection.h"
#include "data/ClsAdo.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/WindowProtocol.h"
#include "data/TerminalNames.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using admin::cfgParametros;

namespace {

class ParametrosTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        exec("INSERT INTO Empresas (CveEmpresa, NombreCorto) VALUES (1, 'VALDEMORA'), (2, 'ALAMEDA')");
        exec("UPDATE Parametros SET Valor_Num = 2 WHERE ID_Parametro = 'CVEEMPRESA'");
        exec("UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD'");
        exec("UPDATE Parametros SET Valor_Cad = '15032024' WHERE ID_Parametro = 'FECHA_TRABAJO'");
        exec("UPDATE Parametros SET Valor_Num = 31 WHERE ID_Parametro = 'FOLIOCOMANDA'");
        exec("UPDATE Parametros SET Valor_Cad = 'CENTRO' WHERE ID_Parametro = 'SUCURSAL'");
        exec("UPDATE Parametros SET Valor_Cad = 'A' WHERE ID_Parametro = 'SERIE'");
    }
    QString cad(const char* key) const {
        return scalar(QStringLiteral("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = '%1'").arg(key)).toString();
    }
    QVariant num(const char* key) const {
        return scalar(QStringLiteral("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = '%1'").arg(key));
    }
    // Every row as key|number|text, to tell that nothing at all was written.
    QStringList todo() const {
        return table("SELECT ID_Parametro || '|' || COALESCE(Valor_Num::text, '-') || '|' || COALESCE(Valor_Cad, '-') "
                     "FROM Parametros ORDER BY 1");
    }
};

TEST_F(ParametrosTest, OnlyTheChangedKeysAreWrittenAndTheCompanyEveryTime) {
    auto* w = open<cfgParametros>();
    EXPECT_EQ(w->txtFecha->text(), "15032024");
    EXPECT_EQ(w->txtFolio->text(), "31");
    EXPECT_EQ(w->cmbEmpresa->currentText(), "ALAMEDA");
    EXPECT_EQ(w->cmbEmpresa->count(), 2);
    EXPECT_FALSE(w->txtSucursal->isEnabled());
    EXPECT_FALSE(w->cmbFont->isEnabled());
    EXPECT_TRUE(main->toolButtonVisible(2) && main->toolButtonEnabled(2));
    EXPECT_TRUE(main->toolButtonVisible(5) && !main->toolButtonEnabled(5));
    EXPECT_FALSE(main->toolButtonVisible(1));

    key(w->txtSucursal, Qt::Key_F6);
    EXPECT_TRUE(w->editando());
    EXPECT_TRUE(w->txtSucursal->isEnabled());
    EXPECT_FALSE(w->cmbFont->isEnabled());
    EXPECT_FALSE(main->toolButtonEnabled(2));
    EXPECT_TRUE(main->toolButtonEnabled(5) && main->toolButtonEnabled(6));
    retype(w->txtSucursal, QStringLiteral("O'Higgins \\ 10%; sur"));
    retype(w->txtFolio, QStringLiteral("99"));
    retype(w->txtFolio, QStringLiteral("31"));         // typed back: no change
    retype(w->txtRFC, QStringLiteral("abc"));
    testsupport::snap(w, QStringLiteral("parametros"));
    // Changed elsewhere while the sheet is in editing: kept unless the sheet changes the same key.
    exec("UPDATE Parametros SET Valor_Cad = 'B' WHERE ID_Parametro = 'SERIE'");
    exec("UPDATE Parametros SET Valor_Num = 40 WHERE ID_Parametro = 'FOLIOCOMANDA'");
    exec("UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro = 'CVEEMPRESA'");

    // Another window in between: the edit goes on, F5 still saves.
    auto* otro = new QWidget;
    main->showChild(otro);
    main->activate(otro);
    wintest::settle();
    EXPECT_FALSE(main->toolButtonVisible(5));
    main->activate(w);
    wintest::settle();
    EXPECT_TRUE(w->editando());
    key(w->txtRFC, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->editando());
    EXPECT_FALSE(w->txtSucursal->isEnabled());
    EXPECT_EQ(cad("SUCURSAL"), "O'Higgins \\ 10%; sur");
    EXPECT_EQ(cad("RFC"), "abc");
    EXPECT_EQ(cad("SERIE"), "B");
    EXPECT_EQ(num("FOLIOCOMANDA").toString(), "40");
    EXPECT_EQ(num("CVEEMPRESA").toString(), "1");   // the company is written only when the person changes it

    // Only the letter case changed: written.
    key(w->txtRFC, Qt::Key_F6);
    retype(w->txtRFC, QStringLiteral("ABC"));
    key(w->txtRFC, Qt::Key_F5);
    EXPECT_EQ(cad("RFC"), "ABC");
}

// The server stops under a logged-in user: the sheet that could not be read is not shown (never
// empty boxes shown as the values); once the server is back Reintentar reads it whole (the
// companies once each, the stored one chosen): the save never writes a company nobody chose.
TEST_F(ParametrosTest, AStoppedServerIsSaidAndTheSheetIsReadAgainBeforeAnEdit) {
    const QString perdida = QStringLiteral("Se perdio la conexión con el servidor");
    serverGone(true);
    testsupport::boxes().queue(platform::MsgAnswer::Cancel);
    QPointer<cfgParametros> cerrada = new cfgParametros;
    main->showChild(cerrada);
    EXPECT_EQ(takeBoxes(), QStringList{perdida});
    EXPECT_TRUE(cerrada.isNull());
    EXPECT_EQ(main->activeChild(), nullptr);

    testsupport::boxes().queue(platform::MsgAnswer::Retry, [this] { serverBack(); });
    auto* w = open<cfgParametros>();
    EXPECT_EQ(takeBoxes(), QStringList{perdida});
    key(w->txtSucursal, Qt::Key_F6);
    ASSERT_TRUE(w->editando());
    EXPECT_EQ(w->cmbEmpresa->count(), 2);
    EXPECT_EQ(w->cmbEmpresa->currentText(), "ALAMEDA");
    EXPECT_EQ(w->txtSucursal->text(), "CENTRO");
    retype(w->txtSucursal, QStringLiteral("NORTE"));
    key(w->txtSucursal, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(cad("SUCURSAL"), "NORTE");
    EXPECT_EQ(num("CVEEMPRESA").toString(), "2");
}

// The parameters held by another session: the sheet opened then is not shown; one open when its
// connection was made again reads them before an edit, says they were not read (over its frames,
// never empty boxes shown as the values), and its save writes nothing; once they are free F6
// reads them and F5 leaves them as they were.
TEST_F(ParametrosTest, ParametersHeldByAnotherSessionAreNeverShownEmptyNorSaved) {
    setLockWait(QStringLiteral("1"));
    const QString espera = centraldb::DbConnection::lockWaitMessage(1000);
    const QStringList antes = todo();
    {
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE Parametros IN ACCESS EXCLUSIVE MODE"));
        QPointer<cfgParametros> cerrada = new cfgParametros;
        main->showChild(cerrada);
        EXPECT_EQ(takeBoxes(), QStringList{espera});
        EXPECT_TRUE(cerrada.isNull());
    }
    auto* w = open<cfgParametros>();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(w->txtFecha->text(), "15032024");
    {
        // The connection made again (Reintentar, in another window's reading): F6 reads the sheet
        // again, and it is held.
        serverGone(false);
        testsupport::boxes().queue(platform::MsgAnswer::Retry);
        EXPECT_TRUE(forms::leerConReintento(
            [] { data::Acceso_Datos().Conexion().select(QStringLiteral("SELECT 1")); }, QStringLiteral("Otra")));
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Se perdio la conexión con el servidor")});
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE Parametros IN ACCESS EXCLUSIVE MODE"));
        key(w->txtSucursal, Qt::Key_F6);
        EXPECT_EQ(takeBoxes(), QStringList{espera});
        EXPECT_FALSE(w->editando());
        QWidget* hoja = w->txtFecha->parentWidget();
        EXPECT_FALSE(forms::parteLeida(hoja));
        EXPECT_FALSE(hoja->isEnabled());
        // Neither the toolbar's Aceptar nor F5 writes a value that was not read.
        forms::callMember(w, "BotonAceptar");
        key(w->txtSucursal, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList(2, QString::fromUtf8(forms::kNoSeGuarda)));
    }
    EXPECT_EQ(todo(), antes);
    key(w->txtSucursal, Qt::Key_F6);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_TRUE(w->editando());
    EXPECT_TRUE(forms::parteLeida(w->txtFecha->parentWidget()));
    EXPECT_EQ(w->txtFecha->text(), "15032024");
    key(w->txtSucursal, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->editando());
    EXPECT_EQ(todo(), antes);
}

// The server goes away while the sheet is being saved: after Reintentar the sheet says nothing was
// saved and stays in editing with what was typed; F5 then stores it.
TEST_F(ParametrosTest, ASaveThatMetALostConnectionStaysAsTypedAndIsSaid) {
    auto* w = open<cfgParametros>();
    key(w->txtSucursal, Qt::Key_F6);
    retype(w->txtSucursal, QStringLiteral("NORTE"));
    serverGone(false);
    testsupport::boxes().queue(platform::MsgAnswer::Retry);
    key(w->txtSucursal, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("Se perdio la conexión con el servidor"),
                                        QStringLiteral("Se perdió la conexión con el servidor y los cambios no se "
                                                       "guardaron. Siguen en la ventana: guárdelos de nuevo.")}));
    EXPECT_TRUE(w->editando());
    EXPECT_EQ(w->txtSucursal->text(), "NORTE");
    EXPECT_EQ(cad("SUCURSAL"), "CENTRO");
    key(w->txtSucursal, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->editando());
    EXPECT_EQ(cad("SUCURSAL"), "NORTE");
}

TEST_F(ParametrosTest, ValuesThatCannotBeStoredAreRefusedAndNothingIsWritten) {
    struct Case {
        QLineEdit* cfgParametros::*box;
        const char* typed;
        QString message;
    };
    const Case cases[] = {
        {&cfgParametros::txtFecha, "31022024",
         "La fecha de trabajo debe ser una fecha válida con la forma ddmmaaaa (día, mes y año de cuatro cifras)"},
        {&cfgParametros::txtFecha, "1532024", ""},
        {&cfgParametros::txtFecha, "2024-3-1", ""},
        {&cfgParametros::txtTerminal, "1a", "El campo Terminal local debe ser un número entero"},
        {&cfgParametros::txtFolio, "3.5", "El campo No. Folio debe ser un número entero"},
        {&cfgParametros::txtProp, "-5", "El campo Porcentaje Propina Repartida debe ser un número entero"},
        {&cfgParametros::txtBDTerm, "..\\KAVRO", data::invalidTerminalFolderMessage("..\\KAVRO")},
        {&cfgParametros::txtBDTerm, "C:\\KAVRO", data::invalidTerminalFolderMessage("C:\\KAVRO")},
        {&cfgParametros::txtBDTerm, "/KAVRO", data::invalidTerminalFolderMessage("/KAVRO")},
        {&cfgParametros::mskCP, "760", "El campo C.P. debe llevar 5 dígitos"},
    };
    auto* w = open<cfgParametros>();
    const QStringList antes = todo();
    key(w->txtSerie, Qt::Key_F6);
    retype(w->txtSerie, QStringLiteral("Z"));   // a valid change, not written either
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* box = w->*c.box;
        const QString before = box->text();
        retype(box, QString::fromUtf8(c.typed));
        key(w->txtSerie, Qt::Key_F5);
        const QStringList shown = takeBoxes();
        ASSERT_EQ(shown.size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(shown.first(), c.message);
        }
        EXPECT_TRUE(box->hasFocus());
        EXPECT_TRUE(w->editando());
        EXPECT_EQ(todo(), antes);
        retype(box, before);
    }

    // Letters cannot even be typed or pasted into the postal code.
    retype(w->mskCP, QStringLiteral("7a6b"));
    QApplication::clipboard()->setText(QStringLiteral("x9"));
    w->mskCP->paste();
    EXPECT_EQ(w->mskCP->text(), "769");

    // Corrected: a real date, a folder inside the share, an empty number (stored as NULL).
    retype(w->mskCP, QStringLiteral("76020"));
    retype(w->txtFecha, QStringLiteral("29022024"));
    retype(w->txtBDTerm, QStringLiteral("KAVRO\\BD"));
    w->txtTiempos->clear();
    key(w->txtSerie, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->editando());
    EXPECT_EQ(cad("FECHA_TRABAJO"), "29022024");
    EXPECT_EQ(cad("DIRTERMBD"), "KAVRO\\BD");
    EXPECT_EQ(cad("DIRECCIONCP"), "76020");
    EXPECT_EQ(cad("SERIE"), "Z");
    EXPECT_TRUE(num("NUM_TIEMPOS").isNull());
}

TEST_F(ParametrosTest, AKeyWithoutItsRowIsReportedAndTheSaveUndone) {
    exec("DELETE FROM Parametros WHERE ID_Parametro = 'DIRECCIONCALLE2'");
    auto* w = open<cfgParametros>();
    EXPECT_EQ(w->txtCalle2->text(), "");
    key(w->txtSucursal, Qt::Key_F6);
    retype(w->txtSucursal, QStringLiteral("NORTE"));
    retype(w->txtCalle2, QStringLiteral("LOCAL 3"));
    key(w->txtCalle2, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"No existe el parámetro DIRECCIONCALLE2"});
    EXPECT_TRUE(w->editando());
    EXPECT_EQ(cad("SUCURSAL"), "CENTRO");
    EXPECT_EQ(count("Parametros", "ID_Parametro = 'DIRECCIONCALLE2'"), 0);

    // Left empty again, the rest saves.
    w->txtCalle2->clear();
    key(w->txtSucursal, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(cad("SUCURSAL"), "NORTE");
}

// Cancel shows the loaded values and leaves the company chosen; stored values longer than the
// boxes take are shown whole and are not rewritten by a save that does not touch them.
TEST_F(ParametrosTest, CancelAndStoredValuesLongerThanTheBoxes) {
    const QString largo = QString(45, u'R');
    exec(QStringLiteral("UPDATE Parametros SET Valor_Cad = '%1' WHERE ID_Parametro = 'RFC'").arg(largo));
    exec("UPDATE Parametros SET Valor_Cad = '760201' WHERE ID_Parametro = 'DIRECCIONCP'");
    auto* w = open<cfgParametros>();
    const QPointer<cfgParametros> sheet(w);
    EXPECT_EQ(w->txtRFC->text(), largo);
    key(w->txtFolio, Qt::Key_F6);
    retype(w->txtFolio, QStringLiteral("77"));
    retype(w->txtImp, QStringLiteral("4"));
    wintest::WindowTest::choose(w->cmbEmpresa, QStringLiteral("VALDEMORA"));
    key(w->txtFolio, Qt::Key_Escape);
    EXPECT_FALSE(w->editando());
    EXPECT_EQ(w->txtFolio->text(), "31");
    EXPECT_EQ(w->txtImp->text(), "1");
    EXPECT_FALSE(w->txtFolio->isEnabled());
    EXPECT_EQ(w->cmbEmpresa->currentText(), "VALDEMORA");
    EXPECT_EQ(num("FOLIOCOMANDA").toString(), "31");

    key(w->txtFolio, Qt::Key_F5);   // also in browse: stores the company shown
    EXPECT_EQ(num("CVEEMPRESA").toString(), "1");
    EXPECT_EQ(cad("RFC"), largo);
    EXPECT_EQ(cad("DIRECCIONCP"), "760201");
    EXPECT_EQ(num("FOLIOCOMANDA").toString(), "31");

    key(w->txtFolio, Qt::Key_Escape);   // browse: closes the sheet
    wintest::settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_FALSE(main->toolButtonVisible(2));
    EXPECT_FALSE(main->editMenuVisible());
}

TEST_F(ParametrosTest, ItsKeysReachItWhileEveryBoxIsDisabledAndItsBorderIsFixed) {
    auto* w = open<cfgParametros>();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // A key goes where the focus is, as a person presses it: into the sheet, every box disabled.
    const auto press = [](int k) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(k));
        wintest::settle();
    };
    press(Qt::Key_F6);
    EXPECT_TRUE(w->editando());
    // F6 gives the keyboard to the first value: the next key is typed there.
    EXPECT_EQ(QApplication::focusWidget(), w->txtFecha);
    retype(w->txtSucursal, QStringLiteral("NORTE"));
    press(Qt::Key_F5);
    EXPECT_FALSE(w->editando());
    EXPECT_FALSE(w->txtSucursal->isEnabled());
    EXPECT_EQ(cad("SUCURSAL"), "NORTE");
    press(Qt::Key_F6);   // the boxes went disabled under the focus: the keys still reach the sheet
    EXPECT_TRUE(w->editando());
    EXPECT_EQ(QApplication::focusWidget(), w->txtFecha);
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->editando());
}

TEST_F(ParametrosTest, AFixedBorderKeepsTheSheetsSize) {
    // Dragging the lower right corner outwards or inwards leaves the window as it was: no empty
    // margins around the sheet, nothing of it cut.
    main->window()->resize(1400, 1000);
    auto* w = open<cfgParametros>();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QSize size = sub->size();
    const QSize sheet = w->size();
    for (const QPoint by : {QPoint(200, 150), QPoint(-120, -100)}) {
        const QPoint corner(sub->width() - 2, sub->height() - 2);
        QMouseEvent hover(QEvent::MouseMove, corner, sub->mapToGlobal(corner), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &hover);   // the pointer over the corner, then pressed
        QMouseEvent press(QEvent::MouseButtonPress, corner, sub->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(sub, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = corner + by * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, sub->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sub, &move);
        }
        const QPoint end = corner + by;
        QMouseEvent release(QEvent::MouseButtonRelease, end, sub->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(sub, &release);
        wintest::settle();
        EXPECT_EQ(sub->size(), size);
        EXPECT_EQ(w->size(), sheet);
        // The frame's edges around the sheet are as wide on every side.
        const QRect inside = w->geometry();
        EXPECT_EQ(sub->width() - 1 - inside.right(), inside.left());
        EXPECT_EQ(sub->height() - 1 - inside.bottom(), inside.left());
    }
}

}  // namespace

namespace {

// F6 edits the values as stored now (another station's branch shown); a key another station
// changed while the person changed it too is refused, the sheet then shows the values as stored
// now with the person's typing over them, and a second F5 stores only the typing.
TEST_F(ParametrosTest, TheSheetEditsTheValuesAsStoredNowAndRefusesAKeyChangedByBoth) {
    auto* w = open<cfgParametros>();
    exec("UPDATE Parametros SET Valor_Cad = 'NORTE' WHERE ID_Parametro = 'SUCURSAL'");
    key(w->txtSucursal, Qt::Key_F6);
    EXPECT_EQ(w->txtSucursal->text(), "NORTE");
    retype(w->txtSerie, QStringLiteral("C"));
    exec("UPDATE Parametros SET Valor_Cad = 'D' WHERE ID_Parametro = 'SERIE'");
    exec("UPDATE Parametros SET Valor_Cad = 'SUR' WHERE ID_Parametro = 'SUCURSAL'");
    key(w->txtSerie, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.\n"
                                                      "Ahora está así: Serie: D")});
    EXPECT_TRUE(w->editando());
    EXPECT_EQ(w->txtSerie->text(), "C");
    EXPECT_EQ(w->txtSucursal->text(), "SUR");
    EXPECT_EQ(cad("SERIE"), "D");
    key(w->txtSerie, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(w->editando());
    EXPECT_EQ(cad("SERIE"), "C");
    EXPECT_EQ(cad("SUCURSAL"), "SUR");
    EXPECT_EQ(num("CVEEMPRESA").toString(), "2");
}

}  // namespace
