// The new numbers a terminal's sales took and the orders it brought: merged, written as the text
// Fin_Dia_Importado keeps and read back from it, told in the run's notice, and their lowest number.
#include "dayclose/NewNumbers.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace dayclose {

// Both sides' maps are merged key by key, and a key already present keeps its value. A group apart
// is taken only when its order number still maps to the same new number here. For example, with
// here {5→-1} and more {5→-2, apart 5}, 5 stays -1 and the group is not taken. A brought row comes
// along only with its group.
void NewNumbers::add(const NewNumbers& more) {
    for (const auto& [mine, theirs] : {std::pair{&orders, &more.orders}, std::pair{&payments, &more.payments},
                                       std::pair{&lines, &more.lines}})
        for (auto it = theirs->cbegin(); it != theirs->cend(); ++it)
            if (!mine->contains(it.key())) mine->insert(it.key(), it.value());
    owned.unite(more.owned);
    for (auto it = more.apart.cbegin(); it != more.apart.cend(); ++it)
        if (!apart.contains(it.key()) && orders.value(it.key()) == more.orders.value(it.key())) {
            apart.insert(it.key(), it.value());
            if (more.brought.contains(it.key())) brought.insert(it.key(), more.brought.value(it.key()));
        }
}

// The groups' entries in `orders` go too, so rows a later file writes under those numbers keep
// their own numbers.
NewNumbers NewNumbers::withoutApart() const {
    NewNumbers out = *this;
    for (auto it = apart.cbegin(); it != apart.cend(); ++it) out.orders.remove(it.key());
    out.apart.clear();
    out.brought.clear();
    return out;
}

// QMap iterates in ascending key order, so the text comes out sorted within each kind.
QByteArray NewNumbers::text() const {
    QByteArray out;
    for (const auto& [kind, map] : {std::pair{'C', &orders}, std::pair{'P', &payments}, std::pair{'L', &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            out += kind + QByteArray("\t") + QByteArray::number(it.key()) + '\t' + QByteArray::number(it.value()) + '\n';
    QList<qint64> own(owned.cbegin(), owned.cend());
    std::sort(own.begin(), own.end());
    // The sorted owned orders are grouped into runs of consecutive numbers. For example, {3,4,5,9}
    // gives "T 3 5" and "T 9 9".
    for (qsizetype i = 0; i < own.size();) {
        qsizetype j = i;
        while (j + 1 < own.size() && own[j + 1] == own[j] + 1) ++j;
        out += "T\t" + QByteArray::number(own[i]) + '\t' + QByteArray::number(own[j]) + '\n';
        i = j + 1;
    }
    for (auto it = apart.cbegin(); it != apart.cend(); ++it)
        out += "A\t" + QByteArray::number(it.key()) + '\t' + it.value().toLatin1() + '\n';
    for (auto it = brought.cbegin(); it != brought.cend(); ++it)
        if (apart.contains(it.key())) out += "S\t" + QByteArray::number(it.key()) + '\t' + it.value().toHex() + '\n';
    return out;
}

NewNumbers NewNumbers::fromText(QByteArrayView text) {
    NewNumbers out;
    QMap<qint64, QString> apart;
    QMap<qint64, QByteArray> brought;
    for (const QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        const QList<QByteArray> parts = line.toByteArray().split('\t');
        // A line that does not have three tab-separated fields with a one-letter kind is skipped.
        // For a repeated key, QMap::insert lets the later line win.
        if (parts.size() != 3 || parts[0].size() != 1) continue;
        bool oldOk = false, newOk = false;
        const qint64 number = parts[1].toLongLong(&oldOk), now = parts[2].toLongLong(&newOk);
        if (parts[0] == "S") {
            // Only lowercase hex digits are accepted, which is what toHex writes.
            const bool hex = !parts[2].isEmpty() && std::all_of(parts[2].cbegin(), parts[2].cend(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            });
            if (oldOk && hex) brought.insert(number, QByteArray::fromHex(parts[2]));
            continue;
        }
        if (!oldOk || !newOk) continue;
        if (parts[0] == "T") {
            // Damaged: backwards, or longer than any file's orders (and than memory would hold).
            if (now < number || quint64(now) - quint64(number) >= quint64(kLongestRange)) continue;
            for (qint64 n = number; n <= now; ++n) out.owned.insert(n);
            continue;
        }
        // A group's day: a work date, eight digits.
        if (parts[0] == "A") {
            const bool day = parts[2].size() == 8 &&
                             std::all_of(parts[2].cbegin(), parts[2].cend(), [](char c) { return c >= '0' && c <= '9'; });
            if (day) apart.insert(number, QString::fromLatin1(parts[2]));
            continue;
        }
        QMap<qint64, qint64>* map = parts[0] == "C" ? &out.orders : parts[0] == "P" ? &out.payments
                                  : parts[0] == "L" ? &out.lines : nullptr;
        // Unknown kind letters are ignored.
        if (map) map->insert(number, now);
    }
    // A group apart is one of the orders given new numbers.
    for (auto it = apart.cbegin(); it != apart.cend(); ++it)
        if (out.orders.contains(it.key())) {
            out.apart.insert(it.key(), it.value());
            if (brought.contains(it.key())) out.brought.insert(it.key(), brought.value(it.key()));
        }
    return out;
}

QMap<qint64, qint64> NewNumbers::unmarkedGroups() const {
    QMap<qint64, qint64> out;
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        if (!apart.contains(it.key()) && !owned.contains(it.value())) out.insert(it.key(), it.value());
    return out;
}

// `kind` is a pointer to one of the three maps. Starting at 0 keeps the result at 0 or below, and
// both the file numbers and the new numbers count. For example, orders {100→-3} with owned {-5}
// gives -5.
qint64 NewNumbers::lowest(QMap<qint64, qint64> NewNumbers::*kind) const {
    qint64 low = 0;
    const QMap<qint64, qint64>& map = this->*kind;
    for (auto it = map.cbegin(); it != map.cend(); ++it) low = std::min({low, it.key(), it.value()});
    if (kind == &NewNumbers::orders)
        for (const qint64 n : owned) low = std::min(low, n);
    return low;
}

QStringList NewNumbers::told(const QString& terminal) const {
    QStringList out;
    for (const auto& [what, map] : {std::pair{"comanda", &orders}, std::pair{"pago", &payments},
                                    std::pair{"renglón vendido", &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            // A group apart's "ddmmyyyy" day is shown as dd/mm/yyyy by splitting it at characters
            // 2 and 4.
            if (map == &orders && apart.contains(it.key())) {
                const QString day = apart.value(it.key());
                out << QStringLiteral("%1: cuentas, renglones o pagos de la comanda %2, que no es una venta suya en la "
                                      "base central (no está en su base de datos, o se borró entera en la base central), "
                                      "ahora comanda %3 del %4, aparte")
                           .arg(terminal).arg(it.key()).arg(it.value())
                           .arg(day.left(2) + u'/' + day.mid(2, 2) + u'/' + day.mid(4));
            }
            else
                out << QStringLiteral("%1: %2 %3, ahora %4").arg(terminal, QString::fromUtf8(what)).arg(it.key()).arg(it.value());
        }
    return out;
}

}  // namespace dayclose
