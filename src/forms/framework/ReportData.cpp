/*
 * Gives report windows their access to the shared connection: recordsets and statements that raise
 * on failure, and text forms of dates written into SQL. It also fills catalogue combos that end
 * with an all-item and reads the chosen key back. A temporary-table guard drops its table when it
 * goes.
 */
#include "forms/framework/ReportData.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "centraldb/DbError.h"

#include <QComboBox>
#include <QLocale>
#include <atomic>

namespace forms {

namespace {
// Year in four digits, then month and day in two each, quoted; text in this order sorts as the
// dates do.
QString dayKey(const QDate& date) { return QLatin1Char('\'') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\''); }
}  // namespace

centraldb::RecordsetPtr abrirConsulta(const QString& sql) {
    auto rs = std::make_shared<centraldb::Recordset>(&data::Acceso_Datos().Conexion());
    rs->open(sql);
    return rs;
}

void ejecutar(const QString& sql) { data::Acceso_Datos().Conexion().execute(sql); }

QList<ListedEntry> entradasListadas(const QString& sql) {
    QList<ListedEntry> entries;
    const centraldb::RecordsetPtr rs = abrirConsulta(sql);
    // Rows are taken from the first to eof, in the statement's order.
    for (; !rs->eof(); rs->moveNext())
        entries.append({centraldb::displayText(rs->value(0)), data::Money::fromVariant(rs->value(1))});
    return entries;
}

QString workDateCondition(const QString& column, const QDate& from, const QDate& to) {
    // SUBSTRING takes characters 5-8 (year), 3-4 (month) and 1-2 (day) of the ddmmyyyy text,
    // giving the same yyyyMMdd form as dayKey, so BETWEEN on text compares dates.
    return QStringLiteral("(SUBSTRING(%1,5,4)||SUBSTRING(%1,3,2)||SUBSTRING(%1,1,2)) BETWEEN %2 AND %3")
        .arg(column, dayKey(from), dayKey(to));
}

QString sqlDate(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'');
}

QString sqlDiaConPuntos(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char('\'');
}

QString fechaCorta(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

QString textoPeriodo(const QDate& desde, const QDate& hasta) {
    return fechaCorta(desde) + QStringLiteral(" - ") + fechaCorta(hasta);
}

void llenaComboCatalogo(QComboBox* combo, const QString& sql, const QString& allItem, bool selectAll) {
    combo->clear();
    data::Llena_Combo2(combo, sql);
    // The all-item is appended after the query's rows, so count() - 1 always selects it.
    combo->addItem(allItem);
    if (selectAll) combo->setCurrentIndex(combo->count() - 1);
}

std::optional<int> claveElegida(const QComboBox* combo, const QString& allItem) {
    // The all-item is recognised by its text, not its position.
    if (!combo || combo->currentIndex() < 0 || combo->currentText() == allItem) return std::nullopt;
    const QVariant key = combo->currentData();
    // An item without data gives nothing; toInt gives 0 for a key that is not a number.
    if (!key.isValid()) return std::nullopt;
    return key.toInt();
}

TempTable::TempTable(const QString& base) {
    // A function-local atomic counter numbers each guard of this run: base "ventas" gives
    // pg_temp.ventas_1, then pg_temp.ventas_2.
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("pg_temp.") + base + QLatin1Char('_') + QString::number(++serial);
}

TempTable::~TempTable() { drop(); }

void TempTable::create(const QString& definition) {
    // A leftover table of the same name in the session is dropped first, so the CREATE does not
    // meet it.
    ejecutar(QStringLiteral("DROP TABLE IF EXISTS ") + name_);
    ejecutar(QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name_, definition));
    created_ = true;
}

void TempTable::drop() noexcept {
    // created_ is cleared before the DROP, so a second drop(), such as the destructor after an
    // explicit drop, sends nothing even when the first DROP failed.
    if (!created_) return;
    created_ = false;
    try {
        centraldb::DbConnection& con = data::Acceso_Datos().Conexion();
        // The failure being reported while the search unwinds stays readable for the translator.
        const QList<centraldb::DbErrorEntry> pending = con.errors();
        try {
            // A closed connection is sent nothing.
            if (con.isOpen()) con.execute(QStringLiteral("DROP TABLE IF EXISTS ") + name_);
        } catch (...) {
            // The connection is failing or gone, and its temporary tables with it.
        }
        // The saved list is put back whether the DROP succeeded or failed, so errors the DROP
        // added do not replace the pending ones.
        con.setErrors(pending);
    } catch (...) {
    }
}

}  // namespace forms
