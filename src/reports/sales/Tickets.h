#pragma once
// The bill ticket: the reprint of one bill on the site's ticket printer, laid out for 32 columns
// in the ticket mark-up of the print queue (CtlColaImpresion.h), and the amount in words
// printed under its total.
#include "data/Money.h"

#include <QString>
#include <stdexcept>

namespace reports { class CtlColaImpresion; }

namespace reports {

// Prints the ticket of bill `cuenta` of order `comanda` with its control number `control` as one
// job of `cola`, to the check printer of the terminal marked as server. True when the whole ticket
// went out; false for order 0 (nothing shown), when no printer is defined ("No hay definidas
// impresoras locales en esta terminal") and after any failure ("Error al imprimir el ticket: "
// and the reason, with a line in the daily log); a failed ticket leaves no job behind.
bool Imprime_Ticket(reports::CtlColaImpresion& cola, qint32 comanda, qint16 cuenta, qint32 control);

// A text of the ticket that does not fit its layout, a missing row, a value that is no number:
// what the ticket printer reports, with the number it writes into the daily log.
class TicketError : public std::runtime_error {
public:
    TicketError(long number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    long number() const { return number_; }
    const QString& description() const { return description_; }

private:
    long number_;
    QString description_;
};

// Fits a text into `ancho` columns. `alineacion` 0 left, 1 right, any other centred (blanks on both
// sides, halves to the even count). A longer text is cut to its first `ancho` characters when
// `cortar`, otherwise continued after "<N>" on a second line aligned the same way; a text longer
// than twice the width does not fit a right-aligned or centred field (TicketError).
QString Alinea_Texto(const QString& texto, int ancho, int alineacion, bool cortar);

// An item line: the name (with "(quantity@unit price)" when more than one) in 25 columns, then the
// amount with two decimals right-aligned in 7 columns (longer amounts make the line longer).
// TicketError when the quantity text alone is longer than 25 characters.
QString lineaArticulo(const QString& nombre, const QString& cantidad, const QString& unitario, bool varios,
                      const data::Money& monto);

// The amount in words with its cents over 100: "ESPAÑOL" ("Doscientos cincuenta pesos 00/100",
// with the currency word given) or "INGLES" ("Two hundred Fifty Dollars and zero Cents"). The
// language is given in any letter case and comes back in upper case. Another language gives "".
QString MontoANombre(const data::Money& monto, QString& idioma, const QString& moneda);
// The words of a group of up to three digits ("" for 0).
QString NombreCientos(const QString& grupo, const QString& idioma);
// The words of a two-digit number from 10 to 99.
QString NombreDecenas(const QString& digitos, const QString& idioma);
// The word of a digit ("" for 0 and anything else).
QString NombreDigito(const QString& digito, const QString& idioma);

}  // namespace reports
