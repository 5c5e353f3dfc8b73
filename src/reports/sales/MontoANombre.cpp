// The amount in words of the bill ticket. The blanks come from the words themselves: tens and
// hundreds words end in one, group words carry one on each side, so a tens or hundreds word before
// a group word gives two in a row ("Veinte  mil pesos 00/100"); only the Spanish ending trims, and
// only at its two ends.
#include "reports/sales/Tickets.h"

namespace reports {

namespace {

const QString kEspanol = QStringLiteral("ESPAÑOL");
const QString kIngles = QStringLiteral("INGLES");

// Group words by the group's place from the right: units, thousands, millions, thousands of
// millions, millions of millions (the money value has no more).
const char* const kGruposEs[] = {"", " mil ", " millón ", " mil millones ", " billón "};
const char* const kGruposEn[] = {"", " Thousand ", " Million ", " Billion ", " Trillion "};

const char* const kDigitosEs[] = {"un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const char* const kDigitosEn[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
const char* const kDiecesEs[] = {"diez",    "once",      "doce",       "trece",     "catorce",
                                 "quince",  "dieciseis", "diecisiete", "dieciocho", "diecinueve"};
const char* const kDiecesEn[] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                 "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kDecenasEs[] = {"veinte ", "treinta ", "cuarenta ", "cincuenta ", "sesenta ", "setenta ", "ochenta ",
                                  "noventa "};
const char* const kDecenasEn[] = {"Twenty ", "Thirty ", "Forty ", "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

int digitOf(QChar c) { return c.isDigit() ? c.digitValue() : -1; }

// The amount's decimal text: "." as decimal point, at most four decimals, no trailing zeros of the
// fraction and no point for a whole amount ("1234.5", "12", "0.05").
QString textoDecimal(const data::Money& monto) {
    QString text = monto.toString(4);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

}  // namespace

QString NombreDigito(const QString& digito, const QString& idioma) {
    const int d = digito.size() == 1 ? digitOf(digito[0]) : -1;
    if (d < 1) return QString();
    if (idioma == kEspanol) return QString::fromUtf8(kDigitosEs[d - 1]);
    if (idioma == kIngles) return QString::fromUtf8(kDigitosEn[d - 1]);
    return QString();
}

QString NombreDecenas(const QString& digitos, const QString& idioma) {
    const bool espanol = idioma == kEspanol;
    if (digitos.size() != 2 || (!espanol && idioma != kIngles)) return QString();
    const int tens = digitOf(digitos[0]);
    const int units = digitOf(digitos[1]);
    if (tens < 1 || units < 0) return QString();
    if (tens == 1) return QString::fromUtf8(espanol ? kDiecesEs[units] : kDiecesEn[units]);
    QString words = QString::fromUtf8(espanol ? kDecenasEs[tens - 2] : kDecenasEn[tens - 2]);
    if (espanol && units != 0) words += QStringLiteral("y ");
    return words + NombreDigito(digitos.mid(1), idioma);
}

QString NombreCientos(const QString& grupo, const QString& idioma) {
    bool ok = false;
    const int value = grupo.toInt(&ok);
    if (!ok || value <= 0 || grupo.size() > 3) return QString();
    const QString g = grupo.rightJustified(3, u'0');
    QString hundreds;
    const int h = digitOf(g[0]);
    if (h > 0) {
        if (idioma == kEspanol) {
            if (h == 1) hundreds = g.mid(1) == QLatin1String("00") ? QStringLiteral("cien ") : QStringLiteral("ciento ");
            else if (h == 5) hundreds = QStringLiteral("quinientos ");
            else if (h == 7) hundreds = QStringLiteral("setecientos ");
            else if (h == 9) hundreds = QStringLiteral("novecientos ");
            else hundreds = NombreDigito(g.mid(0, 1), idioma) + QStringLiteral("cientos ");
        } else if (idioma == kIngles) {
            hundreds = NombreDigito(g.mid(0, 1), idioma) + QStringLiteral(" hundred ");
        }
    }
    const QString rest = g[1] != u'0' ? NombreDecenas(g.mid(1), idioma) : NombreDigito(g.mid(2), idioma);
    return hundreds + rest;
}

QString MontoANombre(const data::Money& monto, QString& idioma, const QString& moneda) {
    idioma = idioma.toUpper();
    const bool espanol = idioma == kEspanol;
    if (!espanol && idioma != kIngles) return QString();

    // A negative amount: the words of its size after "Menos" / "Minus".
    const bool negative = monto < data::Money();
    const QString text = textoDecimal(negative ? -monto : monto);
    QString whole = text, cents;
    if (const qsizetype point = text.indexOf(u'.'); point >= 0) {
        cents = text.mid(point + 1);
        if (cents.size() == 1) cents += u'0';
        whole = text.left(point).trimmed();
    }

    QString words;
    for (int group = 0; !whole.isEmpty(); ++group) {
        const QString digits = whole.right(3);
        const QString groupWords = NombreCientos(digits, idioma);
        if (!groupWords.isEmpty())
            words = groupWords + QString::fromUtf8(espanol ? kGruposEs[group] : kGruposEn[group]) + words;
        whole.chop(std::min<qsizetype>(3, whole.size()));
    }

    QString result;
    if (espanol) {
        if (words.isEmpty()) result = QStringLiteral("Cero ") + moneda;
        else if (words == QLatin1String("un")) result = moneda.isEmpty() ? QStringLiteral("Un") : QStringLiteral("Un ") + moneda.chopped(1);
        else result = words.trimmed() + u' ' + moneda;
        result += cents.isEmpty() ? QStringLiteral(" 00/100")
                                  : u' ' + QString::number(cents.toLongLong()).rightJustified(2, u'0') + QStringLiteral("/100");
    } else {
        if (words.isEmpty()) result = QStringLiteral("zero Dollars");
        else if (words == QLatin1String("One")) result = QStringLiteral("One Dollar");
        else result = words + QStringLiteral(" Dollars");
        result += cents.isEmpty() ? QStringLiteral(" and zero Cents") : QStringLiteral(" and ") + cents + QStringLiteral(" Cents");
    }
    if (negative) result = (espanol ? QStringLiteral("menos ") : QStringLiteral("minus ")) + result.at(0).toLower() + result.mid(1);
    result[0] = result[0].toUpper();
    return result;
}

}  // namespace reports
