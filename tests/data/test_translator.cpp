// The error translator of the data-access object, case by case: what is shown, what is logged,
// and whether the program goes on.
#include "DataTest.h"

using namespace platform;
using namespace centraldb;

namespace {

// One row per error: what the connection reports (number, native, sqlState, entryText), whether
// CbNoMensaje is set (quiet), and what must follow (box, icon, title, log lines, program end,
// CsError).
struct Case {
    const char* name;
    long number;
    // For example, 547 is the foreign-key entry: its table is set to "Producto" and its text
    // defaults to fk.
    int native;             // -1: no entry in the connection's error list
    QString sqlState;
    bool quiet;
    QString box;            // empty: no box
    MsgIcon icon;
    bool windowTitle;       // CpsTitulo, else the application's title
    // Each inner list is one new log line, split into its items by items(); empty means nothing is
    // logged.
    QList<QStringList> log;
    // True when the call must add exactly one exit code, as in the lost-connection and
    // login-other-state cases.
    bool ends;
    // The expected CsError after the call: the entry's table for foreign keys, or desc for quiet
    // lock-wait and unlisted errors.
    QString csError;
    QString entryText = {};  // the server's text of the entry (empty: the test's own)
};

class TranslatorTest : public datatest::DataTest {};

TEST_F(TranslatorTest, EveryErrorKind) {
    const QString dup = "Ya existe la categoria";
    const QString title = "Categorias";
    const QString desc = "texto del servidor";
    const QString fk = "Conflicto con una restriccion REFERENCE, table Producto, restriccion p_fk: texto";
    const QString fkEs = "update o delete en «categoria» viola la llave foránea «p_fk», en la tabla «producto»";
    const QString r = "ClsRdo_Error";
    // The box text of an unhandled number, built from the same parts that the log line is split
    // into, so the two rows of the last case agree.
    const QString unhandled = QString("Error no controlado en BD %1    %2").arg(dberr::RowChanged).arg(desc);
    const Case cases[] = {
        {"own error 1", 1, -1, {}, false, desc, MsgIcon::None, false, {}, false, {}},
        {"no current row", dberr::NoCurrentRecord, -1, {}, false, "no hay registros", MsgIcon::Information, false, {}, false, {}},
        {"generic failure", dberr::Unspecified, -1, {}, false, {}, MsgIcon::None, false, {}, false, {}},
        {"lost connection, Cancel", dberr::ConnectionClosed, -1, {}, false, "Se perdio la conexión con el servidor",
         MsgIcon::Critical, true, {{"Se perdio la conexión con el servidor", "Fatal", r, desc}}, true, {}},
        {"login refused 28000", dberr::LoginFailed, 18456, "28000", false, {}, MsgIcon::None, false, {}, false, {}},
        {"login other state", dberr::LoginFailed, 18456, "42000", false, {}, MsgIcon::None, false,
         {{"Descripcion " + desc}, {QString("Number %1").arg(dberr::LoginFailed)}, {"Source PostgreSQL"}, {"Sqlstate 42000"}},
         true, {}},
        {"foreign key", dberr::IntegrityError, 547, {}, false,
         "No se puede borrar este registro por estar en uso en la tabla Producto", MsgIcon::Critical, false,
         {{fk, r}}, false, "Producto"},
        {"foreign key quiet", dberr::IntegrityError, 547, {}, true, {}, MsgIcon::None, false, {{fk, r}}, false, "Producto"},
        // The table comes from the entry's field, whatever the server's text says.
        {"foreign key, Spanish server", dberr::IntegrityError, 547, {}, false,
         "No se puede borrar este registro por estar en uso en la tabla Producto", MsgIcon::Critical, false,
         {{fkEs, r}}, false, "Producto", fkEs},
        {"unique index quiet", dberr::IntegrityError, 2601, {}, true, dup, MsgIcon::Exclamation, true,
         {{dup, r}, {desc, r}}, false, {}},
        {"primary key", dberr::IntegrityError, 2627, {}, false, dup, MsgIcon::Exclamation, true, {{dup, r}}, false, {}},
        {"primary key quiet", dberr::IntegrityError, 2627, {}, true, {}, MsgIcon::None, false, {{dup, r}}, false, {}},
        // Another session held the table past the wait: the connection's Spanish text, always.
        {"lock wait", dberr::CommandError, dberr::NativeLockTimeout, "55P03", false, desc, MsgIcon::Exclamation, true,
         {{desc, r}}, false, {}},
        {"lock wait quiet", dberr::CommandError, dberr::NativeLockTimeout, "55P03", true, {}, MsgIcon::None, false,
         {{desc, r}}, false, desc},
        {"raised", dberr::CommandError, 50000, {}, false, desc, MsgIcon::Exclamation, false, {{desc, "48", r}}, false, {}},
        {"unlisted", dberr::CommandError, 99999, {}, false, desc, MsgIcon::None, false, {{desc, r}}, false, {}},
        {"unlisted quiet", dberr::CommandError, 99999, {}, true, {}, MsgIcon::None, false, {{desc, r}}, false, desc},
        {"provider error, empty list", dberr::CommandError, -1, {}, false, desc, MsgIcon::None, false, {{desc, r}}, false, {}},
        {"any other number", dberr::RowChanged, -1, {}, false, unhandled, MsgIcon::None, false,
         {{"Error no controlado en BD ", QString::number(dberr::RowChanged), "    ", desc}}, false, {}},
    };
    // Each case starts from no boxes shown and counts the log lines and exit codes already there,
    // so only what this call adds is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::boxes().clear();
        const int linesBefore = int(logLines().size());
        const int exitsBefore = int(exitCodes().size());
        auto& a = ado();
        a.CpsTitulo = title;
        a.CbNoMensaje = c.quiet;
        // Cleared so that a CsError left by an earlier case cannot pass for this case's result.
        a.CsError.clear();
        // Case text first, else the foreign-key text for native 547, else desc; "foreign key,
        // Spanish server" thus feeds fkEs and still expects the table from the entry's field.
        const QString entryText = !c.entryText.isEmpty() ? c.entryText : c.native == 547 ? fk : desc;
        if (c.native >= 0) {
            DbErrorEntry entry{c.number, c.native, entryText, "PostgreSQL", c.sqlState};
            if (c.native == 547) entry.table = "Producto";
            a.Conexion().setErrors({entry});
        } else {
            // Cases with native -1 leave the connection's error list empty, which exercises the
            // translator's path without a native entry.
            a.Conexion().clearErrors();
        }

        // The lost-connection box gets Cancel as its answer; that case expects one exit code and a
        // "Fatal" log line.
        if (c.number == dberr::ConnectionClosed) testsupport::boxes().queue(MsgAnswer::Cancel);
        // The duplicate-key argument carries dup, which becomes the box and log text of the
        // unique-index and primary-key cases.
        a.Maneja_Error(DbError{c.number, entryText, "PostgreSQL"}, data::LlaveRepetida{dup, {}});

        const auto& shown = testsupport::boxes().shown();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, c.box);
            EXPECT_EQ(shown[0].icon, c.icon);
            // windowTitle chooses between CpsTitulo ("Categorias") and the application's own
            // title.
            EXPECT_EQ(shown[0].title, c.windowTitle ? title : applicationTitle());
        }
        QList<QStringList> lines;
        const QStringList all = logLines();
        for (int i = linesBefore; i < all.size(); ++i) lines << items(all[i]);
        EXPECT_EQ(lines, c.log);
        EXPECT_EQ(int(exitCodes().size()) - exitsBefore, c.ends ? 1 : 0);
        EXPECT_EQ(a.CsError, c.csError);
        // For these two numbers the translator is expected to leave the connection's error list
        // empty afterwards.
        if (c.number == dberr::CommandError || c.number == dberr::IntegrityError) {
            EXPECT_TRUE(a.Conexion().errors().isEmpty());
        }
    }
}

}  // namespace
