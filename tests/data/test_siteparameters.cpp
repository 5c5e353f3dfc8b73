// The site-parameter helper on the seeded Parametros table, and the checks of terminal names and of
// the terminal folder parameter.
#include "DataTest.h"
#include "data/SiteParameters.h"
#include "data/TerminalNames.h"

using data::ParameterWrite;

namespace {

// The fixture adds nothing to ProgramDbTest. The tests rely on Parametros already holding rows for
// the keys they update.
class SiteParametersTest : public testsupport::ProgramDbTest {};

TEST_F(SiteParametersTest, ReadsTextsAndNumbersByKeyInAnyLetterCase) {
    // Valor_Cad holds the text parameters and Valor_Num the numeric ones, so each key is prepared
    // in the column its reader uses.
    exec("UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD'");
    exec("UPDATE Parametros SET Valor_Num = 17.25 WHERE ID_Parametro = 'TC_US'");
    exec("UPDATE Parametros SET Valor_Num = 12 WHERE ID_Parametro = 'TERMINAL'");
    exec("UPDATE Parametros SET Valor_Num = NULL WHERE ID_Parametro = 'NUM_TIEMPOS'");
    EXPECT_EQ(data::parameterText("dirtermbd"), "KAVRO");
    EXPECT_EQ(data::parameterNumber("Tc_Us"), "17.25");
    // 17.25 reads fine as a number but gives no integer, because it is not whole.
    EXPECT_EQ(data::parameterInteger("TC_US"), std::nullopt);   // not a whole number
    EXPECT_EQ(data::parameterInteger("terminal"), 12);
    EXPECT_EQ(data::parameterText("SERIE"), "");
    // A NULL number, an absent key and a key containing a quote all give empty text and no
    // integer, without any error reaching the test.
    for (const char* key : {"NUM_TIEMPOS", "NO_EXISTE", "O'NEIL"}) {
        EXPECT_EQ(data::parameterNumber(key), "") << key;
        EXPECT_EQ(data::parameterInteger(key), std::nullopt) << key;
    }
}

TEST_F(SiteParametersTest, AWriteReachesTheOneRowOfItsKeyOrSaysThereIsNone) {
    // The key is matched in any letter case, and the quote in the value is stored as written.
    EXPECT_EQ(data::setParameterText("Serie", "A'B"), ParameterWrite::Written);
    EXPECT_EQ(scalar("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'SERIE'").toString(), "A'B");
    EXPECT_EQ(data::setParameterInteger("foliocomanda", 1501), ParameterWrite::Written);
    EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toString(), "1501");
    // Writing std::nullopt stores NULL in Valor_Num rather than zero.
    EXPECT_EQ(data::setParameterInteger("NUM_TIEMPOS", std::nullopt), ParameterWrite::Written);
    EXPECT_TRUE(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'NUM_TIEMPOS'").isNull());

    const int rows = count("Parametros");
    EXPECT_EQ(data::setParameterText("NO_EXISTE", "x"), ParameterWrite::NoRow);
    EXPECT_EQ(data::setParameterInteger("NO_EXISTE", 1), ParameterWrite::NoRow);
    // A key with no row gives NoRow from both setters, and the unchanged row count shows that no
    // row is inserted.
    EXPECT_EQ(count("Parametros"), rows);   // no row is ever created
    EXPECT_EQ(data::missingParameterMessage("NO_EXISTE"), "No existe el parámetro NO_EXISTE");

    // The check constraint makes the 50-character write fail at the database. The setter reports
    // Failed, shows a message, and leaves the previous value in place.
    exec("ALTER TABLE Parametros ADD CONSTRAINT corto CHECK (length(Valor_Cad) < 40)");
    EXPECT_EQ(data::setParameterText("SERIE", QString(50, u'x')), ParameterWrite::Failed);
    EXPECT_FALSE(testsupport::boxes().texts().isEmpty());   // the data-access object said why
    EXPECT_EQ(scalar("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'SERIE'").toString(), "A'B");
}

TEST(TerminalNames, ANameIsRefusedOnlyWhenItCannotBeAFolderOfTheShares) {
    struct Case {
        QString name;
        bool valid;
    };
    // Spaces, quotes, accented letters and inner dots are allowed up to 255 characters. Empty
    // names, 256 characters, ".", "..", slashes, backslashes, colons and control characters are
    // refused.
    const Case cases[] = {
        {"CAJA01", true},       {"terraza-2", true},     {"A", true},            {"O'HIGGINS", true},
        {"CAJA_1", true},       {"CAJA 01", true},       {"CAÑA", true},         {"CAJA.local", true},
        {QString(255, u'X'), true},
        {"", false},            {QString(256, u'X'), false}, {QString(128, QChar(0xD1)), false},
        {"..", false},          {".", false},            {"CAJA/01", false},     {"CAJA\\01", false},
        {"C:", false},          {"..\\..\\etc", false}, {"CAJA\t1", false},   {QStringLiteral("CAJA\n"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(data::isValidTerminalName(c.name), c.valid) << c.name.toStdString();
    EXPECT_TRUE(data::invalidTerminalNameMessage("A/B").startsWith("El nombre de terminal \"A/B\" no es válido"));
}

TEST(TerminalNames, TheFolderParameterIsARelativeFolder) {
    struct Case {
        QString parameter;
        std::optional<QString> folder;
    };
    // The parameter is trimmed, backslashes become slashes and a trailing slash is dropped. Empty
    // text, a leading slash or backslash, a drive letter, "." or ".." segments and empty segments
    // give no folder.
    const Case cases[] = {
        {"KAVRO", "KAVRO"},          {"KAVRO\\BD", "KAVRO/BD"},  {"KAVRO/BD/", "KAVRO/BD"},
        {" KAVRO ", "KAVRO"},        {"Datos Kavro", "Datos Kavro"},
        {"", std::nullopt},          {"\\", std::nullopt},       {"\\KAVRO", std::nullopt},
        {"/KAVRO", std::nullopt},    {"C:\\KAVRO", std::nullopt}, {"C:KAVRO", std::nullopt},
        {"..", std::nullopt},        {"KAVRO\\..\\..", std::nullopt}, {"KAVRO/./BD", std::nullopt},
        {"KAVRO//BD", std::nullopt}, {"\\\\SERVIDOR\\KAVRO", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(data::terminalFolder(c.parameter), c.folder) << c.parameter.toStdString();
    // The folder message names the DIRTERMBD parameter, the key the folder is read from.
    EXPECT_TRUE(data::invalidTerminalFolderMessage("..").contains("DIRTERMBD"));
}

}  // namespace
