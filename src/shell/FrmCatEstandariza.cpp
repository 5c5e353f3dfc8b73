/*
 * Runs SQL scripts on the program's shared database connection and shows the outcome in a dialog.
 * readScriptFile turns a file's bytes into text, and scriptsAllowed checks the employee's
 * permission. CmdEjecutar_Click splits the text into statements and runs them in order. It copies
 * the result set of the last statement that returned rows into the grid and reports either success
 * or the error texts the connection collected. After each run, restoreSession closes any server
 * transaction block the script left open and resets the session, while keeping the run's error
 * list.
 */
#include "shell/FrmCatEstandariza.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "cipher/Ansi1252.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "shell/ScriptSplitter.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace shell {

namespace {

// A NULL column value becomes an empty cell.
QString cellText(const QVariant& v) {
    if (v.isNull()) return QString();
    return v.toString();
}

// Ends a transaction block that the script began itself and left open (or that its failed
// statement aborted), as the server's session tells it, and puts the session back as the program
// opened it: its own login and role, the default search path and settings, and the settings its
// statements rely on.
void restoreSession(centraldb::DbConnection& connection) {
    // Does nothing on a closed or non-PostgreSQL connection, or while the program's own
    // transaction is open (inTransaction), so that transaction is never rolled back from here.
    if (!connection.isOpen() || !connection.isPostgres() || connection.inTransaction()) return;
    // The error list is saved before the ROLLBACK and resets because they run on the same
    // connection. setErrors puts the list back afterwards, so the connection still reports the
    // script's errors after this call.
    const QList<centraldb::DbErrorEntry> said = connection.errors();
    try {
        if (connection.inServerTransactionBlock()) connection.execute(QStringLiteral("ROLLBACK"));
        // In one round trip this returns to the login user, drops any SET ROLE and resets every
        // run-time parameter, search_path included. applySessionSettings must come after it,
        // because RESET ALL also wipes the program's own settings.
        connection.execute(QStringLiteral("SET SESSION AUTHORIZATION DEFAULT; RESET ROLE; RESET ALL"));
        connection.applySessionSettings();
    } catch (const centraldb::DbException&) {
        // A connection lost meanwhile: the next statement reports it.
    }
    connection.setErrors(said);
}

}  // namespace

// The bytes are first decoded as strict UTF-8. If any sequence is invalid, for example a lone 0xE9
// byte, the whole file is decoded again with cipher::fromAnsi. A leading byte-order mark is
// dropped. On false, script is left unchanged.
bool readScriptFile(const QString& path, QString& script) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // A read error after opening also counts as unreadable.
    if (file.error() != QFileDevice::NoError) return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = cipher::fromAnsi(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    script = text;
    return true;
}

FrmCatEstandariza::FrmCatEstandariza(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmCatEstandariza"));
    setWindowTitle(QStringLiteral("Ejecutar Script"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Consulta:"), this);
    frame->setObjectName(QStringLiteral("fraConsulta"));
    txtScript = new QLineEdit(frame);
    txtScript->setObjectName(QStringLiteral("txtScript"));
    txtScript->setMaxLength(std::numeric_limits<int>::max());   // a long script is never cut short
    txtScript->setMinimumWidth(520);
    CmdEjecutar = new QPushButton(QStringLiteral("&Ejecutar"), frame);
    CmdEjecutar->setObjectName(QStringLiteral("CmdEjecutar"));
    CmdEjecutar->setDefault(true);
    CmdCerrar = new QPushButton(QStringLiteral("&Cerrar"), frame);
    CmdCerrar->setObjectName(QStringLiteral("CmdCerrar"));
    CmdCerrar->setAutoDefault(false);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(txtScript, 1);
    row->addWidget(CmdEjecutar);
    row->addWidget(CmdCerrar);

    txtResult = new QLineEdit(this);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    txtResult->setReadOnly(true);
    sprResultados = new grid::Grid(this);
    sprResultados->setObjectName(QStringLiteral("sprResultados"));
    // The grid starts with no columns and no rows until a script returns some.
    sprResultados->setMaxCols(0);
    sprResultados->setMaxRows(0);
    sprResultados->setMinimumSize(640, 320);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(txtResult);
    layout->addWidget(sprResultados, 1);

    connect(CmdEjecutar, &QPushButton::clicked, this, [this] { CmdEjecutar_Click(); });
    connect(CmdCerrar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void FrmCatEstandariza::setScript(const QString& script) { txtScript->setText(script); }

bool scriptsAllowed() {
    if (data::Tiene_Permiso(QStringLiteral("OPERACION"))) return true;
    platform::MsgBox(QStringLiteral("No tiene permiso para ejecutar scripts"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Critical);
    return false;
}

void FrmCatEstandariza::CmdEjecutar_Click() {
    // The permission is checked again on every run, not only when the window opens.
    if (!scriptsAllowed()) return;
    centraldb::DbConnection& connection = data::Acceso_Datos().Conexion();
    txtResult->clear();
    // The old result is cleared first, so a run that fails shows only its errors and an empty
    // grid.
    sprResultados->setMaxRows(0);
    sprResultados->setMaxCols(0);

    platform::BusyCursor busy;
    // Clearing first makes the error text below list only this run's errors.
    connection.clearErrors();
    // Each statement runs on its own, so the error of any of them is seen; the grid shows the
    // rows of the last statement that returned rows.
    QStringList headers;
    QList<QStringList> rows;
    try {
        for (const QString& statement : splitStatements(txtScript->text())) {
            QSqlQuery q = connection.select(statement);
            // A statement without a result set, such as an INSERT or DDL, leaves the previous
            // result in place. A query that returns zero rows still replaces the headers and
            // empties the body.
            if (!q.isSelect()) continue;
            const QSqlRecord record = q.record();
            headers.clear();
            rows.clear();
            for (int c = 0; c < record.count(); ++c) headers << record.fieldName(c);
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < record.count(); ++c) row << cellText(q.value(c));
                rows << row;
            }
        }
        // Grid columns and rows are numbered from 1, hence the c + 1 and r + 1.
        sprResultados->setMaxCols(static_cast<int>(headers.size()));
        for (int c = 0; c < headers.size(); ++c) sprResultados->setColHeaderText(c + 1, headers[c]);
        sprResultados->setMaxRows(static_cast<int>(rows.size()));
        for (int c = 0; c < headers.size(); ++c) {
            // The width is the longest of the header and the cells plus one, clamped to 4 to 40.
            // Header "id" with cells of at most 2 characters gives 3, which is raised to 4; a
            // 60-character cell gives 40. Every row has as many cells as there are headers, since
            // both come from the same record.
            qsizetype width = headers[c].size();
            for (const QStringList& row : rows) width = std::max(width, row[c].size());
            sprResultados->setColWidth(c + 1, static_cast<double>(std::clamp<qsizetype>(width + 1, 4, 40)));
        }
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) sprResultados->setText(c + 1, r + 1, rows[r][c]);
        txtResult->setText(QStringLiteral("El script se corrio con exito!"));
        txtResult->setCursorPosition(0);
    } catch (const centraldb::DbException& e) {
        QString text;
        // Each error description is preceded by '\r', so every error starts on its own line. If
        // the connection collected none, the exception's own error is shown instead.
        for (const centraldb::DbErrorEntry& entry : connection.errors()) text += QLatin1Char('\r') + entry.description;
        if (text.isEmpty()) text = QLatin1Char('\r') + e.error().description;
        txtResult->setText(text);
        txtResult->setCursorPosition(0);   // a long message shows from its start
    }
    // Runs after a successful run and after a database error alike.
    restoreSession(connection);
}

}  // namespace shell
