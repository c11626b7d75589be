#pragma once

#include "ChecklistEntryWindow.h"

namespace vek {

// The after-inspection checklist of an application's reference: every after-inspection item of
// the location under its group, the answers stored for the reference, Save in one transaction
// (no status) and the shortfall letter CheckLisAfterInsp. No menu opens it: the inspection window
// calls openFor.
class frmCheckListAfterInsp : public ChecklistEntryWindow
{
    Q_OBJECT
public:
    explicit frmCheckListAfterInsp(QWidget* parent = nullptr);

    // The column of the item's criteria group (hidden).
    static constexpr int kGroupColumn = ChecklistAnswerGrid::kAnswerColumns;

    // Opens the window for `refNo` through the main window: a window not yet open opens, searches
    // the reference and shows; an open one not editing takes the reference, searches it and comes
    // forward; one that is editing only comes forward, so its entries stay with its application.
    static frmCheckListAfterInsp* openFor(const QString& refNo);
    // The same on this window.
    void showFor(const QString& refNo);

    void SetupAfterInspGrid();
    bool LoadAfterInspItems();
    void LoadAfterInspAnswers();

protected:
    void showParticulars(const ChecklistApplication&) override {}
    bool loadItems() override { return LoadAfterInspItems(); }
    bool saveLines(DbError* error) override;
    AnswerLineScope scope() const override;
    LetterRequest letter() const override;

private:
    SetAsRead m_linesRead; // the stored lines as the window read them
};

} // namespace vek
