#pragma once

#include "ContractorQuery.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vek {

// The registered-contractors query window: the List tab prints the active registrations up to a
// year grouped one way, or every active registration as of today; the Selection Criteria tab prints
// them narrowed by application type, category, main type, class and region. Every report goes to
// the preview. The window reads only.
class frmReport : public QDialog
{
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    QLabel* lblHeading;
    QTabWidget* ssTabRegCont;
    QDateEdit* dtpContYear;
    QGroupBox* fraGroup;
    QRadioButton* chkContCat;
    QRadioButton* chkContType;
    QRadioButton* chkContClass;
    QRadioButton* chkContRegion;
    QRadioButton* optContAppl;
    QRadioButton* chkContDeleted;
    QRadioButton* chkContReInst;
    QRadioButton* chkContSuspend;
    QRadioButton* OptGenCtrLst;
    QPushButton* cmdGen;

    QDateEdit* dtpSelCritYear;
    QComboBox* cmbApplType;
    QComboBox* cmbCat;
    QComboBox* cmbType;
    QComboBox* cmbClass;
    QComboBox* cmbRegion;
    QPushButton* cmdSelCritPrint;
    QPushButton* cmdCancel;

    // The grouping the List tab's options choose.
    ctrquery::Grouping grouping() const;
    // The Selection Criteria tab's answers; false (with the refusal shown and the focus on the
    // box) when a box holds a text that its list does not.
    bool criteria(ctrquery::Criteria* criteria);

public slots:
    void cmdGen_Click();
    void cmdSelCritPrint_Click();
    void cmdCancel_Click();

private:
    void loadLists();
};

} // namespace vek
