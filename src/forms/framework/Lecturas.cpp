/*
 * Reads the parts of a window and keeps a mark on those that failed. leerParte runs a read through
 * leerConReintento, which runs it again only when handling the error opened the connection again,
 * then marks or unmarks the part with marcarNoLeida. The mark lives in dynamic properties of the
 * part: the flag, whether the part was enabled before the first mark, and the covering label.
 * parteNoLeida and lecturaCompleta look for that flag on a window and its descendants before a
 * save.
 */
#include "forms/framework/Lecturas.h"

#include "centraldb/DbError.h"
#include "data/ClsAdo.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace forms {

const char* const kNoSeGuarda =
    "No se guardó: parte de esta ventana no se pudo leer, y lo que no se leyó no se guarda. "
    "Cancele (Esc) y léala de nuevo con F6 antes de guardar.";
const char* const kNoSeLeyo = "No se pudo leer. Se lee de nuevo con F6 o al volver al registro.";

namespace {

// Property names set on the part: the flag of a part not read, and whether it was enabled before
// it was first marked.
const char* const kMarca = "forms_noLeida";
const char* const kHabilitada = "forms_habilitadaAntes";

// The line over a part not read: a sibling of the part, on its place (it follows the part's moves,
// size and visibility), so that the part's disabled look does not grey it out.
class AvisoNoLeida : public QLabel {
public:
    explicit AvisoNoLeida(QWidget* parte)
        : QLabel(QString::fromUtf8(kNoSeLeyo), parte->parentWidget()), parte_(parte) {
        setObjectName(parte->objectName() + QStringLiteral("_noLeida"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
        // The label tracks the part through this filter, and is deleted once the part is
        // destroyed.
        parte->installEventFilter(this);
        connect(parte, &QObject::destroyed, this, &QObject::deleteLater);
        seguir();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parte_)
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide: seguir(); break;
            default: break;
            }
        // Returning false lets every event reach the part as usual.
        return false;
    }

private:
    void seguir() {
        if (!parte_) return;
        setGeometry(parte_->geometry());
        // isHidden follows the part's own hidden flag, not whether its ancestors are shown.
        setVisible(!parte_->isHidden());
        raise();
    }
    QPointer<QWidget> parte_;
};

// The line over a part (it lives beside the part, as long as the part and its parent).
const char* const kAviso = "forms_avisoNoLeida";
QWidget* avisoDe(const QWidget* parte) { return qobject_cast<QWidget*>(parte->property(kAviso).value<QObject*>()); }

}  // namespace

bool leerConReintento(const std::function<void()>& leer, const QString& titulo) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const data::TituloDeVentana ventana(titulo);
    for (;;) {
        // The read runs again only when openings() changed while Maneja_Error handled the error,
        // that is, the connection was opened again; any other failure returns false.
        const int apertura = ado.Conexion().openings();
        try {
            leer();
            return true;
        } catch (const centraldb::DbException& e) {
            ado.Maneja_Error(e.error());
            if (ado.Conexion().openings() == apertura) return false;
        }
    }
}

void raiseLastError() {
    const auto& errors = data::Acceso_Datos().Conexion().errors();
    if (errors.isEmpty())
        throw centraldb::DbException(centraldb::DbError{centraldb::dberr::Unspecified,
                                                      QStringLiteral("No se pudo leer la lista"), QString()});
    throw centraldb::DbException(centraldb::DbError::of(errors.first()));
}

QString tituloDeVentana(const QWidget* control) {
    const QWidget* w = control;
    // Climbs to a top-level window, or to the widget placed directly in an MDI subwindow, whose
    // title is taken.
    while (w && !w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->windowTitle() : QString();
}

bool leerParte(QWidget* parte, const std::function<void()>& leer) {
    const bool leida = leerConReintento(leer, tituloDeVentana(parte));
    if (parte) marcarNoLeida(parte, !leida);
    return leida;
}

void marcarNoLeida(QWidget* parte, bool noLeida) {
    if (!parte) return;
    // Taken before any change, so the enabled state is recorded only at the first mark; marking
    // twice would otherwise store the disabled look as the state to restore.
    const bool marcada = !parteLeida(parte);
    if (noLeida) {
        if (!marcada) {
            parte->setProperty(kHabilitada, parte->isEnabled());
            parte->setProperty(kMarca, true);
        }
        parte->setEnabled(false);   // also when a step of the window enabled it meanwhile
        // One label per part, and only for a part that has a parent to hold it.
        if (parte->parentWidget() && !avisoDe(parte))
            parte->setProperty(kAviso, QVariant::fromValue(static_cast<QObject*>(new AvisoNoLeida(parte))));
    } else if (marcada) {
        parte->setProperty(kMarca, false);
        parte->setEnabled(parte->property(kHabilitada).toBool());
        delete avisoDe(parte);
        parte->setProperty(kAviso, QVariant());
    }
}

bool parteLeida(const QWidget* parte) { return !parte || !parte->property(kMarca).toBool(); }

QWidget* parteNoLeida(const QWidget* window) {
    if (!window) return nullptr;
    if (!parteLeida(window)) return const_cast<QWidget*>(window);
    // Descendants at any depth are searched; the first marked one in findChildren's order is
    // returned.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!parteLeida(w)) return w;
    return nullptr;
}

bool lecturaCompleta(QWidget* window) {
    if (!parteNoLeida(window)) return true;
    platform::MsgBox(QString::fromUtf8(kNoSeGuarda), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
                     window->windowTitle());
    return false;
}

}  // namespace forms
