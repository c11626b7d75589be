#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek::access {

// Asks for a user id and a password. OK checks them; a refused pair gets the one message
// "The sign-in failed." whatever the reason, and another try, up to three.
class SignInDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Check
    {
        Accepted,
        Refused,
        Error
    };
    using Checker = std::function<Check(const QString& userId, const QString& password)>;

    explicit SignInDialog(QWidget* parent = nullptr);

    void setCheck(Checker check) { m_check = std::move(check); }
    int failedAttempts() const { return m_failed; }

    QLabel* lblHeading;
    QLabel* lblUserId;
    QLineEdit* txtUserId;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void cmdOK_Click();

private:
    Checker m_check;
    int m_failed = 0;
};

} // namespace vek::access
