#pragma once
// The courtesies report: the courtesies given in a range of work dates, read from the view
// Vw_ReporteCortesias, optionally narrowed to one courtesy type, to a list of sellers and to a
// list of managers. The grid shows the view's rows as they come.
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace forms { class IdListBox; }

namespace reports {

class RepCortesias : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepCortesias(QWidget* parent = nullptr);

    QDateEdit* dtpFechaIni = nullptr;   // first work date of the period
    QDateEdit* dtpFechaFin = nullptr;   // last work date of the period
    forms::IdListBox* txtEmpleado = nullptr;   // sellers' ids, with cmdBuscarEmpleado
    forms::IdListBox* txtGerente = nullptr;    // managers' ids, with cmdBuscarGerente
    QComboBox* cmbCortesia = nullptr;          // courtesy types, then "TODAS"
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar).
    void Buscar();

private:
    void disenoHoja();
};

}  // namespace reports
