// The bill ticket printer. One call is one job of the print queue: opened after the printer is
// found, filled with the header, the item lines and the totals, and closed at the end. A failure
// on the way stops adding to the job, which is then never closed, so nothing of it is printed.
#include "reports/sales/Tickets.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/SiteParameters.h"
#include "reports/sales/CtlColaImpresion.h"
#include "platform/MessageBox.h"
#include "centraldb/Recordset.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace reports {

using data::Money;
using data::Rounding;

namespace {

constexpr int kAncho = 32;          // columns of the ticket
constexpr int kArticulo = 25;       // columns of an item's name
constexpr int kMonto = 7;           // columns of an item's amount
constexpr int kCampo = 11;          // a totals field: 32 / 3 rounded

// The numbers a failure is logged with.
constexpr long kNoCabe = 5;         // a text longer than its place in the layout
constexpr long kSinFila = 3021;     // the bill or the company is missing
constexpr long kNoNumero = 13;      // a value that is no number
constexpr long kDivision = 11;      // an exchange rate of 0
constexpr long kImpresora = 57;     // the job could not be written or printed
constexpr long kSinDato = 94;       // an empty value the ticket needs

const QString kCrLf = QStringLiteral("\r\n");

QString blanks(qsizetype n) { return QString(std::max<qsizetype>(n, 0), u' '); }

// n / 2 rounded to the nearest whole number, halves to the even one.
qsizetype half(qsizetype n) { return qsizetype(std::nearbyint(double(n) / 2)); }

// Centred on 32 columns: the blanks before the text only; a text of 32 characters or more as it is.
QString centrado(const QString& text) {
    return text.size() >= kAncho ? text : blanks(half(kAncho - text.size())) + text;
}

// A line of the company: centred, or split after its 32nd character with the rest centred
// between blanks on both sides.
QString lineaEmpresa(const QString& text) {
    if (text.size() <= kAncho) return centrado(text);
    const QString rest = text.mid(kAncho);
    if (rest.size() > kAncho)
        throw TicketError(kNoCabe, QStringLiteral("La línea de la empresa tiene más de 64 caracteres: ") + text);
    const QString pad = blanks(half(kAncho - rest.size()));
    return text.left(kAncho) + kCrLf + pad + rest + pad;
}

// The text right-aligned in front of the right edge of `width` columns (nothing cut).
QString aLaDerecha(const QString& text, int width) { return blanks(width - text.size()) + text; }

QString montoTexto(const Money& m) { return m.toString(2); }

QSqlQuery consulta(const QString& sql, const QVariantList& params = {}) {
    return data::Acceso_Datos().Conexion().select(sql, params);
}

bool funcionActiva(int id) {
    QSqlQuery q = consulta(QStringLiteral("SELECT COUNT(*) FROM Funciones WHERE Estado = 1 AND Id_Funcion = ?"), {id});
    return q.next() && q.value(0).toLongLong() != 0;
}

// The ticket printer: the check printer of the terminal marked as server ("" when there is none).
QString impresoraDeTickets() {
    QSqlQuery q = consulta(QStringLiteral(
        "SELECT Id_Impresora FROM Impresora WHERE EsDeCheques = 1"
        " AND ID_Terminal IN (SELECT ID_Terminal FROM Terminal WHERE Servidor = 1) ORDER BY Id_Impresora LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

QString texto(const QSqlQuery& q, int field) { return q.value(field).isNull() ? QString() : q.value(field).toString(); }

// The company that heads every ticket (site parameter CVEEMPRESA) as one text: its lines joined
// by CR LF, then an empty line.
QString textoEmpresa() {
    const QString clave = data::parameterNumber(QStringLiteral("CVEEMPRESA"));
    bool ok = false;
    const qlonglong id = clave.toLongLong(&ok);
    if (!ok) throw TicketError(kSinDato, QStringLiteral("No hay empresa para los tickets (parámetro CVEEMPRESA)"));
    QSqlQuery q = consulta(QStringLiteral("SELECT RazonSocial, Calle, Colonia, DelMunicipio, Estado, CP, RFC, Telefono1"
                                          " FROM Empresas WHERE CveEmpresa = ?"),
                           {id});
    if (!q.next()) throw TicketError(kSinFila, QStringLiteral("No existe la empresa %1 (parámetro CVEEMPRESA)").arg(id));
    // Its name and its three address lines are needed; the other columns may be empty.
    const char* const needed[] = {"la razón social", "la calle", "la colonia", "la delegación o municipio"};
    QStringList lines;
    for (int i = 0; i < 4; ++i) {
        if (q.value(i).isNull())
            throw TicketError(kSinDato, QStringLiteral("La empresa %1 no tiene %2").arg(id).arg(QString::fromUtf8(needed[i])));
        lines << lineaEmpresa(q.value(i).toString());
    }
    lines << lineaEmpresa(texto(q, 4) + QStringLiteral(" C.P.") + texto(q, 5));
    lines << centrado(QStringLiteral("R.F.C. ") + texto(q, 6));
    lines << centrado(QStringLiteral("Tel. ") + texto(q, 7));
    return lines.join(kCrLf) + kCrLf + kCrLf;
}

// The header: company, branch, folio, waiter and date, table and time, guests and reprints, read
// from the bill being printed.
void Encabezado_Ticket(reports::CtlColaImpresion& cola, qint32 trabajo, qint32 comanda, qint16 cuenta, qint32 control) {
    QSqlQuery q = consulta(QStringLiteral(
        "SELECT Emp.Nombre_Empleado, Com.Fecha_Cierre, Com.Num_Mesa, Cta.Num_Impresiones, Com.CantHuespedes"
        " FROM Comanda Com JOIN Cuenta Cta ON Cta.ID_Comanda = Com.ID_Comanda"
        " LEFT JOIN Empleado Emp ON Emp.ID_Empleado = Com.ID_Empleado"
        " WHERE Com.ID_Comanda = ? AND Cta.Num_Cuenta = ? AND Cta.Control = ?"),
                           {comanda, cuenta, control});
    if (!q.next())
        throw TicketError(kSinFila, QStringLiteral("No existe la cuenta %1 de la comanda %2").arg(cuenta).arg(comanda));
    const QString mesero = texto(q, 0);
    const QDateTime cierre = q.value(1).isNull() ? QDateTime::currentDateTime() : q.value(1).toDateTime();
    const QString fecha = QLocale().toString(cierre.date(), QStringLiteral("dd/MMM/yyyy"));
    const QString hora = cierre.time().toString(QStringLiteral("HH:mm"));
    const QString mesa = QStringLiteral("Mesa ") + texto(q, 2);
    const qlonglong impresiones = q.value(3).toLongLong();
    const qlonglong huespedes = q.value(4).toLongLong();

    cola.Agrega_Texto(trabajo, textoEmpresa());

    if (!data::parameterText(QStringLiteral("SUCURSAL")).isEmpty()) {
        const auto parametro = [](const char* key) { return data::parameterText(QString::fromLatin1(key)); };
        for (const char* key : {"SUCURSAL", "DIRECCIONCALLE", "DIRECCIONCALLE2", "DIRECCIONCOL", "DIRECCIONDEL"})
            cola.Agrega_Texto(trabajo, centrado(parametro(key)));
        cola.Agrega_Texto(trabajo, centrado(parametro("DIRECCIONEYC") + QStringLiteral(" C.P. ") + parametro("DIRECCIONCP")));
        cola.Agrega_Texto(trabajo, centrado(QStringLiteral("R.F.C. ") + parametro("RFC")) + QStringLiteral("<N>"));
    }

    QString folio = QStringLiteral("<B>Folio: ") + QString::number(comanda);
    if (cuenta != 0) folio += QStringLiteral(" Cuenta: ") + QString::number(cuenta);
    if (!funcionActiva(13)) folio += QStringLiteral("  Serie: ") + data::parameterText(QStringLiteral("SERIE"));
    cola.Agrega_Texto(trabajo, folio + QStringLiteral("</B>"));

    const QString deMesero = QStringLiteral("Mesero: ") + mesero;
    if (deMesero.size() + fecha.size() <= kAncho)
        cola.Agrega_Texto(trabajo, deMesero + aLaDerecha(fecha, kAncho - int(deMesero.size())));
    else
        cola.Agrega_Texto(trabajo, (deMesero.size() >= kAncho ? deMesero + u' ' : deMesero.leftJustified(kAncho)) + kCrLf +
                                       aLaDerecha(fecha, kAncho));

    if (mesa.size() + hora.size() > kAncho)
        throw TicketError(kNoCabe, QStringLiteral("La mesa y la hora no caben en el ticket: ") + mesa);
    QString mesaTexto = QStringLiteral("<N>") + kCrLf + mesa + aLaDerecha(hora, kAncho - int(mesa.size())) +
                        QStringLiteral("<N>Clientes: ") + QString::number(huespedes);
    if (impresiones != 0) mesaTexto += QStringLiteral("<N>Reimpresiones: ") + QString::number(impresiones);
    cola.Agrega_Texto(trabajo, mesaTexto);
}

// The totals and the closing lines: subtotal and tax (when there is a subtotal), the total, the
// total in dollars (switch 10), the total in words, the farewell, the tips notice and the fiscal
// legend (unless switch 13).
void Totales_Ticket(reports::CtlColaImpresion& cola, qint32 trabajo, const Money& total, const Money& subtotal,
                    const Money& impuestos) {
    if (!subtotal.isZero()) {
        cola.Agrega_Texto(trabajo, QStringLiteral("<N>") + blanks(kCampo) + Alinea_Texto(QStringLiteral("Subtotal:"), kCampo, 1, false) +
                                       Alinea_Texto(montoTexto(subtotal), kCampo, 1, false));
        cola.Agrega_Texto(trabajo, blanks(kCampo) + Alinea_Texto(QStringLiteral("IVA:"), kCampo, 1, false) +
                                       Alinea_Texto(montoTexto(impuestos), kCampo, 1, false));
    }
    const QString totalTexto = montoTexto(total);
    if (totalTexto.size() > 10) throw TicketError(kNoCabe, QStringLiteral("El total no cabe en el ticket: ") + totalTexto);
    cola.Agrega_Texto(trabajo, QStringLiteral("<N><H><B>Total ") + aLaDerecha(totalTexto, 10) + QStringLiteral("</H></B>") + kCrLf);

    if (funcionActiva(10)) {
        const QString tc = data::parameterNumber(QStringLiteral("TC_US"));
        const auto tipo = Money::parse(tc);
        if (!tipo) throw TicketError(kNoNumero, QStringLiteral("El tipo de cambio TC_US no es un número: ") + tc);
        const auto dolares = total.dividedBy(*tipo, 0, Rounding::HalfEven);
        if (!dolares) throw TicketError(kDivision, QStringLiteral("El tipo de cambio TC_US es 0"));
        const QString dolaresTexto = montoTexto(*dolares);
        if (dolaresTexto.size() > kMonto)
            throw TicketError(kNoCabe, QStringLiteral("El total en dólares no cabe en el ticket: ") + dolaresTexto);
        cola.Agrega_Texto(trabajo, QStringLiteral("<H><B>      ") + aLaDerecha(dolaresTexto, kMonto) +
                                       QStringLiteral(" U.S.</H></B>") + kCrLf);
    }

    QString idioma = QStringLiteral("ESPAÑOL");
    cola.Agrega_Texto(trabajo, MontoANombre(total, idioma, QStringLiteral("pesos")) + QStringLiteral(" M.N. ") + kCrLf);
    cola.Agrega_Texto(trabajo, QStringLiteral("Regrese pronto") + kCrLf + kCrLf);
    cola.Agrega_Texto(trabajo, QStringLiteral("      * Propina no incluida *") + kCrLf +
                                   QStringLiteral("     * Tips are not included *") + kCrLf);
    if (!funcionActiva(13))
        cola.Agrega_Texto(trabajo, QStringLiteral("<N>Comprobante   simplificado    de") + kCrLf +
                                       QStringLiteral("operacion con publico en general") + kCrLf +
                                       QStringLiteral("de acuerdo  al  articulo 37  del") + kCrLf +
                                       QStringLiteral("reglamento del  codigo fiscal de") + kCrLf +
                                       QStringLiteral("la federacion."));
}

// The item lines of the ticket rows; returns the ticket total and adds the taxes (switch 16).
Money articulos(reports::CtlColaImpresion& cola, qint32 trabajo, centraldb::Recordset& filas, Money& impuestos) {
    const bool originales = funcionActiva(16);
    Money total;
    for (; !filas.eof(); filas.moveNext()) {
        const QVariant cantidad = filas.value(QStringLiteral("Cantidad"));
        const QVariant unitario = filas.value(originales ? QStringLiteral("Unitario_Original") : QStringLiteral("Unitario"));
        const Money monto =
            Money::fromVariant(filas.value(originales ? QStringLiteral("Precio_Original") : QStringLiteral("Precio")))
                .rounded(2, Rounding::HalfEven);
        cola.Agrega_Texto(trabajo, lineaArticulo(centraldb::displayText(filas.value(QStringLiteral("Nombre_Cuenta"))),
                                                 centraldb::displayText(cantidad), centraldb::displayText(unitario),
                                                 Money::fromVariant(cantidad) > Money::fromWhole(1), monto));
        total += monto;
        if (originales) {
            const Money impuesto = Money::fromVariant(filas.value(QStringLiteral("Impuesto")));
            total += impuesto.rounded(2, Rounding::HalfEven);
            impuestos += impuesto;
        }
    }
    return total;
}

// Reports a failed ticket: the box, then the daily-log line.
void reportar(long number, const QString& description) {
    platform::MsgBox(QStringLiteral("Error al imprimir el ticket: ") + description, platform::MsgButtons::Ok);
    data::Escribe_Bitacora(QStringLiteral("Imprimir ticket ") + QString::number(number) + description);
}

}  // namespace

QString Alinea_Texto(const QString& texto, int ancho, int alineacion, bool cortar) {
    const qsizetype largo = texto.size();
    if (largo <= ancho) {
        if (alineacion == 0) return texto + blanks(ancho - largo);
        if (alineacion == 1) return blanks(ancho - largo) + texto;
        const QString pad = blanks(half(ancho - largo));
        return pad + texto + pad;
    }
    if (cortar) return texto.left(ancho);
    const QString resto = texto.mid(ancho);
    const QString primera = texto.left(ancho) + QStringLiteral("<N>");
    if (alineacion == 0) return primera + resto;
    if (largo > 2 * ancho) throw TicketError(kNoCabe, QStringLiteral("El texto no cabe en el ticket: ") + texto);
    if (alineacion == 1) return primera + blanks(2 * ancho - largo) + resto;
    const QString pad = blanks(half(2 * ancho - largo));
    return primera + pad + resto + pad;
}

QString lineaArticulo(const QString& nombre, const QString& cantidad, const QString& unitario, bool varios,
                      const Money& monto) {
    QString articulo = nombre;
    if (varios) {
        const QString sufijo = u'(' + cantidad + u'@' + unitario + u')';
        if (sufijo.size() > kArticulo)
            throw TicketError(kNoCabe, QStringLiteral("La cantidad no cabe en el ticket: ") + sufijo);
        if (articulo.size() + sufijo.size() > kArticulo) articulo.chop(articulo.size() + sufijo.size() - kArticulo);
        articulo += sufijo;
    } else {
        articulo = articulo.left(kArticulo);
    }
    return articulo.leftJustified(kArticulo) + aLaDerecha(montoTexto(monto), kMonto);
}

bool Imprime_Ticket(reports::CtlColaImpresion& cola, qint32 comanda, qint16 cuenta, qint32 control) {
    if (comanda == 0) return false;
    try {
        const QString impresora = impresoraDeTickets();
        if (impresora.isEmpty()) {
            platform::MsgBox(QStringLiteral("No hay definidas impresoras locales en esta terminal"), platform::MsgButtons::Ok);
            return false;
        }
        const qint32 trabajo = cola.Abre_Trabajo(QStringLiteral("T"), impresora.toDouble(), QStringLiteral("System"));
        centraldb::Recordset filas(&data::Acceso_Datos().Conexion());
        filas.open(QStringLiteral("SELECT * FROM ImprimirTicket(?, ?, ?)"), {comanda, control, cuenta});
        Encabezado_Ticket(cola, trabajo, comanda, cuenta, control);
        Money impuestos;
        const Money total = articulos(cola, trabajo, filas, impuestos).rounded(0, Rounding::HalfEven);
        filas.close();
        Totales_Ticket(cola, trabajo, total, total - impuestos, impuestos);
        if (!cola.Cierra_Trabajo(trabajo)) throw TicketError(kImpresora, cola.errorString());
        return true;
    } catch (const TicketError& e) {
        reportar(e.number(), e.description());
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Conexion().clearErrors();
        reportar(e.error().number, e.error().description);
    } catch (const std::exception& e) {
        reportar(kNoNumero, QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace reports
