// The record-window pattern, once, on the categories window: new, modify, cancel, delete
// (yes / no), moves, find, duplicate name, delete refused, the code-combo pair.
#include "support/WindowTest.h"

#include "support/Relay.h"
#include "data/ClsAdo.h"

#include "catalog/OpCategoria.h"
#include "centraldb/DbConnection.h"
#include "forms/framework/Controls.h"
#include "forms/framework/FrmBusqueda.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpCategoria;
using platform::MsgAnswer;

namespace {

// Counts the paintings of a window done while the busy pointer is over the program.
class PaintsWhileBusy : public QObject {
public:
    explicit PaintsWhileBusy(QWidget* window) : window_(window) { window_->installEventFilter(this); }
    ~PaintsWhileBusy() override {
        if (window_) window_->removeEventFilter(this);
    }
    int whileBusy = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::BusyCursor)
            ++whileBusy;
        return false;
    }

private:
    QPointer<QWidget> window_;
};

class CategoriaTest : public wintest::WindowTest {
protected:
    void threeRows() {
        rows().categoria(1, QStringLiteral("BEBIDAS"), QStringLiteral("V"))
            .categoria(2, QStringLiteral("POSTRES"), QStringLiteral("S"))
            .categoria(7, QStringLiteral("VINOS"), QStringLiteral("R"));
    }
    QStringList stored() const {
        return table(QStringLiteral("SELECT ID_Categoria, Nombre_Categoria, Tipo_Categoria FROM Categoria ORDER BY 1"));
    }
    bool editing(OpCategoria* w) const { return w->formas().Edicion(); }
};

TEST_F(CategoriaTest, NewRowGetsTheNextKeyAndIsStoredAsTyped) {
    struct Case {
        bool withRows;
        QString expectedKey;
    };
    for (const Case& c : {Case{false, "1"}, Case{true, "8"}}) {
        SCOPED_TRACE(c.expectedKey.toStdString());
        if (c.withRows) threeRows();
        auto* w = open<OpCategoria>();
        key(w->TxtNombre, Qt::Key_Insert);
        ASSERT_TRUE(editing(w));
        EXPECT_EQ(w->TxtNombre->text(), "");
        EXPECT_EQ(w->cmbTipo->currentIndex(), -1);
        EXPECT_TRUE(w->TxtNombre->hasFocus());
        type(w->TxtNombre, QStringLiteral("pizza's \\ 100%"));
        EXPECT_EQ(w->TxtNombre->text(), "PIZZA'S \\ 100%");
        choose(w->cmbTipo, QStringLiteral("Sin Ventas"));
        EXPECT_EQ(w->TxtTipo->text(), "N");
        testsupport::snap(w, QStringLiteral("categoria_nueva"));
        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_FALSE(editing(w));
        EXPECT_EQ(w->txtId->text(), c.expectedKey);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre_Categoria || '/' || Tipo_Categoria FROM Categoria WHERE "
                                        "ID_Categoria=") + c.expectedKey).toString(),
                  "PIZZA'S \\ 100%/N");
        EXPECT_EQ(panel1(), c.withRows ? "Registros: 4" : "Registros: 1");
        EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
        main->closeAll();
        exec(QStringLiteral("DELETE FROM Categoria"));
    }
}

TEST_F(CategoriaTest, RequiredFieldsOneWarningPerAttempt) {
    threeRows();
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_Insert);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Nombre"});
    EXPECT_TRUE(w->TxtNombre->hasFocus());
    type(w->TxtNombre, QStringLiteral("sopas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Tipo"});
    EXPECT_TRUE(w->cmbTipo->hasFocus());
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(count(QStringLiteral("Categoria")), 3);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CategoriaTest, ModifyWritesTheRowAndShowsItAgainBound) {
    threeRows();
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_PageUp);   // next record: POSTRES (2)
    ASSERT_EQ(w->txtId->text(), "2");
    key(w->TxtNombre, Qt::Key_F6);
    ASSERT_TRUE(editing(w));
    EXPECT_TRUE(w->txtId->isReadOnly());
    retype(w->TxtNombre, QStringLiteral("don't"));
    choose(w->cmbTipo, QStringLiteral("Retail"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|DON'T|R", "7|VINOS|R"}));
    EXPECT_EQ(w->txtId->text(), "2");
    // Bound again: a move shows the next row.
    key(w->TxtNombre, Qt::Key_PageUp);
    EXPECT_EQ(w->TxtNombre->text(), "VINOS");
}

TEST_F(CategoriaTest, CancelDropsTheEdit) {
    threeRows();
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_End);
    ASSERT_EQ(w->TxtNombre->text(), "VINOS");
    // A new row: the window goes back to the row shown before.
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("CAFES"));
    key(w->TxtNombre, Qt::Key_Escape);
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "VINOS");
    EXPECT_EQ(w->cmbTipo->currentText(), "Retail");
    // A modification: the stored values show again.
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("XX"));
    choose(w->cmbTipo, QStringLiteral("Ventas"));
    key(w->TxtNombre, Qt::Key_Escape);
    EXPECT_EQ(w->TxtNombre->text(), "VINOS");
    EXPECT_EQ(w->cmbTipo->currentText(), "Retail");
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|POSTRES|S", "7|VINOS|R"}));
    EXPECT_TRUE(w->isVisible());
}

// A table another session holds (a script window left inside a transaction, a station saving the
// same row): the window waits no longer than the bound, says why in Spanish under its caption and
// loses nothing. Opened on the held table it is not shown (never empty, "Registros: 0", as if the
// table had no rows); once that session ends, it opens with its rows and the same save goes
// through. While a statement waits, the busy pointer is over the window and the window is painted;
// the message comes with the pointer back.
TEST_F(CategoriaTest, AnotherSessionsLockStopsWithAMessageAndKeepsTheEdit) {
    threeRows();
    setLockWait(QStringLiteral("1"));
    const QString message = centraldb::DbConnection::lockWaitMessage(1000);
    QElapsedTimer clock;
    {
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE Categoria IN ACCESS EXCLUSIVE MODE"));
        clock.start();
        QPointer<OpCategoria> held = new OpCategoria;
        main->showChild(held);
        EXPECT_LT(clock.elapsed(), 5000);
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(takeBoxes(), QStringList{message});
        EXPECT_EQ(shown.value(0).title, "Categorías");
        EXPECT_TRUE(held.isNull());
        EXPECT_EQ(main->activeChild(), nullptr);
        EXPECT_EQ(panel1(), "");
    }

    auto* w = open<OpCategoria>();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(panel1(), "Registros: 3");
    key(w->TxtNombre, Qt::Key_End);
    key(w->TxtNombre, Qt::Key_Home);
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(w->TxtNombre->text(), "BEBIDAS");
    key(w->TxtNombre, Qt::Key_PageUp);   // POSTRES (2)
    ASSERT_EQ(w->txtId->text(), "2");
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("don't"));
    choose(w->cmbTipo, QStringLiteral("Retail"));
    testsupport::OtherSession other(dbName());
    other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
    // The window and what stands around it in the work area (a window of its own on the screen:
    // a menu closed over it leaves nothing behind).
    PaintsWhileBusy paints(w);
    PaintsWhileBusy area(main->area()->viewport());
    bool busyAtMessage = true;
    testsupport::boxes().queue(MsgAnswer::Ok, [&] { busyAtMessage = QApplication::overrideCursor() != nullptr; });
    clock.start();
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_LT(clock.elapsed(), 5000);
    const auto shown = testsupport::boxes().shown();
    EXPECT_EQ(takeBoxes(), QStringList{message});
    EXPECT_EQ(shown.value(0).title, "Categorías");
    EXPECT_GE(paints.whileBusy, 1);
    EXPECT_GE(area.whileBusy, 1);
    EXPECT_FALSE(busyAtMessage);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "DON'T");
    EXPECT_EQ(w->cmbTipo->currentText(), "Retail");
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|POSTRES|S", "7|VINOS|R"}));
    other.end();
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|DON'T|R", "7|VINOS|R"}));
}

TEST_F(CategoriaTest, DeleteAsksAndKeepsTheWindowOnANeighbour) {
    threeRows();
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_PageUp);   // row 2
    testsupport::boxes().queue(MsgAnswer::No);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar el registro?"});
    EXPECT_EQ(count(QStringLiteral("Categoria")), 3);

    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "7|VINOS|R"}));
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(panel1(), "Registros: 2");

    // The first row: the window shows the new first row.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(w->txtId->text(), "7");
    // The only row: blank controls, count 0.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar el registro?"});
    EXPECT_EQ(w->txtId->text(), "");
    EXPECT_EQ(w->TxtNombre->text(), "");
    EXPECT_EQ(panel1(), "Registros: 0");
    // Empty table: modify and delete do nothing and show nothing.
    key(w->TxtNombre, Qt::Key_F6);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_FALSE(editing(w));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CategoriaTest, EnterOnTheDeleteQuestionKeepsTheRecord) {
    threeRows();
    auto* w = open<OpCategoria>();
    testsupport::boxes().queueEnter();
    key(w->TxtNombre, Qt::Key_Delete);
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(platform::defaultAnswer(testsupport::boxes().shown().constLast()), MsgAnswer::No);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar el registro?"});
    EXPECT_EQ(count(QStringLiteral("Categoria")), 3);
    EXPECT_EQ(w->txtId->text(), "1");
}

TEST_F(CategoriaTest, DeleteRefusedWhenProductsUseTheCategory) {
    threeRows();
    rows().producto(10, QStringLiteral("AGUA"), 1);
    auto* w = open<OpCategoria>();
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), (QStringList{"¿Esta seguro de borrar el registro?",
                                        "No se puede borrar este registro por estar en uso en la tabla Producto"}));
    EXPECT_EQ(count(QStringLiteral("Categoria")), 3);
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CategoriaTest, DuplicateName) {
    threeRows();
    auto* w = open<OpCategoria>();
    // On insert: the window's text under its caption; the edit and the typed values remain.
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("postres"));
    choose(w->cmbTipo, QStringLiteral("Ventas"));
    key(w->TxtNombre, Qt::Key_F5);
    const auto shown = testsupport::boxes().shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "Ya existe el nombre de la categoría");
    EXPECT_EQ(shown[0].title, "Categorías");
    takeBoxes();
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "POSTRES");
    // Corrected, it saves.
    retype(w->TxtNombre, QStringLiteral("PASTAS"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre_Categoria FROM Categoria WHERE ID_Categoria=8")).toString(), "PASTAS");

    // On rename: the message, both rows unchanged, the stored name shown in the browse state.
    key(w->TxtNombre, Qt::Key_Home);
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("vinos"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre de la categoría"});
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "BEBIDAS");
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|POSTRES|S", "7|VINOS|R", "8|PASTAS|V"}));
}

TEST_F(CategoriaTest, MovesAndTheirEnds) {
    threeRows();
    auto* w = open<OpCategoria>();
    EXPECT_EQ(panel1(), "Registros: 3");
    struct Step {
        int key;
        QString id;
        bool noMore;
    };
    const Step steps[] = {{Qt::Key_End, "7", false},  {Qt::Key_PageUp, "7", true}, {Qt::Key_Down, "2", false},
                          {Qt::Key_Home, "1", false}, {Qt::Key_PageDown, "1", true}, {Qt::Key_Up, "2", false}};
    for (const Step& s : steps) {
        key(w->TxtNombre, s.key);
        EXPECT_EQ(w->txtId->text(), s.id) << s.key;
        EXPECT_EQ(takeBoxes(), s.noMore ? QStringList{"No hay mas registros"} : QStringList{}) << s.key;
    }
    EXPECT_EQ(w->cmbTipo->currentText(), "Sugestivo");
}

TEST_F(CategoriaTest, FindMovesTheWindow) {
    threeRows();
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_F3);
    auto* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->psCampo.toLower(), "nombre_categoria");
    type(find->TxtCondicion, QStringLiteral("vin"));
    find->CmbCondicion->setCurrentIndex(1);   // "Parecido a:"
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    wintest::settle();
    EXPECT_EQ(w->txtId->text(), "7");
    EXPECT_EQ(w->cmbTipo->currentText(), "Retail");
}

TEST_F(CategoriaTest, UnknownCodeShowsNoTypeAndIsRefused) {
    rows().categoria(4, QStringLiteral("RARA"), QStringLiteral("X"));
    auto* w = open<OpCategoria>();
    EXPECT_EQ(w->cmbTipo->currentIndex(), -1);
    key(w->TxtNombre, Qt::Key_F6);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Tipo"});
    EXPECT_TRUE(editing(w));
}

// The server stops under a logged-in user: a window opened meanwhile says the connection was lost
// instead of opening empty; Cancelar (the program ends) leaves it unopened, and Reintentar once the
// server is back reads its rows and opens it, and the new row is saved as typed; never "Error no
// controlado en BD 3704".
TEST_F(CategoriaTest, AStoppedServerIsSaidAndTheWindowOpensOnceItIsBack) {
    threeRows();
    const QString perdida = QStringLiteral("Se perdio la conexión con el servidor");
    serverGone(true);
    testsupport::boxes().queue(MsgAnswer::Retry);    // the server is still stopped: said again
    testsupport::boxes().queue(MsgAnswer::Cancel);   // the program ends
    QPointer<OpCategoria> closed = new OpCategoria;
    main->showChild(closed);
    EXPECT_EQ(takeBoxes(), (QStringList{perdida, perdida}));
    EXPECT_EQ(exitCodes(), QList<int>{1});
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(panel1(), "");

    testsupport::boxes().queue(MsgAnswer::Retry, [this] { serverBack(); });
    auto* w = open<OpCategoria>();
    EXPECT_EQ(takeBoxes(), QStringList{perdida});
    EXPECT_EQ(panel1(), "Registros: 3");
    key(w->TxtNombre, Qt::Key_Insert);
    ASSERT_TRUE(editing(w));
    type(w->TxtNombre, QStringLiteral("cafes"));
    choose(w->cmbTipo, QStringLiteral("Sin Ventas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|POSTRES|S", "7|VINOS|R", "8|CAFES|N"}));
    EXPECT_EQ(panel1(), "Registros: 4");
}

}  // namespace

namespace {

// The server goes away while an edit is being saved (F5 pressed in the box being typed): after
// Reintentar the window says that nothing was saved, under its own title, and stays in the edit
// with what was typed, for an existing row as for a new one; F5 then saves it.
TEST_F(CategoriaTest, AnEditWhoseSaveMetALostConnectionStaysAsTypedAndIsSaid) {
    threeRows();
    const QString perdida = QStringLiteral("Se perdio la conexión con el servidor");
    const QString noGuardado = QStringLiteral(
        "Se perdió la conexión con el servidor y los cambios no se guardaron. Siguen en la ventana: "
        "guárdelos de nuevo.");
    auto* w = open<OpCategoria>();
    struct Case {
        bool nuevo;
        const char* typed;
        const char* saved;
    };
    for (const Case& c : {Case{false, "CAFES", "1|CAFES|V"}, Case{true, "TES", "8|TES|N"}}) {
        SCOPED_TRACE(c.nuevo);
        const QStringList before = stored();
        key(w->TxtNombre, c.nuevo ? Qt::Key_Insert : Qt::Key_F6);
        w->TxtNombre->selectAll();
        type(w->TxtNombre, QString::fromLatin1(c.typed));
        if (c.nuevo) choose(w->cmbTipo, QStringLiteral("Sin Ventas"));
        serverGone(false);
        testsupport::boxes().queue(MsgAnswer::Retry);
        QTest::keyClick(w->TxtNombre, Qt::Key_F5);
        wintest::settle();
        const auto shown = testsupport::boxes().shown();
        ASSERT_EQ(takeBoxes(), (QStringList{perdida, noGuardado}));
        EXPECT_EQ(shown[0].title, "Categorías");
        EXPECT_EQ(shown[1].title, "Categorías");
        EXPECT_TRUE(editing(w));
        EXPECT_EQ(w->TxtNombre->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(stored(), before);

        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList());
        EXPECT_FALSE(editing(w));
        EXPECT_TRUE(stored().contains(QString::fromLatin1(c.saved))) << stored().join(u' ').toStdString();
        EXPECT_EQ(stored().size(), before.size() + (c.nuevo ? 1 : 0));
    }
}

// A save whose commit fails (here a check the database makes at commit time) keeps nothing and
// says so; the window stays in the edit with what was typed, and saving again works.
TEST_F(CategoriaTest, FailedCommitKeepsTheEditAndSaysSo) {
    threeRows();
    exec("CREATE FUNCTION al_confirmar() RETURNS trigger LANGUAGE plpgsql AS "
         "$$ BEGIN RAISE EXCEPTION 'Revision al confirmar'; END $$");
    exec("CREATE CONSTRAINT TRIGGER al_confirmar AFTER INSERT OR UPDATE ON Categoria "
         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION al_confirmar()");
    auto* w = open<OpCategoria>();
    for (bool nuevo : {true, false}) {
        SCOPED_TRACE(nuevo);
        key(w->TxtNombre, nuevo ? Qt::Key_Insert : Qt::Key_F6);
        retype(w->TxtNombre, QStringLiteral("CAFES"));
        if (nuevo) choose(w->cmbTipo, QStringLiteral("Sin Ventas"));
        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{"Revision al confirmar"});
        EXPECT_TRUE(editing(w));
        EXPECT_EQ(w->TxtNombre->text(), "CAFES");
        EXPECT_EQ(stored(), (QStringList{"1|BEBIDAS|V", "2|POSTRES|S", "7|VINOS|R"}));
        key(w->TxtNombre, Qt::Key_Escape);
    }
    exec("DROP TRIGGER al_confirmar ON Categoria");
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("CAFES"));
    choose(w->cmbTipo, QStringLiteral("Sin Ventas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(stored().size(), 4);
}

// The line is cut while the save's COMMIT waits for its answer (the server commits all the same):
// after Reintentar the program asks the server on its new connection what became of that
// transaction, and says it was saved; the window shows the stored row, out of the edit, and the
// next save of the row is its own again, never refused as another station's change.
TEST_F(CategoriaTest, ASaveWhoseCommitAnswerWasCutIsToldAsSaved) {
    threeRows();
    // A COMMIT that waits: a check made as the transaction commits takes its time.
    exec("CREATE FUNCTION al_confirmar() RETURNS trigger LANGUAGE plpgsql AS "
         "$$ BEGIN PERFORM pg_sleep(0.6); RETURN NULL; END $$");
    exec("CREATE CONSTRAINT TRIGGER al_confirmar AFTER UPDATE ON Categoria "
         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION al_confirmar()");
    testsupport::Relay relay;
    centraldb::DbConnection& conexion = data::Acceso_Datos().Conexion();
    conexion.open(relay.host(), dbName(), testsupport::pgUser(), QString());
    auto* w = open<OpCategoria>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("CAFES"));
    bool cut = false;
    conexion.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (waiting && waitedMs >= 200 && !cut) {
            relay.cut();
            cut = true;
        }
        return false;
    });
    testsupport::boxes().queue(MsgAnswer::Retry);
    key(w->TxtNombre, Qt::Key_F5);
    data::Acceso_Datos().restoreWaitHook();
    EXPECT_TRUE(cut);
    const QStringList said = takeBoxes();
    ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
    EXPECT_EQ(said[0], "Se perdio la conexión con el servidor");
    EXPECT_TRUE(said[1].contains("confirma que quedaron guardados")) << said[1].toStdString();
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "CAFES");
    EXPECT_EQ(stored(), (QStringList{"1|CAFES|V", "2|POSTRES|S", "7|VINOS|R"}));

    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("TES"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(stored(), (QStringList{"1|TES|V", "2|POSTRES|S", "7|VINOS|R"}));
    w->close();
    conexion.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
}

}  // namespace
