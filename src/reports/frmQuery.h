#pragma once

#include "QueryReports.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vek {

class DataCombo;

// The query window: statistics of the applications received in a year, the applications grouped
// by category, region or class, and the work opportunities per class, each previewed. The
// grouped and work-opportunity reports refill this connection's work tables first; a refill that
// fails keeps the earlier rows, shows why and prints nothing.
class frmQuery : public QWidget
{
    Q_OBJECT
public:
    explicit frmQuery(QWidget* parent = nullptr);

    QLabel* lblHeading;
    QTabWidget* SSTabEvalInspAppDetails;
    QDateEdit* dtpYear;
    DataCombo* dcbApplType;
    DataCombo* dcbCntrctCat;
    DataCombo* dcbCntrctClass;
    QComboBox* cmbAppStatus;
    QCheckBox* chkAppStatus;
    QPushButton* cmdPrint;

    QDateEdit* dtpContYear;
    QGroupBox* fraContReg;
    QRadioButton* chkContCat;
    QRadioButton* chkContClass;
    QRadioButton* chkContRegion;
    QPushButton* cmdContPrint;

    QGroupBox* fraWkOpp;
    QDateEdit* dtpWkOppFrom;
    QDateEdit* dtpWkOppIn;
    DataCombo* dcbWkContType;
    QPushButton* cmdGen;

    // The answers of the first tab; false (the refusal shown, the focus on the box) when a box
    // holds a text its list does not.
    bool applicationAnswers(queryrep::ApplicationAnswers* answers);
    queryrep::Grouping grouping() const;
    bool workOpportunityAnswers(queryrep::WorkOpportunity* answers);

public slots:
    void cmdPrint_Click();
    void cmdContPrint_Click();
    void cmdGen_Click();

private:
    void loadLists();
};

} // namespace vek
