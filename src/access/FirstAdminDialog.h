#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek::access {

// Shown once, on a database without users: asks for the first administrator's user id,
// location code and password (twice) and creates that user.
class FirstAdminDialog : public QDialog
{
    Q_OBJECT
public:
    // Creates the user; false with a message when the database refused.
    using Creator = std::function<bool(const QString& userId, const QString& locationCode,
                                       const QString& password, QString* message)>;

    explicit FirstAdminDialog(QWidget* parent = nullptr);
    void setCreate(Creator create) { m_create = std::move(create); }

    QLabel* lblIntro;
    QLineEdit* txtUserId;
    QLineEdit* txtLocationCode;
    QLineEdit* txtPassword;
    QLineEdit* txtConfirm;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void cmdOK_Click();

private:
    Creator m_create;
};

} // namespace vek::access
