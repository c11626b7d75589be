#pragma once

#include "InspectionStore.h"
#include "InspectionTexts.h"
#include "applicant/DetailSections.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/EditGuard.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vek {

class ApplicationFinder;
class crptVekReg;

// The inspection of one first-registration, upgrading or review application: the header found by
// the search (the application must have a technical director found qualified), five tabs (the
// inspection team and the office location; the office facilities and the workshop; the staff;
// the equipment and safety gear; the inspected projects) and the command bar. The application
// found is bound (its key); loads, Save, Delete, the row menu and Board Paper use that key, never
// the text then in the reference box. Save checks every tab and every grid row first and writes
// everything in one transaction; a refused save keeps what was typed and the mode.
class frmInspectionDetails : public QDialog
{
    Q_OBJECT
public:
    explicit frmInspectionDetails(QWidget* parent = nullptr);
    ~frmInspectionDetails() override;

    // Header
    QFrame* Picture1 = nullptr;
    QLineEdit *txtRefNo = nullptr, *txtFirmName = nullptr;
    QPushButton *cmdList = nullptr, *cmdSearch = nullptr;
    QTabWidget* SSTabEvalInspAppDetails = nullptr;
    // Main detail
    QGroupBox *framAD = nullptr, *framITD = nullptr, *framATDI = nullptr, *framOL = nullptr;
    QLineEdit *txtCntrctType = nullptr, *txtSubType = nullptr, *txtCntrctCat = nullptr,
              *txtClassApplied = nullptr;
    QLineEdit *txtTeamMem1 = nullptr, *txtTeamMem2 = nullptr;
    QDateEdit* dtpInspDt = nullptr;
    QLineEdit *txtApplTmName1 = nullptr, *txtApplTmPos1 = nullptr, *txtApplTmName2 = nullptr,
              *txtApplTmPos2 = nullptr;
    DataCombo* dcbOLTown = nullptr;
    QLineEdit *txtOLStreet = nullptr, *txtOLHNo = nullptr, *txtOLDesc = nullptr, *txtOLProfOwn = nullptr;
    // Office and workshop
    QGroupBox *frInspectionOffice = nullptr, *frLocationOIWS = nullptr;
    QLineEdit *txtLocAddrL1 = nullptr, *txtLocAddrL2 = nullptr, *txtLocProofOwn = nullptr;
    QPlainTextEdit* txtOtherInfo = nullptr;
    QLineEdit* txtHidden = nullptr;
    // The grids
    DetailGridSection *office = nullptr, *staff = nullptr, *equipment = nullptr, *safetyGear = nullptr;
    EditableDetailGrid* projectModel = nullptr;
    DetailGridView* dgdFirmExp = nullptr;
    GridMenu* gridMenu = nullptr;
    // Command bar
    QFrame* Picture2 = nullptr;
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdSave = nullptr,
                *cmdCancel = nullptr, *cmdGenerate = nullptr, *cmdCheckListEntry = nullptr;
    crptVekReg* crptVekRegControl = nullptr;

    int intApplTypeId() const { return int(key().applTypeId); }
    bool blnAdding() const { return m_guard->mode() == EditMode::Adding; }
    bool blnEditing() const { return m_guard->mode() == EditMode::Editing; }
    bool blnRefFound() const;
    // The grid last right-clicked ("dgdEqp"); empty before the first.
    QString strActiveGrid() const { return gridMenu->activeGrid(); }
    const AppDetailKey& boundKey() const { return key(); }
    EditGuard* guard() const { return m_guard; }
    Recordset* projectRows() const { return m_projects.get(); }

public slots:
    void ListOpenApplications();
    void cmdSearch_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCheckListEntry_Click();
    void cmdGenerate_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The bound application.
    const AppDetailKey& key() const;
    void buildHeader(QVBoxLayout* body);
    QWidget* buildMainTab();
    QWidget* buildOfficeTab();
    QWidget* buildStaffTab();
    QWidget* buildEquipmentTab();
    QWidget* buildProjectTab();
    void buildCommandBar(class FormFrame& frame);
    void buildGuard();
    void configureGrids();

    // The search; true when it found (and bound) the application.
    bool search();
    void loadAll();
    void LoadInspectionHeader();
    void LoadOfficeInspection();
    void LoadProjectInspection();
    // Lists the towns (regions) for the application found: namesakes named with their country, a
    // local firm's own country first.
    void listTowns();
    void showHeader(const std::optional<InspectionHeader>& header);
    void showWorkshop(const std::optional<WorkshopLocation>& workshop);
    InspectionHeader stampHeader() const;
    WorkshopLocation stampWorkshop() const;
    bool ValidateInspectionHeader();
    bool ValidateWorkshopLocation();
    bool CheckProjectInspection();
    bool checkGridRows();
    bool saveAll();
    void EndInspectionSave();
    bool isDirty() const;
    void applyState();
    void enterGrids(bool entering);
    bool refuse(const QString& text, int tab, QWidget* focus);
    QList<ProjectInspectionRow> projectChanges() const;
    bool hasProjects() const;

    InspectionStore m_store;
    EditGuard* m_guard = nullptr;
    ApplicationFinder* m_finder = nullptr;
    InspectedApplication m_app; // the last application found; its key is the finder's
    InspectionHeader m_shownHeader;
    WorkshopLocation m_shownWorkshop;
    std::unique_ptr<Recordset> m_regions, m_projects;
};

} // namespace vek
