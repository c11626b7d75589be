#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vek {

class FlexGrid;

// The application and contractor status viewer: the user picks an applicant's name; the window
// lists the applications and the registrations recorded under it and, for the application row
// clicked, its status history. It reads only.
class frmAppCtrDet : public QDialog
{
    Q_OBJECT
public:
    explicit frmAppCtrDet(QWidget* parent = nullptr);

    QLineEdit* txtFirmName;
    QPushButton* cmdList;
    QGroupBox* framApplDet;
    QGroupBox* framCtrDet;
    QGroupBox* fraRegStatus;
    FlexGrid* msfAppSub;
    FlexGrid* msfAppStatus;
    FlexGrid* msfRegCtr;
    FlexGrid* msfRegStatus;
    QPushButton* cmdCancel;

public slots:
    void cmdList_Click();
    void msfAppSub_Click();
    void cmdCancel_Click();

private:
    void SetupApplicationGrids();
    void SetupRegistrationsGrid();
    void LoadApplicationsGrid();
    void LoadRegistrationsGrid();
};

} // namespace vek
