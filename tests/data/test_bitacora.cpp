// The log writers: line format, file handling, the daily log, and passwords kept out of the log.
#include "DataTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace platform;

namespace {

// Reads the file as UTF-8 and splits it on CRLF, dropping the empty piece after the final CRLF; a
// file that cannot be opened reads as no lines.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class BitacoraTest : public datatest::DataTest {};

TEST_F(BitacoraTest, LineFormatAndStart) {
    data::ClsBitacora fresh;
    EXPECT_TRUE(fresh.bMsgBox);
    EXPECT_FALSE(fresh.bArchivo);
    EXPECT_EQ(fresh.sVersion, KAVRO_VERSION);
    EXPECT_TRUE(fresh.sUsuarioApp.isEmpty());

    data::ClsBitacora b;
    // The folder part of the given path is dropped: only the file name is kept, placed in the log
    // folder.
    b.inciar_log("C:\\KAVRO.log", "KAVRO", "kavro", "1.0.58", "Desconocido", false, true, false, false);
    EXPECT_EQ(b.sArchivoLog, QDir(logFolder()).filePath("KAVRO.log"));
    EXPECT_EQ(b.sUsuarioApp, "Desconocido");
    b.Manda_Log({"Valor insertado en ", "Categoria", " campos: ", "ID_Categoria, Nombre", " valores: ", "1, 'A'"});
    b.Manda_Log({"uno"});
    const QStringList lines = fileLines(b.sArchivoLog);
    ASSERT_EQ(lines.size(), 2);
    // The program's logs are for its user alone.
    EXPECT_EQ(QFileInfo(b.sArchivoLog).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    static const QRegularExpression stamp("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
    const QStringList cols = lines[0].split('\t');
    // Date, program, version and two users make five columns, then six items, then the empty piece
    // after the final tab: 5 + 6 + 1 = 12.
    ASSERT_EQ(cols.size(), 12);
    EXPECT_TRUE(stamp.match(cols[0]).hasMatch()) << cols[0].toStdString();
    // The version gains a leading "V"; with no user given after the flags, both user columns carry
    // the same user.
    EXPECT_EQ(cols.mid(1), (QStringList{"kavro", "V1.0.58", "Desconocido", "Desconocido", "Valor insertado en ",
                                         "Categoria", " campos: ", "ID_Categoria, Nombre", " valores: ", "1, 'A'", ""}));
    // 5 + 1 + 1 = 7.
    EXPECT_EQ(lines[1].split('\t').size(), 7);                 // one item: six columns, a final tab
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());

    // Creating the file anew: the old lines go, the first line says so; boxes show the line written.
    b.inciar_log("KAVRO.log", "KAVRO", "kavro", "1.0.58", "Desconocido", true, true, true, false, "mgarcia");
    const QStringList restarted = fileLines(b.sArchivoLog);
    ASSERT_EQ(restarted.size(), 1);
    // Section 4 onward starts at the second user column, so it holds the user given last, then the
    // start items.
    EXPECT_EQ(restarted[0].section('\t', 4), "mgarcia\tIniciando\t...Log Iniciado...\t");
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    // The box shows the whole line as written to the file, date included.
    EXPECT_EQ(testsupport::boxes().shown()[0].text, restarted[0]);
    EXPECT_EQ(testsupport::boxes().shown()[0].icon, MsgIcon::None);

    // The login window's set-up: lines formed and dropped.
    b.inciar_log("C:\\KAVRO.log", "KAVRO", "kavro", "1.0.58", "Desconocido", false, false, false, false);
    b.Manda_Log({"nada"});
    // With the second flag false the line is formed but not written, so only the restart line
    // remains.
    EXPECT_EQ(fileLines(b.sArchivoLog).size(), 1);
}

TEST_F(BitacoraTest, DailyLogOneFilePerDay) {
    const QString folder = QDir(logFolder()).filePath("diario/orvex");
    setSetting("Paths/LogFolder", folder);
    EXPECT_TRUE(data::Escribe_Bitacora("Error de impresora 1"));
    EXPECT_TRUE(data::Escribe_Bitacora("Error de impresora 2"));
    // The daily file is named by the prefix plus day, month and four-digit year of the current
    // date.
    const QString file = QDir(folder).filePath("KavroComTra" + QDate::currentDate().toString("ddMMyyyy") + ".log");
    const QStringList lines = fileLines(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // Unlike the tab-separated log, the daily line is a slash-dated stamp followed directly by the
    // text, with no separator.
    static const QRegularExpression line("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\dError de impresora 2$");
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(testsupport::boxes().shown().isEmpty());

    const QString nested = QDir(logFolder()).filePath("a\\b\\c");
    EXPECT_TRUE(data::Crea_Directorio(nested));
    // The path was given with backslashes; every level exists once they are read as folder
    // separators.
    EXPECT_TRUE(QFileInfo(QString(nested).replace('\\', '/')).isDir());
}

TEST_F(BitacoraTest, PasswordsNeverReachTheLog) {
    struct Case { QString in, out; };
    // The column name matches in any case; a quoted value (doubled quotes included) or NULL
    // becomes ***, and other assignments stay as they are.
    const Case cases[] = {
        {"Nombre='Ana', Contraseña='c2VjcmV0', Estado='A'", "Nombre='Ana', Contraseña=***, Estado='A'"},
        {"CONTRASEÑA = 'it''s'", "CONTRASEÑA = ***"},
        {"contraseña=NULL", "contraseña=***"},
        {"ID_Empleado = 3", "ID_Empleado = 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(data::maskPasswordAssignments(c.in), c.out);
    // Values pair with columns by position; the comma inside the quoted password does not split
    // it.
    EXPECT_EQ(data::maskPasswordValues("ID, Usuario, Contraseña", "1, 'ana', 'c2V,jcmV0'"), "1, 'ana', ***");
    // The function call's commas give four pieces for two columns, so the whole value list is
    // masked.
    EXPECT_EQ(data::maskPasswordValues("ID, Contraseña", "1, f('x', 'y'), 3"), "***");   // cannot pair them up

    exec("CREATE TABLE Empleado (ID_Empleado int PRIMARY KEY, Usuario citext, Contraseña citext)");
    EXPECT_TRUE(ado().Alta("Empleado", "ID_Empleado, Usuario, Contraseña", "1, 'ana', 'c2VjcmV0'"));
    EXPECT_TRUE(ado().Modificar(nullptr, "Empleado", "contraseña='bnVldmE='", "ID_Empleado = 1"));
    EXPECT_TRUE(ado().Borrar(nullptr, "Empleado", std::nullopt, "Contraseña='bnVldmE='"));
    const QString all = logLines().join('\n');
    EXPECT_FALSE(all.contains("c2VjcmV0"));
    EXPECT_FALSE(all.contains("bnVldmE="));
    // Items 0 and 1 are the insert and the update; the delete's condition is covered by the checks
    // above.
    EXPECT_EQ(logItems()[0].last(), "1, 'ana', ***");
    EXPECT_EQ(logItems()[1].last(), "contraseña=***");
}

}  // namespace
