/*
 * A modal dialog that asks for a new password twice and, in change mode (bCambio), for the current
 * one too. Aceptar checks, in order, that a new password was typed, that both boxes match and that
 * it fits the Windows ANSI code page. Outside change mode it only accepts, so the typed text stays
 * readable through Contraseña(). In change mode, changePassword checks the current password
 * against the stored, enciphered one and writes the new one. bCancelar marks a cancel or a close.
 */
#include "shell/frmContrasena.h"

#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "cipher/Ansi1252.h"
#include "platform/MessageBox.h"
#include "shell/ProveedorClaves.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

using platform::MsgBox;
using platform::MsgBoxAbout;
using platform::MsgButtons;
using platform::MsgIcon;

QString frmContraseña::unsupportedCharactersMessage() {
    return QStringLiteral("La contraseña contiene caracteres no permitidos; use letras, números y "
                          "signos del teclado");
}

frmContraseña::frmContraseña(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmContraseña"));
    setWindowTitle(QStringLiteral("Cambio de contraseña"));
    setModal(true);

    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::StyledPanel);
    // Index 0 is the new password, 1 its confirmation and 2 the current one; each label's object
    // name carries its index, as "lblLabels(2)".
    const char* captions[3] = {"Contraseña:", "Confirmar:", "Contraseña actual:"};
    for (int i = 0; i < 3; ++i) {
        lblLabels[i] = new QLabel(QString::fromUtf8(captions[i]), frame_);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
    }
    const auto box = [this](const char* name) {
        auto* e = new QLineEdit(frame_);
        e->setObjectName(QString::fromUtf8(name));
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*" per character
        e->setMinimumWidth(180);
        return e;
    };
    txtActual = box("txtActual");
    txtContraseña = box("txtContraseña");
    txtConfirma = box("txtConfirma");
    lblLabels[0]->setBuddy(txtContraseña);
    lblLabels[1]->setBuddy(txtConfirma);
    lblLabels[2]->setBuddy(txtActual);

    auto* grid = new QGridLayout(frame_);
    // The current-password row goes at the top of the grid, although its label has index 2.
    grid->addWidget(lblLabels[2], 0, 0);
    grid->addWidget(txtActual, 0, 1);
    grid->addWidget(lblLabels[0], 1, 0);
    grid->addWidget(txtContraseña, 1, 1);
    grid->addWidget(lblLabels[1], 2, 0);
    grid->addWidget(txtConfirma, 2, 1);
    // Hidden until showEvent, which shows the row only in change mode.
    lblLabels[2]->hide();
    txtActual->hide();

    cmdOK = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addSpacing(40);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_);
    layout->addLayout(buttons);
    // With SetFixedSize, the dialog takes its layout's size and cannot be resized, so it grows or
    // shrinks when the current-password row appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order: current, new, confirmation, Aceptar, Cancelar; a hidden box is skipped.
    setTabOrder(txtActual, txtContraseña);
    setTabOrder(txtContraseña, txtConfirma);
    setTabOrder(txtConfirma, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QString frmContraseña::Contraseña() const { return txtContraseña->text(); }

void frmContraseña::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activate: change mode adds the current-password row at the top.
    lblLabels[2]->setVisible(bCambio);
    txtActual->setVisible(bCambio);
    if (bCambio) txtActual->setFocus();
    else txtContraseña->setFocus();
}

void frmContraseña::reject() { cmdOK->click(); }

void frmContraseña::closeEvent(QCloseEvent* event) {
    // The close box: the dialog is gone, as if cancelled, with empty boxes.
    bCancelar = true;
    txtActual->clear();
    txtContraseña->clear();
    txtConfirma->clear();
    unloaded_ = true;
    event->accept();
    done(QDialog::Rejected);
}

void frmContraseña::cmdCancel_Click() {
    bCancelar = true;
    done(QDialog::Rejected);
}

void frmContraseña::cmdOK_Click() {
    if (txtContraseña->text().isEmpty()) {
        MsgBoxAbout(txtContraseña, QStringLiteral("La contraseña es requerida"), MsgIcon::Information);
        return;
    }
    if (txtConfirma->text() != txtContraseña->text()) {
        MsgBoxAbout(txtContraseña, QStringLiteral("Las contraseñas no coinciden"), MsgIcon::Information);
        // After a mismatch, both new boxes are cleared so both are typed again; the current
        // password is kept.
        txtContraseña->clear();
        txtConfirma->clear();
        return;
    }
    // The stored form and the terminals hold passwords in the Windows ANSI code page: a character
    // outside it could never be typed back.
    if (!cipher::isAnsiRepresentable(txtContraseña->text())) {
        MsgBoxAbout(txtContraseña, unsupportedCharactersMessage(), MsgIcon::Information);
        txtContraseña->clear();
        txtConfirma->clear();
        return;
    }
    if (!bCambio) {
        // Outside change mode nothing is stored here; the dialog ends Accepted with the new
        // password still in its box.
        done(QDialog::Accepted);
        return;
    }
    // When changePassword fails, it has already said why, and the dialog stays open for another
    // try.
    if (changePassword()) {
        MsgBox(QStringLiteral("Contraseña cambiada"), MsgButtons::Ok, MsgIcon::Information);
        unloaded_ = true;
        done(QDialog::Accepted);
    }
}

bool frmContraseña::changePassword() {
    const QString key = Claves_Sistema().LlaveCifrado();
    // An empty key stops the change before any database read, with Problema's message.
    if (key.isEmpty()) {
        MsgBox(Claves_Sistema().Problema(), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    data::ClsAdo& ado = data::Acceso_Datos();
    // The condition selects the row of the employee now logged in, by ID_Empleado_Actual from
    // loginState.
    const QString condition = QStringLiteral("ID_Empleado=") + QString::number(data::loginState().ID_Empleado_Actual);

    // The current password must be the stored one.
    QString stored;
    bool found = false;
    // A database error here is caught and ignored: found stays false, and the user sees the
    // message that the current password is wrong.
    try {
        centraldb::RecordsetPtr rs;
        if (ado.Establece_consulta(rs, QStringLiteral("SELECT Contraseña FROM Empleado WHERE ") + condition) && rs &&
            rs->isOpen() && !rs->eof()) {
            stored = rs->value(0).toString();
            found = true;
        }
    } catch (const centraldb::DbException&) {
    }
    bool current = false;
    // A missing row, an empty stored value or a failed decipher all count as "not current", so no
    // password is written.
    if (found && !stored.isEmpty()) {
        cipher::clsDES des;
        des.Key(key);
        const QString plain = des.DecryptString(stored, QString(), true);
        current = !des.failed() && plain == txtActual->text();
    }
    if (!current) {
        MsgBoxAbout(txtActual, QStringLiteral("La contraseña actual no es correcta"));
        txtActual->clear();
        return false;
    }

    cipher::clsDES des;
    // Enciphered with the same key that deciphered the stored one; an empty or failed result
    // writes nothing.
    const QString enciphered = des.EncryptString(txtContraseña->text(), key, true);
    if (des.failed() || enciphered.isEmpty()) {
        MsgBox(QStringLiteral("No fue posible cifrar la contraseña"), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    // One statement: the new password and the count of failed logins together.
    return ado.Modificar(nullptr, QStringLiteral("Empleado"),
                         QStringLiteral("Contraseña=") + data::sqlText(enciphered) + QStringLiteral(",Intentos=0"),
                         condition, false);
}

}  // namespace shell
