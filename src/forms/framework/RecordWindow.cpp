#include "forms/framework/RecordWindow.h"

namespace forms {

RecordWindow::RecordWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(&Formas, &ClsFormas::activated, this, [this] {
        const bool primera = primeraActivacion_;
        primeraActivacion_ = false;
        Form_Activate(primera);
    });
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::Form_Activate(bool /*primera*/) {}

bool RecordWindow::saveUnsavedWork() {
    if (!Formas.Edicion()) return true;
    callMember(this, "BotonAceptar");
    return !Formas.Edicion();
}

}  // namespace forms
