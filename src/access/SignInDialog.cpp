/*
 * Builds the sign-in window and turns each press of OK into at most one call of the checker given
 * through setCheck. The checker's answer decides what follows: accept closes the dialog with
 * success, reject closes it without, and a refusal keeps it open until the limit is reached.
 * m_failed lives as long as the dialog, so failedAttempts can still be read after it has closed.
 */
#include "SignInDialog.h"

#include "AccessControl.h"
#include "AccessTexts.h"
#include "DialogFrame.h"
#include "platform/ui/MsgBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vek::access {

SignInDialog::SignInDialog(QWidget* parent) : QDialog(parent)
{
    lblHeading = new QLabel(texts::kSignInHeading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    heading.setBold(true);
    lblHeading->setFont(heading);

    txtUserId = new QLineEdit(this);
    txtUserId->setObjectName(QStringLiteral("txtUserId"));
    txtUserId->setMaxLength(64);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblUserId = new QLabel(texts::kUserIdLabel, this);
    lblUserId->setObjectName(QStringLiteral("lblUserId"));
    lblUserId->setBuddy(txtUserId);
    lblPassword = new QLabel(texts::kPasswordLabel, this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setBuddy(txtPassword);

    auto* form = new QFormLayout;
    form->addRow(lblUserId, txtUserId);
    form->addRow(lblPassword, txtPassword);
    layOutDialog(this, QStringLiteral("frmSignIn"), texts::kSignInTitle, lblHeading, form, 340, cmdOK,
                 cmdCancel);

    // Must follow layOutDialog: nothing earlier in this constructor gives cmdOK a value.
    connect(cmdOK, &QPushButton::clicked, this, &SignInDialog::cmdOK_Click);
}

void SignInDialog::cmdOK_Click()
{
    const QString userId = txtUserId->text();
    const QString password = txtPassword->text();
    txtPassword->clear();
    // A blank user id, an empty password or a checker not set stays Refused and counts as a failed
    // attempt, without the checker being called.
    Check result = Check::Refused;
    if (!userId.trimmed().isEmpty() && !password.isEmpty() && m_check)
        result = m_check(userId, password);
    if (result == Check::Accepted) {
        accept();
        return;
    }
    // An error is no wrong guess: the dialog closes with no message of its own and m_failed
    // unchanged.
    if (result == Check::Error) {
        reject();
        return;
    }
    ++m_failed;
    if (m_failed >= AccessControl::kMaxAttempts) {
        MsgBox(texts::kSignInFailedThreeTimes, vb::OKOnly | vb::Critical, texts::kSignInTitle);
        reject();
        return;
    }
    MsgBox(texts::kSignInFailed, vb::OKOnly | vb::Critical, texts::kSignInTitle);
    txtPassword->setFocus();
}

} // namespace vek::access
