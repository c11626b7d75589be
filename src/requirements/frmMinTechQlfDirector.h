#pragma once

#include "DirectorQualifications.h"
#include "EffDateWindow.h"

class QComboBox;
class QLabel;

namespace vek {

class CellEditing;

// The texts of the directors' qualification window, in one place.
namespace dirqlftext {
inline const QString kCaption = QStringLiteral("Minimum Technical Qualification of Directors");
inline const QString kTypeColumn = QStringLiteral("Contractor Type");
inline const QString kQualificationColumn = QStringLiteral("Minimum Technical Qualification");
inline const QString kCannotBeBlank = QStringLiteral(" Qualification Description cannot be blank ");
} // namespace dirqlftext

// The minimum professional qualification of a director per contractor type and sub-type, as the
// sets of the signed-in location by effective date. Edit starts editing the set of the picked
// date (a new one when none is stored); Save writes it in one transaction, a cleared cell removing
// its type's row.
class frmMinTechQlfDirector : public EffDateWindow
{
    Q_OBJECT
public:
    explicit frmMinTechQlfDirector(QWidget* parent = nullptr);
    ~frmMinTechQlfDirector() override;

    QLabel* Label19 = nullptr;
    QComboBox* cmb1 = nullptr; // the qualifications (ids as item data); the first entry is none
    // msfGrid: one row per type, its id as row data; column 1 the qualification id as cell data

public slots:
    void cmdEdit_Click() override;
    void cmdSave_Click() override;
    void cmdCancel_Click() override;

private:
    void buildHeader();
    void buildGrid();
    // Each main type followed by its numbered sub-types; every qualification blank.
    void BuildTypeGrid();
    // The date change: the set stored at the picked date and location.
    void showSet();
    void dtpEffDate_Change();
    void startEditing();

    DirectorQualificationStore m_store;
    CellEditing* m_editing = nullptr;
    QDate m_shownDate;
};

} // namespace vek
