#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vek {

namespace applquerytext {
inline const QString kFrame = QStringLiteral("Query");
inline const QString kComp = QStringLiteral("Applications which has completed the checklist entry");
inline const QString kBrdPapGen = QStringLiteral("Applicants whose Board paper is generated");
inline const QString kSubToMgm =
    QStringLiteral("Applications which are submitted to Management and not yet approved");
inline const QString kSubToBrd = QStringLiteral("Applications waiting for Board Approval");
inline const QString kAppNotReg = QStringLiteral("Applications approved by Board but not yet Registered");
inline const QString kGenerate = QStringLiteral("&Print Report");
inline const QString kGenerateTip = QStringLiteral("Click to Generate the Board Paper");
inline const QString kClose = QStringLiteral("&Close");
inline const QString kCloseTip = QStringLiteral("Click to CANCEL the entry");
} // namespace applquerytext

// The applicant query window: the user picks a stage of the pipeline and previews the applications
// that stand there and are not yet registered. Each generation refills this connection's
// tmpAppQueryRep in one transaction; a failed one keeps the previous list and runs no report.
class frmApplQuery : public QDialog
{
    Q_OBJECT
public:
    explicit frmApplQuery(QWidget* parent = nullptr);

    QGroupBox* fraQuery;
    QRadioButton* OptComp;
    QRadioButton* optBrdPapGen;
    QRadioButton* OptSubToMgm;
    QRadioButton* OptSubToBrd;
    QRadioButton* OptAppNotReg;
    QPushButton* cmdGenerate;
    QPushButton* cmdCancel;

public slots:
    void cmdGenerate_Click();
    void cmdCancel_Click();
};

} // namespace vek
