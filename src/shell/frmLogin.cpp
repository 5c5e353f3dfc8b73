#include "shell/frmLogin.h"

#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/Routines.h"
#include "platform/System.h"
#include "shell/MDIPrincipal.h"
#include "shell/Pictures.h"
#include "shell/ProveedorClaves.h"
#include "shell/frmInicio.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

namespace {

// The identity of the central database's make-up this program works with: the digest of the files
// of db/central that make it, computed by the build (src/shell/CMakeLists.txt) as the scripts that
// load and upgrade a database record it there (public.Huella_Base()).
constexpr const char* kDatabaseMakeup = KAVRO_DATABASE_MAKEUP;

// Whether the central database is of this program's make-up: a database of another (an earlier
// version's, without the identity function, or one that another build of the program's files made)
// is named in the daily log.
bool databaseIsCurrent(data::ClsAdo& ado) {
    QString found;
    try {
        QSqlQuery q = ado.Conexion().select(QStringLiteral("SELECT public.Huella_Base()"));
        if (q.next() && q.value(0).toString() == QLatin1String(kDatabaseMakeup)) return true;
        found = QStringLiteral("hecha como %1").arg(q.value(0).toString());
    } catch (const centraldb::DbException& e) {
        found = e.error().description;
    }
    data::Escribe_Bitacora(QStringLiteral(" La base de datos no está hecha como la necesita esta versión del programa "
                                          "(%1; el programa necesita %2): se actualiza con scripts/dbupgrade")
                               .arg(found, QLatin1String(kDatabaseMakeup)));
    return false;
}

}  // namespace

QString outdatedDatabaseMessage() {
    return QStringLiteral("La base de datos no está hecha como la necesita esta versión del programa: el administrador "
                          "debe actualizarla con scripts/dbupgrade");
}

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Ingreso"));

    lblLabels[0] = new QLabel(QStringLiteral("&Usuario:"), this);
    lblLabels[0]->setObjectName(QStringLiteral("lblLabels(0)"));
    lblLabels[1] = new QLabel(QStringLiteral("&Contraseña:"), this);
    lblLabels[1]->setObjectName(QStringLiteral("lblLabels(1)"));
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setToolTip(QStringLiteral("Nombre de usuario"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*" per character
    txtPassword->setToolTip(QStringLiteral("Contraseña sensitiva a mayusculas y minusculas"));
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);

    cmdOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    const auto light = [this](const char* name, const QColor& colour) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setPixmap(pictures::light(colour, 36));
        return l;
    };
    PicRojo = light("PicRojo", QColor(220, 20, 20));
    PicVerde = light("PicVerde", QColor(20, 170, 40));
    PicAmarillo = light("PicAmarillo", QColor(240, 200, 0));
    PicVerde->hide();
    PicAmarillo->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(lblLabels[0], 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(lblLabels[1], 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    txtUserName->setMinimumWidth(200);
    // The three lights share one place.
    auto* lights = new QGridLayout;
    lights->addWidget(PicRojo, 0, 0);
    lights->addWidget(PicVerde, 0, 0);
    lights->addWidget(PicAmarillo, 0, 0);
    auto* top = new QHBoxLayout;
    top->addLayout(lights);
    top->addSpacing(12);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Any change to either box turns the light back to red.
    const auto red = [this] {
        PicAmarillo->hide();
        PicRojo->show();
    };
    connect(txtUserName, &QLineEdit::textChanged, this, red);
    connect(txtPassword, &QLineEdit::textChanged, this, red);
}

bool frmLogin::Form_Load(const QStringList& words) {
    const QString server = words.value(0);
    const QString database = words.value(1);

    data::ClsBitacora& log = data::Bitacora_Sistema();
    log.inciar_log(QStringLiteral("C:\\KAVRO.log"), QStringLiteral("KAVRO"),
                   QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), versionNumbers(),
                   QStringLiteral("Desconocido"), false, false, false, false);
    data::ClsAdo& ado = data::Acceso_Datos();
    ado.CClsBitacora = &log;

    // The database login comes from the settings file, which must be there, be readable, be
    // readable by nobody else and name the login. Each of these is said as what it is (and
    // written in the daily log), never as a refused login.
    const auto detener = [](const QString& texto) {
        data::Escribe_Bitacora(QStringLiteral(" ") + texto);
        MsgBox(texto, MsgButtons::Ok, MsgIcon::Critical);
        platform::endProgram(1);
        return false;
    };
    if (const QString problema = settingsFileProblem(); !problema.isEmpty()) return detener(problema);
    if (!platform::settingsFileIsPrivate()) return detener(openSettingsMessage());
    QString user = platform::setting(QStringLiteral("Database/User")).toString();
    if (user.isEmpty()) return detener(missingUserMessage());
    QString password = platform::secretSetting(QStringLiteral("Database/Password")).toString();
    // A command line without both words, or with an empty one, names no database to open.
    bool connected = false;
    if (!server.isEmpty() && !database.isEmpty()) {
        try {
            connected = ado.Conectar(server, database, user, password);
        } catch (...) {
            connected = false;
        }
    } else {
        data::Escribe_Bitacora(QStringLiteral(
            " No se pudo conectar a la base de datos: la línea de órdenes no nombra el servidor y la base de datos"));
    }
    password.fill(QLatin1Char(' '));
    if (connected && !databaseIsCurrent(ado)) {
        ado.Cerrar();
        MsgBox(outdatedDatabaseMessage(), MsgButtons::Ok, MsgIcon::Critical);
        platform::endProgram(1);
        return false;
    }
    if (!connected) {
        MsgBox(QStringLiteral("No es posible validar la seguridad, favor de contactar al administrador"),
               MsgButtons::Ok, MsgIcon::Critical);
        platform::endProgram(1);
        return false;
    }
    return true;
}

void frmLogin::reject() { cmdCancel_Click(); }

void frmLogin::cmdCancel_Click() { platform::endProgram(0); }

void frmLogin::setLight(QLabel* light) {
    for (QLabel* l : {PicRojo, PicVerde, PicAmarillo}) l->setVisible(l == light);
}

void frmLogin::refuse(const QString& text, MsgIcon icon, const QString& title) {
    MsgBox(text, MsgButtons::Ok, icon, title);
    txtUserName->clear();
    txtUserName->setFocus();
    txtPassword->clear();
}

void frmLogin::cmdOK_Click() {
    const QString loginTitle = QStringLiteral("Login");
    // Without the cipher key no password can be checked: nobody logs in.
    const QString key = Claves_Sistema().LlaveCifrado();
    if (key.isEmpty()) {
        MsgBox(Claves_Sistema().Problema(), MsgButtons::Ok, MsgIcon::Critical, loginTitle);
        return;
    }

    data::ClsAdo& ado = data::Acceso_Datos();
    // The user name matches in any letter case (the column compares that way).
    const QString userCondition = QStringLiteral("Usuario=") + data::sqlText(txtUserName->text());
    // The employee's row stays locked from the check of its state to the count of this attempt,
    // so a suspension written meanwhile is honoured and attempts at once are counted one by one.
    if (!ado.Inicia_Transaccion()) return;
    centraldb::RecordsetPtr rs;
    bool opened = false;
    try {
        opened = ado.Establece_consulta(
            rs, QStringLiteral("SELECT Usuario,Intentos,Estado_Empleado,Contraseña FROM Empleado WHERE ") +
                    userCondition + QStringLiteral(" FOR UPDATE"));
    } catch (const centraldb::DbException&) {
        opened = false;
    }
    const auto refuseUnlocked = [&](const QString& text, MsgIcon icon, const QString& title) {
        rs.reset();
        ado.Cancela_Transaccion();
        refuse(text, icon, title);
    };
    if (!opened || !rs || !rs->isOpen()) {
        refuseUnlocked(QStringLiteral("¡Usuario inexistente ó contraseña invalida!"), MsgIcon::Critical, loginTitle);
        return;
    }
    if (rs->eof()) {
        refuseUnlocked(QStringLiteral("El usuario es incorrecto, intente de nuevo"), MsgIcon::Information, QString());
        return;
    }
    const QString estado = rs->value(QStringLiteral("Estado_Empleado")).toString().trimmed();
    if (estado == QLatin1String("S")) {
        refuseUnlocked(QStringLiteral("Usuario suspendido, contacte al administrador"), MsgIcon::Information, QString());
        return;
    }
    if (estado == QLatin1String("N")) {
        refuseUnlocked(QStringLiteral("El usuario ya no labora en la empresa, contacte al administrador"),
                       MsgIcon::Information, QString());
        return;
    }

    bool correct = false;
    {
        platform::BusyCursor busy;
        const QVariant storedValue = rs->value(QStringLiteral("Contraseña"));
        const QString stored = storedValue.isNull() ? QString() : storedValue.toString();
        // An employee without a stored password, or whose stored password is empty once
        // deciphered, cannot log in.
        if (!stored.isEmpty()) {
            cipher::clsDES des;
            des.Key(key);
            const QString plain = des.DecryptString(stored, QString(), true);
            correct = !des.failed() && !plain.isEmpty() && plain == txtPassword->text();
        }
    }
    const int intentos = rs->value(QStringLiteral("Intentos")).toInt();
    rs.reset();

    if (!correct) {
        // The wrong password that finds the count above 3 suspends the employee.
        const bool suspend = intentos > 3;
        ado.Modificar(nullptr, QStringLiteral("Empleado"),
                      QStringLiteral("Intentos=") + QString::number(qint64(intentos) + 1) +
                          (suspend ? QStringLiteral(",Estado_Empleado='S'") : QString()),
                      userCondition, false);
        ado.Termina_Transaccion();
        wrongPassword(suspend);
        return;
    }

    setLight(PicVerde);
    ado.Modificar(nullptr, QStringLiteral("Empleado"), QStringLiteral("Intentos=0"), userCondition, false);
    ado.Termina_Transaccion();
    centraldb::RecordsetPtr who;
    bool found = false;
    try {
        found = ado.Establece_consulta(who, QStringLiteral("SELECT ID_Empleado,Admin_Usuarios FROM Empleado WHERE ") +
                                                userCondition) &&
                who && who->isOpen() && !who->eof();
        if (found) {
            data::LoginState& state = data::loginState();
            state.ID_Empleado_Actual = who->value(QStringLiteral("ID_Empleado")).toInt();
            state.Admin_Usuarios_Actual = who->value(QStringLiteral("Admin_Usuarios")).toInt() != 0;
        }
    } catch (const centraldb::DbException&) {
        found = false;
    }
    if (!found) {
        // The employee vanished between the two reads.
        setLight(PicRojo);
        refuse(QStringLiteral("El usuario es incorrecto, intente de nuevo"), MsgIcon::Information, QString());
        return;
    }

    auto* main = new MDIPrincipal;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->Form_Load();
    main->showOpened();
    accept();
    close();
}

void frmLogin::wrongPassword(bool suspended) {
    const QString loginTitle = QStringLiteral("Login");
    setLight(PicAmarillo);
    MsgBox(QStringLiteral("¡Contraseña invalida!"), MsgButtons::Ok, MsgIcon::Critical, loginTitle);
    txtPassword->setFocus();
    txtPassword->selectAll();
    if (suspended)
        MsgBox(QStringLiteral("Usuario suspendido, contacte al administrador"), MsgButtons::Ok, MsgIcon::Critical,
               loginTitle);
}

}  // namespace shell
