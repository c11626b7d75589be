#pragma once

#include "BiodataStore.h"
#include "BiodataTexts.h"

#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vek {

class BiodataGridPane;
class DataCombo;
class EditGuard;
class FormFrame;
class GridMenu;

// What a window's first tab and its store calls differ in; everything else is the shared window.
struct BiodataConfig
{
    PersonKind kind = PersonKind::Director;
    QString name; // the class and object name
    QString caption;
    QString heading;
    QString personListCaption; // "Select the ShareHolder/Director", "Select the Staff"
    QString nameEmpty;         // Edit without a person
    int widthTwips = 11400;
    int heightTwips = 6675;
};

// The biodata window of one kind of person: an application is found by its reference (typed and
// searched, or picked from the location's local applications), one of its persons is chosen by
// serial or from the person pick list, and the person's biodata, training and work experience are
// shown; Edit opens them, Save writes them in one transaction, Cancel reads them again, Delete
// removes the person's biodata with the training and work rows of the reference.
//
// The search binds the application and the choice binds the person: Save and Delete use them,
// never the text then standing in the reference box, and put the bound reference back in the box.
// Cancel (and reading again after a refused save) finds the bound application where it is now, by
// its location, contractor and serial, whatever another user did to its reference meanwhile.
// Edit searches a reference typed without a search first and opens what that search binds. A
// search that finds nothing, or finds no persons, leaves no person bound, so Edit and Delete
// refuse.
//
// Modes: viewing (Edit and Delete) and editing (Save and Cancel); New is never enabled. While
// Save is enabled the window refuses to close.
//
// The director and staff windows are this class with their own first tab (the hooks below).
class BiodataWindow : public QDialog
{
    Q_OBJECT
public:
    ~BiodataWindow() override;

    const BiodataConfig& config() const { return m_config; }
    bool isEditing() const;

    QLabel* Label1 = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QPushButton* cmdListRef = nullptr;
    QPushButton* cmdSearch = nullptr;
    QLineEdit* txtFirmName = nullptr;
    QLineEdit* txtFName = nullptr;
    QPushButton* cmdList = nullptr;
    QComboBox* cmbCntrctId = nullptr;
    QLineEdit* txtHidden = nullptr;
    QTabWidget* SSTabBioData = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    GridMenu* mnugrid = nullptr;

    BiodataGridPane* trainingGrid() const { return m_training; }
    BiodataGridPane* workGrid() const { return m_work; }

    // The grid procedures: read the bound person's rows again (pending changes dropped).
    void LoadTrainingGrid();
    void LoadWorkExpGrid();

public slots:
    void cmdListRef_Click();
    void cmdSearch_Click();
    void cmbCntrctId_Click();
    void cmdList_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();

protected:
    BiodataWindow(const BiodataConfig& config, QWidget* parent);

    // Builds the window; the subclass's constructor calls it once its members exist.
    void setUp();

    // ---- the hooks of the first tab
    // Builds the first tab's controls into `tab`.
    virtual void buildPersonalTab(QWidget* tab) = 0;
    // Fills the first tab from the person's stored row; without one, every control of the record
    // goes back to its opening state (dates today, combos and towns empty). False after reporting
    // an error.
    virtual bool loadRecord(const BiodataKey& key, bool* found) = 0;
    virtual void resetRecord() = 0;
    // The person's own values shown beside the record (shares, technical director), and the
    // nationality recorded with the person (when `withNationality`).
    virtual void showPerson(const PersonRow& person, bool withNationality) = 0;
    // Opens or closes the record's controls.
    virtual void enableRecord(bool editing) = 0;
    // The window's checks before a save: false after telling the user (first tab, focus).
    virtual bool validateRecord() = 0;
    // Writes the record and the grid changes in one transaction.
    virtual bool saveRecord(const BiodataKey& key, const BiodataStore::GridChanges& training,
                            const BiodataStore::GridChanges& work, DbError* error) = 0;
    // The control that takes the focus at Edit.
    virtual QWidget* firstEditControl() const = 0;

    // Shows `text` (critical, the window's title), brings the first tab to the front and puts the
    // focus in `control`; returns false.
    bool refuse(const QString& text, QWidget* control);
    const std::optional<PersonRow>& person() const { return m_person; }
    BiodataStore& store() { return m_store; }

private:
    void buildHeader(QVBoxLayout* body);
    void buildTabs(QVBoxLayout* body);
    void buildCommandBar(FormFrame& frame);
    void setUpGuard();
    void applyMode();
    void modeChanged();

    // Binds `app`, lists its persons and shows the one of serial `sno` (none, or not among them:
    // the first); without persons nothing of a person stays shown.
    void showApplication(const BoundApplication& app, std::optional<qint64> sno);
    // Binds nothing: no person, no serials, the record and the grids emptied.
    void clearPerson();
    // Loads the bound person: the record, the grids, the name; `chosen` when the user chose the
    // person (the nationality recorded with the person then shows).
    void loadPerson(bool chosen);
    std::optional<BiodataKey> boundKey() const;
    // Whether the reference box names the bound application (trimmed, any case).
    bool boxNamesBound() const;
    // The reference box names the bound application again (nothing bound: unchanged).
    void showBound();
    bool validateAll();
    bool saveAll();
    // Cancel, and reading again after a refused save: the bound application found again where it is
    // now (showApplicationAgain) and its person shown as stored; under the reference another user gave
    // it meanwhile its persons are listed again, the same person chosen; where it is gone nothing of
    // it stays bound or shown.
    void cancelAll();

    BiodataConfig m_config;
    BiodataStore m_store;
    EditGuard* m_guard = nullptr;
    BiodataGridPane* m_training = nullptr;
    BiodataGridPane* m_work = nullptr;
    std::optional<BoundApplication> m_app;
    QList<PersonRow> m_persons;
    std::optional<PersonRow> m_person;
    bool m_filling = false; // the serial list is being filled by the window
};

} // namespace vek
