/*
 * Builds the modal About dialog: a picture, the program's title lines, its version and a
 * description on a white background, with an accept button and a button that launches an external
 * system-information program. The constructor only creates and wires the widgets. StartSysInfo
 * runs when that button is clicked. It first requires the settings file to be private, then reads
 * the tool's path from the setting Tools/SystemInformation and starts that file as a detached
 * process.
 */
#include "shell/FrmAcerca.h"

#include "platform/MessageBox.h"
#include "platform/System.h"
#include "shell/Pictures.h"
#include "shell/ProveedorClaves.h"
#include "shell/frmInicio.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

FrmAcerca::FrmAcerca(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmAcerca"));
    setModal(true);
    setAutoFillBackground(true);
    // The white Window colour together with setAutoFillBackground makes the dialog paint its whole
    // background white instead of the style's default.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Load: caption and version.
    setWindowTitle(QStringLiteral("Acerca de ") + platform::applicationTitle());

    const QString darkRed = QStringLiteral("color: #800000");
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    picture->setPixmap(pictures::mark(64));
    Label6 = new QLabel(QStringLiteral("K A V R O"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont big = Label6->font();
    big.setPointSize(24);
    big.setBold(true);
    Label6->setFont(big);
    Label6->setStyleSheet(darkRed);
    Label5 = new QLabel(QStringLiteral("VARAZOVA"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont mid = Label5->font();
    mid.setPointSize(14);
    Label5->setFont(mid);
    Label5->setStyleSheet(darkRed);
    lblversion = new QLabel(QStringLiteral("Version ") + versionNumbers(), this);
    lblversion->setObjectName(QStringLiteral("lblversion"));
    lblversion->setAlignment(Qt::AlignCenter);
    lblversion->setStyleSheet(darkRed);
    lblDescription = new QLabel(QStringLiteral("Programa servidor del proceso de punto de venta"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));

    cmdOK = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter accepts the dialog. Because autoDefault is off on
    // cmdSysInfo, that button does not take over Enter when it has focus.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&Información del sist...."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });

    auto* texts = new QVBoxLayout;
    texts->addWidget(Label6);
    texts->addWidget(Label5);
    texts->addWidget(lblversion);
    texts->addSpacing(8);
    texts->addWidget(lblDescription);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(16);
    top->addLayout(texts);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized; this fits
    // the fixed-size window hint given above.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmAcerca::StartSysInfo() {
    // The tool is started directly (no shell) with no arguments, and only when named in a settings
    // file that nobody else can change.
    if (!platform::settingsFileIsPrivate()) {
        platform::MsgBox(openSettingsMessage(), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return;
    }
    const QString tool = platform::setting(QStringLiteral("Tools/SystemInformation")).toString();
    // Each check short-circuits: an empty setting, a path that is not a regular file, or a failed
    // start all lead to the message below. startDetached runs the tool with no arguments, and the
    // tool keeps running after the dialog closes.
    if (!tool.isEmpty() && QFileInfo(tool).isFile() && QProcess::startDetached(tool, {})) return;
    platform::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), platform::MsgButtons::Ok,
                     platform::MsgIcon::None);
}

}  // namespace shell
