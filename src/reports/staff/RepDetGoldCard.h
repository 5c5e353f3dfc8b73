#pragma once
// The gold-card detail: the period's total, then each gold-card customer's bills (folio, work
// date, authorising manager, seller, amount) in work-date order, customers in name order, with a
// subtotal row after each customer.
#include "reports/staff/RepGoldCard.h"

namespace reports {

class RepDetGoldCard : public GoldCardReport {
    Q_OBJECT
public:
    explicit RepDetGoldCard(QWidget* parent = nullptr);

protected:
    void seccion(const QString& periodo, const data::Money& total) override;

private:
    void subtotal(const QString& caption, const data::Money& amount);
};

}  // namespace reports
