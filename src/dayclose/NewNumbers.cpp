// The new numbers a terminal's sales took and the orders it brought: merged, written as the text
// Fin_Dia_Importado keeps and read back from it, told in the run's notice, and their lowest and
// highest numbers.
#include "dayclose/NewNumbers.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace dayclose {

void NewNumbers::add(const NewNumbers& more) {
    for (const auto& [mine, theirs] : {std::pair{&orders, &more.orders}, std::pair{&payments, &more.payments},
                                       std::pair{&lines, &more.lines}})
        for (auto it = theirs->cbegin(); it != theirs->cend(); ++it)
            if (!mine->contains(it.key())) mine->insert(it.key(), it.value());
    owned.unite(more.owned);
    apart.unite(more.apart);
}

QByteArray NewNumbers::text() const {
    QByteArray out;
    for (const auto& [kind, map] : {std::pair{'C', &orders}, std::pair{'P', &payments}, std::pair{'L', &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            out += kind + QByteArray("\t") + QByteArray::number(it.key()) + '\t' + QByteArray::number(it.value()) + '\n';
    QList<qint64> own(owned.cbegin(), owned.cend());
    std::sort(own.begin(), own.end());
    for (qsizetype i = 0; i < own.size();) {
        qsizetype j = i;
        while (j + 1 < own.size() && own[j + 1] == own[j] + 1) ++j;
        out += "T\t" + QByteArray::number(own[i]) + '\t' + QByteArray::number(own[j]) + '\n';
        i = j + 1;
    }
    return out;
}

NewNumbers NewNumbers::fromText(QByteArrayView text) {
    NewNumbers out;
    for (const QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        const QList<QByteArray> parts = line.toByteArray().split('\t');
        if (parts.size() != 3 || parts[0].size() != 1) continue;
        bool oldOk = false, newOk = false;
        const qint64 number = parts[1].toLongLong(&oldOk), now = parts[2].toLongLong(&newOk);
        if (!oldOk || !newOk) continue;
        if (parts[0] == "T") {
            for (qint64 n = number; n <= now; ++n) out.owned.insert(n);
            continue;
        }
        QMap<qint64, qint64>* map = parts[0] == "C" ? &out.orders : parts[0] == "P" ? &out.payments
                                  : parts[0] == "L" ? &out.lines : nullptr;
        if (map) map->insert(number, now);
    }
    return out;
}

qint64 NewNumbers::lowest(QMap<qint64, qint64> NewNumbers::*kind) const {
    qint64 low = 0;
    const QMap<qint64, qint64>& map = this->*kind;
    for (auto it = map.cbegin(); it != map.cend(); ++it) low = std::min({low, it.key(), it.value()});
    if (kind == &NewNumbers::orders)
        for (const qint64 n : owned) low = std::min(low, n);
    return low;
}

qint64 NewNumbers::highestOld(QMap<qint64, qint64> NewNumbers::*kind) const {
    const QMap<qint64, qint64>& map = this->*kind;
    return map.isEmpty() ? 0 : std::max<qint64>(0, map.lastKey());
}

QStringList NewNumbers::told(const QString& terminal) const {
    QStringList out;
    for (const auto& [what, map] : {std::pair{"comanda", &orders}, std::pair{"pago", &payments},
                                    std::pair{"renglón vendido", &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            if (map == &orders && apart.contains(it.key()))
                out << QStringLiteral("%1: cuentas, renglones o pagos de la comanda %2, que no está en su base de datos ni "
                                      "es suya en la base central, ahora comanda %3, aparte")
                           .arg(terminal).arg(it.key()).arg(it.value());
            else
                out << QStringLiteral("%1: %2 %3, ahora %4").arg(terminal, QString::fromUtf8(what)).arg(it.key()).arg(it.value());
        }
    return out;
}

}  // namespace dayclose
