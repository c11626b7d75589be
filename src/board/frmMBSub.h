#pragma once

#include "BoardStatus.h"

#include <QList>
#include <QWidget>
#include <utility>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vek {

class EditGuard;
class FormFrame;
class FlexGrid;

namespace xtext::mbsub {
inline const QString kCaption =
    QStringLiteral("Recording Submission of Board Papers to the Management/Board");
} // namespace xtext::mbsub

// Records that the board papers of the listed applications were submitted to the Management or
// the Board. The ticked rows get their status row through SubmissionStore in one transaction. The
// list offers the signed-in location's applications alone: a line under the grid names the other
// locations whose applications wait, which their own clerks submit (and their own meetings
// decide). After a save the line is read again, and a ticked row the save left out as another
// location's leaves the grid.
class frmMBSub : public QWidget
{
    Q_OBJECT
public:
    explicit frmMBSub(QWidget* parent = nullptr);

    QRadioButton* optMgmt = nullptr;
    QRadioButton* optBoard = nullptr;
    QDateEdit* DtpFmDate = nullptr;
    QPushButton* cmdSearch = nullptr;
    FlexGrid* msfGrid = nullptr;
    // Under the grid after a search: the other locations whose applications wait for the body.
    QLabel* lblOtherLocations = nullptr;
    QLineEdit* txtHidden = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSearch_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void msfGrid_Click();

private:
    void buildHeader(QVBoxLayout* body);
    void buildGrid(QVBoxLayout* body);
    void buildCommandBar(FormFrame& frame);
    bool editing() const;
    void commitRemark();
    void options_Click();
    PendingList list() const;
    // Empties the grid to its heading row and hides the line under it.
    void clearShown();

    EditGuard* m_guard = nullptr;
    // The applications this window recorded since the list was read: their rows stay ticked on
    // screen, and a later Save does not send them again.
    QList<std::pair<qint64, qint64>> m_recorded;
};

} // namespace vek
