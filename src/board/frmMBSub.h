#pragma once

#include <QList>
#include <QWidget>
#include <utility>

class QDateEdit;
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
// the Board. The ticked rows get their status row through SubmissionStore in one transaction.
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

    EditGuard* m_guard = nullptr;
    // The applications this window recorded since the list was read: their rows stay ticked on
    // screen, and a later Save does not send them again.
    QList<std::pair<qint64, qint64>> m_recorded;
};

} // namespace vek
