/*
 * Holds three sets of numbers per terminal: those kept for its file now and before (replaced
 * wholesale by setKept), and those given in this run. Since NewNumbers::add keeps the number
 * already there, the order of merging decides which one wins. reading and every merge with the
 * given numbers first, and imported folds them into the file's kept numbers. That kept state then
 * becomes the terminal's "now" for the rest of the run.
 */
#include "dayclose/NumberBook.h"

#include <algorithm>

namespace dayclose {

void NumberBook::setKept(const QMap<int, std::pair<QByteArray, QByteArray>>& nowAndBefore) {
    now_.clear();
    before_.clear();
    for (auto it = nowAndBefore.cbegin(); it != nowAndBefore.cend(); ++it) {
        now_.insert(it.key(), NewNumbers::fromText(it->first));
        before_.insert(it.key(), NewNumbers::fromText(it->second));
    }
}

NewNumbers NumberBook::reading(int id) const {
    NewNumbers numbers = given_.value(id);
    numbers.add(now_.value(id));
    numbers.add(before_.value(id).withoutApart());
    return numbers;
}

QMap<int, NewNumbers> NumberBook::every() const {
    QMap<int, NewNumbers> out;
    for (const QMap<int, NewNumbers>* kept : {&given_, &now_, &before_})
        for (auto it = kept->cbegin(); it != kept->cend(); ++it) out[it.key()].add(it.value());
    return out;
}

void NumberBook::give(int id, const NewNumbers& numbers) {
    NewNumbers given = numbers;
    given.add(given_.value(id));
    given_.insert(id, given);
}

NumberBook::Imported NumberBook::imported(int id, const QList<qint64>& orders, const QString& name) {
    const NewNumbers given = given_.value(id);
    NewNumbers kept = given;
    kept.add(now_.value(id));
    for (const qint64 order : orders) kept.owned.insert(order);
    Imported out;
    const QByteArray text = kept.text();
    // An empty result tells the caller there is nothing to write: either nothing is known at all,
    // or the text matches what is already kept for the file now.
    if (!text.isEmpty() && text != now_.value(id).text()) out.text = text;
    NewNumbers told = given;
    // Groups apart that were kept already, and not given now, join the notice again with their
    // kept new number and day.
    for (auto it = kept.apart.cbegin(); it != kept.apart.cend(); ++it)
        if (!told.orders.contains(it.key())) {
            told.orders.insert(it.key(), kept.orders.value(it.key()));
            told.apart.insert(it.key(), it.value());
        }
    now_.insert(id, kept);
    out.told = told.told(name);
    return out;
}

void NumberBook::staged(std::pair<qint64, qint64> highest) {
    stagedHighest_ = {std::max(stagedHighest_.first, highest.first), std::max(stagedHighest_.second, highest.second)};
}

}  // namespace dayclose
