/*
 * Collects the user id, location and password of the first administrator and passes them to a
 * create function set from outside. A click on OK runs the input checks first, then that function,
 * and the dialog is accepted only when both succeed. After a problem it stays open for another
 * try.
 */
#include "FirstAdminDialog.h"

#include "AccessTexts.h"
#include "DialogFrame.h"
#include "UserStore.h"
#include "platform/ui/MsgBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vek::access {

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, bool secret)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

FirstAdminDialog::FirstAdminDialog(QWidget* parent) : QDialog(parent)
{
    lblIntro = new QLabel(texts::kFirstAdminIntro, this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);

    txtUserId = lineEdit(this, "txtUserId", false);
    txtUserId->setMaxLength(64);
    txtLocationCode = lineEdit(this, "txtLocationCode", false);
    txtLocationCode->setMaxLength(10);
    txtPassword = lineEdit(this, "txtPassword", true);
    txtConfirm = lineEdit(this, "txtConfirm", true);

    auto* form = new QFormLayout;
    form->addRow(texts::kUserIdLabel, txtUserId);
    form->addRow(texts::kLocationCodeLabel, txtLocationCode);
    form->addRow(texts::kPasswordLabel, txtPassword);
    form->addRow(texts::kConfirmLabel, txtConfirm);
    layOutDialog(this, QStringLiteral("frmFirstAdministrator"), texts::kFirstAdminTitle, lblIntro, form, 460,
                 cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &FirstAdminDialog::cmdOK_Click);
}

void FirstAdminDialog::cmdOK_Click()
{
    // The checks run in the order of the fields and stop at the first problem; `culprit` moves
    // along with them, so it names the field the message is about.
    QString problem = checkUserId(txtUserId->text());
    QLineEdit* culprit = txtUserId;
    if (problem.isEmpty()) {
        problem = checkLocationCode(txtLocationCode->text());
        culprit = txtLocationCode;
    }
    if (problem.isEmpty()) {
        problem = checkNewPassword(txtPassword->text(), txtConfirm->text());
        culprit = txtPassword;
    }
    if (!problem.isEmpty()) {
        // Hidden text cannot be corrected by eye, so both password fields are emptied; a bad user
        // id or location leaves them as typed.
        if (culprit == txtPassword) {
            txtPassword->clear();
            txtConfirm->clear();
        }
        MsgBox(problem, vb::OKOnly | vb::Exclamation, texts::kFirstAdminTitle);
        culprit->setFocus();
        return;
    }
    QString message;
    // User id and location go out trimmed, the password exactly as typed. With no create function
    // set, this counts as not created.
    const bool ok = m_create && m_create(txtUserId->text().trimmed(), txtLocationCode->text().trimmed(),
                                         txtPassword->text(), &message);
    // The passwords are cleared whatever the outcome, while the user id stays for SignIn to read
    // after the dialog has closed.
    txtPassword->clear();
    txtConfirm->clear();
    if (!ok) {
        MsgBox(message, vb::OKOnly | vb::Critical, texts::kFirstAdminTitle);
        return;
    }
    accept();
}

} // namespace vek::access
