#pragma once

#include "platform/sys/Registry.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace vek {

// The program's About box: fixed identification texts, OK, and a button that starts the
// system-information program, which it finds through the registry.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("About Registration Module");
    static inline const QString kTitle = QStringLiteral("VEK Contractor Registration Suite");
    static inline const QString kVersion = QStringLiteral("Registration Module (1.00.00)");
    static inline const QString kPlatform = QStringLiteral("For 32-bit Windows Development");
    static inline const QString kLicence = QStringLiteral("This copy is licensed to:");
    static inline const QString kLicensee = QStringLiteral("The VEK Contractor Registration Board");
    static inline const QString kDisclaimer = QStringLiteral(
        "Warning: this program and the information it keeps belong to the Board. Copying the program, or "
        "passing on any part of it or of its data without the Board's written consent, is forbidden and "
        "may lead to prosecution.");
    static inline const QString kOk = QStringLiteral("OK");
    static inline const QString kSysInfo = QStringLiteral("&System Info...");
    static inline const QString kSysInfoUnavailable =
        QStringLiteral("System Information Is Unavailable At This Time");

    // Where the registry names the system-information program.
    static inline const QString gREGKEYSYSINFO = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    static inline const QString gREGVALSYSINFO = QStringLiteral("PATH");
    static inline const QString gREGKEYSYSINFOLOC =
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
    static inline const QString gREGVALSYSINFOLOC = QStringLiteral("MSINFO");

    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* lblDescription;
    QFrame* Line1;
    QLabel* lblDisclaimer;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

    // Starts the system-information program, or says that it cannot.
    void StartSysInfo();
    // Reads the value SubKeyRef of the key KeyName under KeyRoot into KeyVal; false (and KeyVal
    // empty) when the key or value cannot be read.
    static bool GetKeyValue(registry::HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();
};

} // namespace vek
