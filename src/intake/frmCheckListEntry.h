#pragma once

#include "ChecklistEntryWindow.h"

class QComboBox;

namespace vek {

// The checklist entry of a received application: its particulars, its checklist (the items its
// type, category and class have to bring by the latest definitions of the location) with the
// answers stored, the sub-type choice, Save (lines, category, sub-type and status 15 in one
// transaction) and the shortfall letter CheckLis.
class frmCheckListEntry : public ChecklistEntryWindow
{
    Q_OBJECT
public:
    explicit frmCheckListEntry(QWidget* parent = nullptr);

    QLabel* txtApplType = nullptr;
    QLabel* txtCat = nullptr;
    QLabel* txtClass = nullptr;
    QLabel* txtCntrctType = nullptr;
    QComboBox* cmbSubType = nullptr; // the sub-types of the main type, ids as item data
    QPushButton* cmdRefFrm = nullptr;

    // The procedures of the window.
    void SetupChecklistGrid();
    bool LoadChecklistItems();
    void LoadChecklistAnswers();

protected:
    void showParticulars(const ChecklistApplication& app) override;
    void clearParticulars() override;
    bool loadItems() override { return LoadChecklistItems(); }
    bool saveLines(DbError* error) override;
    AnswerLineScope scope() const override;
    LetterRequest letter() const override;
    bool gridEditable() const override;
    QString savedWithoutItems() const override;

private:
    SetAsRead m_linesRead; // the stored lines as the window read them
    QLabel* particular(const char* name, const QString& caption, int row, int col);
};

} // namespace vek
