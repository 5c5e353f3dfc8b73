/*
 * Splash window: the constructor builds a white, boxed, frameless window with the logo, the names,
 * the description and the version, then starts a five-second timer. The timer, a mouse press or a
 * key press on the window or any of its children all lead to finish(). finish() runs its body only
 * once: it stops the timer, hides the window, calls the handler set through setOnClosed, then
 * closes.
 */
#include "shell/frmInicio.h"

#include "shell/Pictures.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

QString versionNumbers() {
    return QStringLiteral("%1.%2.%3").arg(KAVRO_VERSION_MAJOR).arg(KAVRO_VERSION_MINOR).arg(KAVRO_VERSION_PATCH);
}

frmInicio::frmInicio(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInicio"));
    // Without auto-fill the white Window colour set on the palette below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Strong focus lets the window itself take keys, so keyPressEvent can end the splash.
    setFocusPolicy(Qt::StrongFocus);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("imgLogo"));
    picture->setPixmap(pictures::mark(120));

    auto* title = new QLabel(QStringLiteral("K A V R O"), frame);
    title->setObjectName(QStringLiteral("lblProducto"));
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: #800000"));
    auto* company = new QLabel(QStringLiteral("VARAZOVA"), frame);
    company->setObjectName(QStringLiteral("lblCompania"));
    QFont mid = company->font();
    mid.setPointSize(16);
    company->setFont(mid);
    company->setStyleSheet(QStringLiteral("color: #800000"));
    auto* description = new QLabel(QStringLiteral("Programa servidor del proceso de punto de venta"), frame);
    description->setObjectName(QStringLiteral("lblDescripcion"));

    lblversion = new QLabel(frame);
    lblversion->setObjectName(QStringLiteral("lblversion"));
    // Splash load: the version label.
    lblversion->setText(QStringLiteral("Versión ") + versionNumbers());

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(company);
    texts->addSpacing(12);
    texts->addWidget(description);
    texts->addWidget(lblversion);
    texts->addStretch();
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    row->addWidget(picture);
    // Every child widget must exist before the filter loop below, because findChildren only finds
    // the widgets made so far.
    row->addLayout(texts);

    // Key preview: the window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    TmrInicio = new QTimer(this);
    TmrInicio->setObjectName(QStringLiteral("TmrInicio"));
    // One shot of 5000 ms: if nothing else happens first, finish() runs five seconds after
    // construction.
    TmrInicio->setInterval(5000);
    TmrInicio->setSingleShot(true);
    connect(TmrInicio, &QTimer::timeout, this, &frmInicio::finish);
    TmrInicio->start();
}

void frmInicio::mousePressEvent(QMouseEvent*) { finish(); }
void frmInicio::keyPressEvent(QKeyEvent*) { finish(); }

bool frmInicio::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        finish();
        // Returning true swallows the press, so no child control acts on the key or click that
        // ends the splash.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmInicio::finish() {
    // The timer, a click and a key can all arrive; only the first one runs the handler.
    if (finished_) return;
    finished_ = true;
    TmrInicio->stop();
    // The splash goes first; the login window follows. Hiding (not closing) keeps the program
    // running while there is briefly no window on screen.
    hide();
    // With no handler set, the splash simply closes and nothing follows it.
    if (onClosed_) onClosed_();
    close();
}

}  // namespace shell
