// The bill ticket: the amount in words, the layout rules, the whole ticket of the fixture bill as
// it reaches the print queue (with and without each switch, with and without the branch block, a
// reprint), and what a failed ticket leaves.
#include "SalesDay.h"

#include "reports/sales/CtlColaImpresion.h"
#include "reports/sales/Tickets.h"
#include "support/Pdf.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QLocale>

namespace salestest {
namespace {

using data::Money;

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(MontoANombre, WordsAsPrintedOnTickets) {
    struct Case {
        const char* amount;
        const char* language;
        const char* words;
    };
    const Case cases[] = {
        {"0", "ESPAÑOL", "Cero pesos 00/100"},
        {"0.5", "ESPAÑOL", "Cero pesos 50/100"},
        {"0.05", "ESPAÑOL", "Cero pesos 05/100"},
        {"1", "ESPAÑOL", "Un peso 00/100"},
        {"10.1", "ESPAÑOL", "Diez pesos 10/100"},
        {"15", "ESPAÑOL", "Quince pesos 00/100"},
        {"21", "ESPAÑOL", "Veinte y un pesos 00/100"},
        {"30", "ESPAÑOL", "Treinta pesos 00/100"},
        {"100", "ESPAÑOL", "Cien pesos 00/100"},
        {"101", "ESPAÑOL", "Ciento un pesos 00/100"},
        {"115.07", "ESPAÑOL", "Ciento quince pesos 07/100"},
        {"250", "ESPAÑOL", "Doscientos cincuenta pesos 00/100"},
        {"999", "ESPAÑOL", "Novecientos noventa y nueve pesos 00/100"},
        {"1000", "ESPAÑOL", "Un mil pesos 00/100"},
        {"1234.5", "ESPAÑOL", "Un mil doscientos treinta y cuatro pesos 50/100"},
        {"20000", "ESPAÑOL", "Veinte  mil pesos 00/100"},
        {"1000000", "ESPAÑOL", "Un millón pesos 00/100"},   // a group of 000 adds nothing
        {"2500000", "ESPAÑOL", "Dos millón quinientos  mil pesos 00/100"},
        {"1.255", "ESPAÑOL", "Un peso 255/100"},
        {"616", "ESPAÑOL", "Seiscientos dieciseis pesos 00/100"},
        {"3000000000", "ESPAÑOL", "Tres mil millones pesos 00/100"},
        {"-152", "ESPAÑOL", "Menos ciento cincuenta y dos pesos 00/100"},
        {"152", "español", "Ciento cincuenta y dos pesos 00/100"},
        {"0", "INGLES", "Zero Dollars and zero Cents"},
        {"1", "INGLES", "One Dollar and zero Cents"},
        {"20", "INGLES", "Twenty  Dollars and zero Cents"},
        {"1234.5", "INGLES", "One Thousand Two hundred Thirty Four Dollars and 50 Cents"},
        {"12", "FRANCES", ""},
    };
    for (const Case& c : cases) {
        QString language = QString::fromUtf8(c.language);
        EXPECT_EQ(reports::MontoANombre(m(c.amount), language, QStringLiteral("pesos")), QString::fromUtf8(c.words))
            << c.amount << " " << c.language;
        EXPECT_EQ(language, QString::fromUtf8(c.language).toUpper());
    }
    QString spanish = QStringLiteral("ESPAÑOL");
    EXPECT_EQ(reports::MontoANombre(m("1"), spanish, QString()), "Un 00/100");
}

TEST(TicketLayout, FieldsAndItemLines) {
    struct Align {
        const char* text;
        int width, alignment;
        bool cut;
        const char* result;
    };
    const Align aligns[] = {
        {"IVA:", 11, 1, false, "       IVA:"},
        {"152.00", 11, 0, false, "152.00     "},
        {"abc", 8, 2, false, "  abc  "},          // (8 - 3) / 2 = 2.5, halves to the even 2
        {"abcde", 8, 2, false, "  abcde  "},      // 1.5 gives 2: one column more than the width
        {"1234567890123", 11, 1, true, "12345678901"},
        {"1234567890123", 11, 0, false, "12345678901<N>23"},
        {"1234567890123", 11, 1, false, "12345678901<N>         23"},
        {"1234567890123", 11, 2, false, "12345678901<N>    23    "},
    };
    for (const Align& a : aligns)
        EXPECT_EQ(reports::Alinea_Texto(QString::fromLatin1(a.text), a.width, a.alignment, a.cut), QString::fromLatin1(a.result))
            << a.text << " " << a.alignment;
    EXPECT_THROW(reports::Alinea_Texto(QString(23, u'x'), 11, 1, false), reports::TicketError);
    EXPECT_THROW(reports::Alinea_Texto(QString(23, u'x'), 11, 2, false), reports::TicketError);
    EXPECT_EQ(reports::Alinea_Texto(QString(23, u'x'), 11, 0, false), QString(11, u'x') + "<N>" + QString(12, u'x'));

    struct Item {
        const char* name;
        const char* quantity;
        const char* unit;
        const char* amount;
        const char* line;
    };
    const Item items[] = {
        {"TACOS DORADOS", "2", "85", "170", "TACOS DORADOS(2@85)       170.00"},
        {"HAMBURGUESA DOBLE CON QUESO", "2", "85", "170", "HAMBURGUESA DOBLE C(2@85) 170.00"},
        {"HAMBURGUESA DOBLE CON QUESO", "1", "85", "85.5", "HAMBURGUESA DOBLE CON QUE  85.50"},
        {"CAFE", "3", "12.5", "1234.5", "CAFE(3@12.5)             1234.50"},
        {"CAFE", "1", "12345", "12345", "CAFE                     12345.00"},   // past 32 columns
    };
    for (const Item& i : items)
        EXPECT_EQ(reports::lineaArticulo(QString::fromLatin1(i.name), QString::fromLatin1(i.quantity),
                                         QString::fromLatin1(i.unit), QString::fromLatin1(i.quantity) != "1", m(i.amount)),
                  QString::fromLatin1(i.line))
            << i.name;
    EXPECT_THROW(reports::lineaArticulo("CAFE", "1000000000", "123456789012.5", true, m("1")), reports::TicketError);
}

class TicketTest : public BillsTest {
protected:
    // Prints the ticket of order 9's bill; the spooled job, or the empty text when none came.
    QString ticket(qint32 comanda = 9, qint16 cuenta = 1, qint32 control = 3, bool expectOk = true) {
        const int before = int(tickets().size());
        EXPECT_EQ(reports::Imprime_Ticket(cola, comanda, cuenta, control), expectOk);
        const QStringList all = tickets();
        if (all.size() == before) return QString();
        EXPECT_EQ(all.size(), before + 1);
        // A spooled ticket is for the program's user alone.
        EXPECT_EQ(QFileInfo(cola.lastJobFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        return all.last();
    }
    void switchOn(int id) { exec(QStringLiteral("UPDATE Funciones SET Estado = 1 WHERE Id_Funcion = %1").arg(id)); }

    reports::CtlColaImpresion cola;
};

// The texts of the fixture bill's ticket as they reach the print queue, switches off, with the
// branch block, first print.
QStringList baseTicket() {
    const QString date = QLocale().toString(QDate(2007, 3, 5), QStringLiteral("dd/MMM/yyyy"));
    const QString waiter = QStringLiteral("Mesero: JUAN");
    return {
        "RESTAURANTES Y CAFETERIAS DEL BA\r\n"   // a company line of 44 characters goes on in a second
        "          JIO SA DE CV          \r\n"   // line, centred between blanks
        "    BLVD. LOPEZ MATEOS 1520\r\n"        // 23 characters: 4.5 blanks, halves to the even 4
        "    COL. JARDINES DEL MORAL\r\n"
        "              LEON\r\n"
        "      GUANAJUATO C.P.37160\r\n"
        "      R.F.C. RCB990101AB1\r\n"
        "        Tel. 4777123456\r\n\r\n",
        "         SUCURSAL MORAL",
        "      PLAZA MAYOR LOCAL 12",
        "      BLVD. DEL MORAL 3001",
        "    COL. JARDINES DEL MORAL",
        "              LEON",
        "      LEON, GTO. C.P. 37160",
        "      R.F.C. RCB990101AB1<N>",
        "<B>Folio: 9 Cuenta: 1  Serie: A</B>",
        waiter + QString(32 - waiter.size() - date.size(), u' ') + date,
        "<N>\r\nMesa 12                    21:45<N>Clientes: 3",
        "TACOS(2@50)               100.00",   // two lines of one product charged the same, taxes included
        "HAMBURGUESA DOBLE CON QUE  42.50",   // with its tax and its two modifiers
        "AGUA                       10.00",   // 10.005, halves to the even
        "<N>             Subtotal:     152.00",
        "                  IVA:       0.00",
        "<N><H><B>Total     152.00</H></B>\r\n",   // 152.50 in whole units, halves to the even
        "Ciento cincuenta y dos pesos 00/100 M.N. \r\n",
        "Regrese pronto\r\n\r\n",
        "      * Propina no incluida *\r\n     * Tips are not included *\r\n",
        "<N>Comprobante   simplificado    de\r\n"
        "operacion con publico en general\r\n"
        "de acuerdo  al  articulo 37  del\r\n"
        "reglamento del  codigo fiscal de\r\n"
        "la federacion.",
    };
}

QString spooled(const QStringList& texts) { return texts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST_F(TicketTest, TheFixtureBillAsLaidOut) {
    const QStringList base = baseTicket();
    EXPECT_EQ(ticket(), spooled(base));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(cola.openJobs(), 0);

    // A reprint says how many prints went before.
    exec("UPDATE Cuenta SET Num_Impresiones = 2 WHERE ID_Comanda = 9");
    QStringList reprint = base;
    reprint[10] += "<N>Reimpresiones: 2";
    EXPECT_EQ(ticket(), spooled(reprint));

    // Without a branch name the company text goes straight on to the folio.
    exec("UPDATE Cuenta SET Num_Impresiones = 0");
    exec("UPDATE Parametros SET Valor_Cad = '' WHERE ID_Parametro = 'SUCURSAL'");
    QStringList noBranch = base;
    noBranch.erase(noBranch.begin() + 1, noBranch.begin() + 8);
    EXPECT_EQ(ticket(), spooled(noBranch));
}

// An item whose name on the bill is empty, the first text the ticket's rows hold, prints as an
// empty name (a reprint read it through a recordset with bound values).
TEST_F(TicketTest, AnItemWithoutANameOnTheBill) {
    exec("UPDATE Producto SET Nombre_Cuenta = '' WHERE ID_Producto = 20");
    exec("UPDATE Cuenta SET Num_Impresiones = 1 WHERE ID_Comanda = 9");
    QStringList expected = baseTicket();
    expected[10] += "<N>Reimpresiones: 1";
    expected[11] = reports::lineaArticulo(QString(), "2", "50", true, m("100"));
    EXPECT_EQ(ticket(), spooled(expected));
}

TEST_F(TicketTest, FeatureSwitches) {
    const QStringList base = baseTicket();

    // 13: no series, no fiscal legend.
    switchOn(13);
    QStringList sinSerie = base;
    sinSerie[8] = "<B>Folio: 9 Cuenta: 1</B>";
    sinSerie.removeLast();
    EXPECT_EQ(ticket(), spooled(sinSerie));
    exec("UPDATE Funciones SET Estado = 0");

    // 10: the total in dollars at 11 pesos the dollar, 152 / 11 = 13.82 in whole dollars.
    switchOn(10);
    QStringList dolares = base;
    dolares.insert(17, "<H><B>        14.00 U.S.</H></B>\r\n");
    EXPECT_EQ(ticket(), spooled(dolares));
    exec("UPDATE Funciones SET Estado = 0");

    // 16: what each line charged without its taxes (the TACOS were sold at less than their list
    // price of 60, and that is not what the bill charged), the taxes apart and added to the total:
    // 86.20 + 13.80 + 36.75 + 5.75 (the modifiers' taxes too) + 10 = 152.50, printed as 152, the
    // bill's total as with the switch off, of which 19.55 is tax.
    switchOn(16);
    QStringList originales = base;
    originales[11] = "TACOS(2@43.1)              86.20";
    originales[12] = "HAMBURGUESA DOBLE CON QUE  36.75";
    originales[14] = "<N>             Subtotal:     132.45";
    originales[15] = "                  IVA:      19.55";
    EXPECT_EQ(ticket(), spooled(originales));
}

// Without a spool folder the ticket is printed: as a PDF when the settings say so, the mark-up
// turned into lines as wide as the longest (the totals lines take 33 columns): no amount or word
// is split, and nothing is drawn past the roll's margin.
TEST_F(TicketTest, PrintedTicket) {
    setSetting("Printing/SpoolFolder", QString());
    setSetting("Printing/PdfFolder", logFolder() + "/../ticket-pdf");
    ASSERT_TRUE(reports::Imprime_Ticket(cola, 9, 1, 3));
    ASSERT_FALSE(cola.lastJobFile().isEmpty());
    EXPECT_TRUE(cola.lastJobFile().endsWith(".pdf"));
    const QString text = testsupport::pdfPageText(cola.lastJobFile(), 1);
    if (testsupport::canReadPdfText()) {
        for (const char* t : {"Folio: 9 Cuenta: 1 Serie: A", "TACOS(2@50)", "Total", "152.00", "la federacion."})
            EXPECT_TRUE(text.simplified().contains(t)) << t << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("<"));
        // Each amount and the total in words on one printed line, whole.
        for (const char* line : {"^\\s*Subtotal:\\s+\\d+\\.\\d\\d\\s*$", "^\\s*IVA:\\s+\\d+\\.\\d\\d\\s*$",
                                 "^Ciento cincuenta y dos pesos 00/100 M\\.N\\.\\s*$"})
            EXPECT_TRUE(text.contains(QRegularExpression(line, QRegularExpression::MultilineOption)))
                << line << "\n" << text.toStdString();
    }
    if (testsupport::canDrawPdfPages()) {
        const QMarginsF ink = testsupport::inkMarginsMm(testsupport::pdfPageImage(cola.lastJobFile(), 1, 300), 300);
        EXPECT_GE(ink.right(), 3.5);   // the 4 mm margin, less a pixel or two of a glyph's edge
        EXPECT_GE(ink.left(), 3.5);
    }

    // Lines as wide as the longest up to 48 columns; past that, broken at a blank.
    const QString words = "Novecientos noventa y nueve mil novecientos noventa y nueve pesos 00/100 M.N.";
    EXPECT_EQ(reports::CtlColaImpresion::plainLines({"<B>Folio: 9</B>", "<N>\r\nMesa 12<N>Clientes: 3", QString(40, u'x'),
                                                      words, QString(50, u'y')}),
              (QStringList{"Folio: 9", "", "", "Mesa 12", "Clientes: 3", QString(40, u'x'),
                           "Novecientos noventa y nueve mil novecientos", "noventa y nueve pesos 00/100 M.N.",
                           QString(48, u'y'), "yy"}));
}

// What does not fit or is missing: the ticket printer's message, a line in the daily log, no job
// left behind; missing optional values print as empty.
TEST_F(TicketTest, BadInputGivesTheMessageOrASoundTicket) {
    struct Case {
        const char* name;
        QStringList setup;
        QString message;   // empty: the ticket prints
        QString logLine;
    };
    const QString tooLong = QString(65, u'X');
    const Case cases[] = {
        {"exchange rate of 0", {"UPDATE Funciones SET Estado = 1 WHERE Id_Funcion = 10",
                                "UPDATE Parametros SET Valor_Num = 0 WHERE ID_Parametro = 'TC_US'"},
         "Error al imprimir el ticket: El tipo de cambio TC_US es 0", "Imprimir ticket 11El tipo de cambio TC_US es 0"},
        {"no exchange rate", {"UPDATE Funciones SET Estado = 1 WHERE Id_Funcion = 10",
                              "DELETE FROM Parametros WHERE ID_Parametro = 'TC_US'"},
         "Error al imprimir el ticket: El tipo de cambio TC_US no es un número: ",
         "Imprimir ticket 13El tipo de cambio TC_US no es un número: "},
        {"no company row", {"UPDATE Parametros SET Valor_Num = 7 WHERE ID_Parametro = 'CVEEMPRESA'"},
         "Error al imprimir el ticket: No existe la empresa 7 (parámetro CVEEMPRESA)",
         "Imprimir ticket 3021No existe la empresa 7 (parámetro CVEEMPRESA)"},
        {"company line past two lines", {"UPDATE Empresas SET RazonSocial = '" + tooLong + "'"},
         "Error al imprimir el ticket: La línea de la empresa tiene más de 64 caracteres: " + tooLong,
         "Imprimir ticket 5La línea de la empresa tiene más de 64 caracteres: " + tooLong},
        {"company without a street", {"UPDATE Empresas SET Calle = NULL"},
         "Error al imprimir el ticket: La empresa 1 no tiene la calle", "Imprimir ticket 94La empresa 1 no tiene la calle"},
        {"missing parameter rows", {"DELETE FROM Parametros WHERE ID_Parametro IN ('SERIE', 'DIRECCIONCALLE2')"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.setup) exec(sql);
        const QString printed = ticket(9, 1, 3, c.message.isEmpty());
        const QStringList boxes = takeBoxes();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_FALSE(printed.contains("BLVD. DEL MORAL 3001"));
            EXPECT_TRUE(printed.contains("\r\n                \r\n"));   // the missing address line, centred
            EXPECT_TRUE(printed.contains("<B>Folio: 9 Cuenta: 1  Serie: </B>"));
        } else {
            EXPECT_EQ(boxes, QStringList{c.message});
            EXPECT_TRUE(printed.isEmpty());
            const QString log = QDir(logFolder()).filePath("KavroComTra" + QDate::currentDate().toString("ddMMyyyy") + ".log");
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(f.readAll()).endsWith(c.logLine + "\r\n"));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(TicketTest, BillsWithoutLinesOrMissingAndNoPrinter) {
    // A bill without lines: a ticket with no items and a total of 0.
    exec("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES (9, 2, 0, 3)");
    const QStringList empty = ticket(9, 2, 3).split("\r\n");
    EXPECT_TRUE(empty.contains("<B>Folio: 9 Cuenta: 2  Serie: A</B>"));
    EXPECT_TRUE(empty.contains("<N><H><B>Total       0.00</H></B>"));
    EXPECT_TRUE(empty.contains("Cero pesos 00/100 M.N. "));
    EXPECT_FALSE(empty.join("").contains("Subtotal:"));

    // A bill that does not exist, or of another control number: no ticket.
    ticket(9, 5, 3, false);
    ticket(9, 1, 1, false);
    EXPECT_EQ(takeBoxes(), (QStringList{"Error al imprimir el ticket: No existe la cuenta 5 de la comanda 9",
                                        "Error al imprimir el ticket: No existe la cuenta 1 de la comanda 9"}));
    // Order 0 prints nothing and says nothing.
    EXPECT_FALSE(reports::Imprime_Ticket(cola, 0, 1, 3));
    // Without a check printer on the server terminal.
    exec("UPDATE Impresora SET EsDeCheques = 0 WHERE ID_Terminal = 1");
    ticket(9, 1, 3, false);
    EXPECT_EQ(takeBoxes(), QStringList{"No hay definidas impresoras locales en esta terminal"});
    EXPECT_TRUE(tickets().size() == 1);
}

// Every bill of the demo restaurant (taxes on top of the prices, modifiers, courtesies, the beer
// given by the 2X1 promotion, voided lines, split bills, an open bill) reprinted with switch 16 on
// and off: the item lines add up to the bill's total (with the tax apart when on: items plus IVA),
// the printed total is that total in whole units, and a paid bill's payments are that total too.
class DemoTicketTest : public SpoolTest {
protected:
    void SetUp() override {
        SpoolTest::SetUp();
        QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
    }
};

// The amounts of a spooled ticket: the item lines' sum, the IVA line and the printed total.
struct TicketSums {
    Money items, iva, total;
};

TicketSums sums(const QString& ticket) {
    static const QRegularExpression item(QStringLiteral("^.{25} *(-?\\d+\\.\\d\\d)$"));
    static const QRegularExpression iva(QStringLiteral("^ +IVA: +(-?\\d+\\.\\d\\d)$"));
    static const QRegularExpression total(QStringLiteral("^<N><H><B>Total +(-?\\d+\\.\\d\\d)</H></B>$"));
    TicketSums out;
    for (const QString& line : ticket.split(QStringLiteral("\r\n"))) {
        if (auto m = total.match(line); m.hasMatch()) out.total = *Money::parse(m.captured(1));
        else if (auto m = iva.match(line); m.hasMatch()) out.iva = *Money::parse(m.captured(1));
        else if (auto m = item.match(line); m.hasMatch() && !line.contains(QStringLiteral("Subtotal:")))
            out.items += *Money::parse(m.captured(1));
    }
    return out;
}

TEST_F(DemoTicketTest, EveryBillsTicketAddsUpToWhatTheBillCharged) {
    reports::CtlColaImpresion cola;
    const QStringList bills = table("SELECT c.ID_Comanda, c.Num_Cuenta, c.Control, c.Total::text,"
                                    " COALESCE((SELECT SUM(p.Monto_Pago) FROM Pago p WHERE p.ID_Comanda = c.ID_Comanda"
                                    " AND p.Num_Cuenta = c.Num_Cuenta AND p.Control = c.Control), c.Total)::text"
                                    " FROM Cuenta c ORDER BY 1, 2");
    ASSERT_EQ(bills.size(), 100);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM ProductosXCuenta WHERE ID_Promocion = 1 AND Precio_Venta = 0").toInt(), 0);
    for (const bool originales : {true, false}) {
        exec(QStringLiteral("UPDATE Funciones SET Estado = %1 WHERE Id_Funcion = 16").arg(originales ? 1 : 0));
        for (const QString& bill : bills) {
            const QStringList f = bill.split(u'|');
            SCOPED_TRACE((bill + (originales ? " switch 16 on" : " switch 16 off")).toStdString());
            ASSERT_TRUE(reports::Imprime_Ticket(cola, f[0].toInt(), qint16(f[1].toInt()), f[2].toInt()));
            QFile spooled(cola.lastJobFile());
            ASSERT_TRUE(spooled.open(QIODevice::ReadOnly));
            const TicketSums t = sums(QString::fromUtf8(spooled.readAll()));
            const Money total = *Money::parse(f[3]);
            EXPECT_EQ((t.items + t.iva).toString(2), total.toString(2));
            EXPECT_EQ(t.total.toString(2), total.rounded(0, data::Rounding::HalfEven).toString(2));
            EXPECT_EQ(f[4], f[3]);   // what was paid
            EXPECT_EQ(t.iva.isZero(), !originales || total.isZero());
        }
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
}

}  // namespace
}  // namespace salestest
