#pragma once
// The gold-card reports: what the gold-card customers (customer kind 2 of the view
// Vw_ReporteCortesiasEspeciales) consumed in a range of work dates. Both show the period's total
// under their titles; RepDetGoldCard then lists every bill per customer with a subtotal per
// customer, RepGoldCard (which no menu item opens) one row per customer and the closing total.
#include "forms/framework/ReportWindow.h"

#include <array>

class QDateEdit;
class QToolButton;

namespace data { class Money; }

namespace reports {

// What the two gold-card windows share: the filters, the designed sheet, the head and the end of
// the search. Each window writes its own section between them.
class GoldCardReport : public forms::ReportWindow {
    Q_OBJECT
public:
    QDateEdit* dtpFecha = nullptr;      // first work date of the period
    QDateEdit* dtpFechaFin = nullptr;   // last work date of the period
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): everything below the designed rows 1 to 4.
    void Buscar();

protected:
    GoldCardReport(const QString& name, bool bindEveryTime, const std::array<double, 7>& widths, QWidget* parent);

    // The window's section, after the period's total and an empty row. `periodo` is the
    // condition on the view's work date; `total` the period's total.
    virtual void seccion(const QString& periodo, const data::Money& total) = 0;

    // Appends a row with a left-aligned static text in column 1.
    int filaConNombre(const QString& nombre);
    // The heading row of a section: each text in its column, centred and bold.
    void encabezados(const QStringList& textos);

private:
    void llenar();
};

class RepGoldCard : public GoldCardReport {
    Q_OBJECT
public:
    explicit RepGoldCard(QWidget* parent = nullptr);

protected:
    void seccion(const QString& periodo, const data::Money& total) override;
};

}  // namespace reports
