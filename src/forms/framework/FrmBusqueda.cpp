/*
 * Runs the single find dialog. cargar creates it on first use, and g_dialog hands back that one
 * instance until WA_DeleteOnClose deletes it and the pointer turns null. The caller names the
 * recordset and window with Buscar_en, sets psCampo and lblCampo, then calls mostrar. Each search
 * button goes to buscar, which builds a criterion on psCampo from the typed text and moves the
 * recordset with Recordset::find. When nothing is found, buscar returns the recordset to its
 * starting bookmark.
 */
#include "forms/framework/FrmBusqueda.h"

#include "forms/framework/Controls.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/WindowEvents.h"
#include "platform/MessageBox.h"
#include "centraldb/Recordset.h"
#include "platform/System.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

namespace {
// Null until the first cargar, and null again after the dialog is deleted on close.
QPointer<FrmBusqueda> g_dialog;

// A value inside a criterion's quotes.
QString inQuotes(QString text) { return text.replace(QLatin1Char('\''), QLatin1String("''")); }
}  // namespace

// *loaded is true only when this call created the dialog; that flag is what mostrar expects as
// nuevo.
FrmBusqueda* FrmBusqueda::cargar(bool* loaded) {
    const bool nuevo = g_dialog.isNull();
    if (nuevo) g_dialog = new FrmBusqueda;
    if (loaded) *loaded = nuevo;
    return g_dialog;
}

FrmBusqueda* FrmBusqueda::cargado() { return g_dialog; }

FrmBusqueda::FrmBusqueda(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmBusqueda"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Buscar ..."));

    lblCampo = new QLabel(this);
    lblCampo->setObjectName(QStringLiteral("lblCampo"));
    lblCampo->setFrameShape(QFrame::Box);
    QFont bold = lblCampo->font();
    bold.setBold(true);
    lblCampo->setFont(bold);
    lblCampo->setMinimumWidth(220);

    CmbCondicion = new QComboBox(this);
    CmbCondicion->setObjectName(QStringLiteral("CmbCondicion"));
    CmbCondicion->addItems({QStringLiteral("Igual a:"), QStringLiteral("Parecido a:")});
    CmbCondicion->setCurrentIndex(0);

    TxtCondicion = new QLineEdit(this);
    TxtCondicion->setObjectName(QStringLiteral("TxtCondicion"));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // The buttons are not auto-default; keyPressEvent decides what Enter does.
        b->setAutoDefault(false);
        return b;
    };
    CmdBuscarAnterior = button("CmdBuscarAnterior", QStringLiteral("Buscar &Anterior"));
    CmdBuscarSiguiente = button("CmdBuscarSiguiente", QStringLiteral("Buscar &Siguiente"));
    CmdBuscarPrimero = button("CmdBuscarPrimero", QStringLiteral("Buscar &Primero"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("&Cerrar"));
    CmdBuscarPrimero->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Buscar en:"), this), 0, 0);
    fields->addWidget(lblCampo, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Que sea:"), this), 1, 0);
    fields->addWidget(CmbCondicion, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Condición:"), this), 2, 0);
    fields->addWidget(TxtCondicion, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdBuscarAnterior, CmdBuscarSiguiente, CmdBuscarPrimero, cmdCerrar}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // SetFixedSize fixes the window at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CmdBuscarPrimero, &QPushButton::clicked, this, [this] { buscar(Boton::Primero); });
    connect(CmdBuscarSiguiente, &QPushButton::clicked, this, [this] { buscar(Boton::Siguiente); });
    connect(CmdBuscarAnterior, &QPushButton::clicked, this, [this] { buscar(Boton::Anterior); });
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { unloadWindow(this); });
}

void FrmBusqueda::Buscar_en(centraldb::Recordset* PrdrConsulta, QWidget* PfrmForma) {
    rs_ = PrdrConsulta;
    forma_ = PfrmForma;
}

void FrmBusqueda::mostrar(bool nuevo) {
    // There are three cases. An existing MDI subwindow is reshown and activated. A dialog not yet
    // in a subwindow goes to abrirVentana when a main window exists. Anything else, including a
    // new dialog already in a subwindow, is shown and raised directly.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && !nuevo) {
        sub->show();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    } else if (mainWindow() && !sub) {
        abrirVentana(this);   // it reads nothing: shown
    } else {
        show();
        raise();
        activateWindow();
    }
    // Every call ends with the focus in the criterion box.
    TxtCondicion->setFocus();
}

void FrmBusqueda::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks the focused button, or Buscar Primero when no button has the focus; Escape
        // clicks Cerrar; every other key goes to QWidget.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        else
            CmdBuscarPrimero->click();
        return;
    case Qt::Key_Escape:
        cmdCerrar->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FrmBusqueda::buscar(Boton boton) {
    const QString t = TxtCondicion->text();
    // An empty criterion warns and moves nothing.
    if (t.isEmpty() || CmbCondicion->currentText().isEmpty()) {
        platform::MsgBox(QStringLiteral("Faltan datos"), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
        return;
    }
    // The QPointer copy reads as null if the recordset is deleted, instead of dangling.
    QPointer<centraldb::Recordset> rs = rs_;
    QVariant mark;
    bool remembered = false;
    bool found = false;
    {
        platform::BusyCursor busy;
        try {
            // Without a recordset or a column, found stays false and the not-found message shows
            // with nothing moved.
            if (rs && !psCampo.isEmpty()) {
                // The recordset returns to this bookmark when nothing is found.
                mark = rs->bookmark();
                remembered = true;
                const bool igual = CmbCondicion->currentIndex() == 0;
                QString p = t;
                // In Parecido mode '*' becomes '%', so for Primero "ab*cd" searches Like
                // '%AB%CD%'.
                p.replace(QLatin1Char('*'), QLatin1Char('%'));
                const QString& c = psCampo;
                using D = centraldb::Recordset::Direction;
                switch (boton) {
                case Boton::Primero:
                    // Primero searches forward from the first record. Igual a gives psCampo Like
                    // 'TEXT' with the upper-cased text and no wildcards added.
                    found = rs->find(igual ? c + QStringLiteral(" Like '") + inQuotes(t.toUpper()) + QLatin1Char('\'')
                                           : c + QStringLiteral(" Like '%") + inQuotes(p.toUpper()) + QStringLiteral("%'"),
                                     0, D::Forward, centraldb::Recordset::FindStart::First);
                    break;
                case Boton::Siguiente:
                case Boton::Anterior: {
                    const bool next = boton == Boton::Siguiente;
                    // Stepping off the current record first keeps a find that starts at the
                    // current row from stopping on the match already shown.
                    if (next)
                        rs->moveNext();
                    else
                        rs->movePrevious();
                    // Here Igual a compares with = against the trimmed upper-case text, and
                    // Parecido keeps the case as typed.
                    found = rs->find(igual ? c + QStringLiteral("='") + inQuotes(t.toUpper().trimmed()) + QLatin1Char('\'')
                                           : c + QStringLiteral(" Like '%") + inQuotes(p) + QStringLiteral("%'"),
                                     0, next ? D::Forward : D::Backward, centraldb::Recordset::FindStart::Current);
                    break;
                }
                }
                // A hit counts only while the recordset stands on a record, not past either end.
                found = found && !rs->eof() && !rs->bof();
            }
        } catch (const centraldb::DbException&) {
            // A criterion that raises counts as not found, so the bookmark is restored.
            found = false;
        }
    }
    if (found) return;
    if (remembered && rs) {
        try {
            // A bookmark that cannot be restored is ignored, and the message still shows.
            rs->setBookmark(mark);
        } catch (const centraldb::DbException&) {
        }
    }
    platform::MsgBox(QStringLiteral("No se encontro el registro"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Information);
}

}  // namespace forms
