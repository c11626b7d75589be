#pragma once

#include "DetailSections.h"

namespace vek {

// Texts of the grids of a temporary registration's project and staff.
namespace tempsectiontext {
inline const QString kFinancierCell =
    QStringLiteral("Financier Name cannot be blank in 'Contracted Project(Financier)'");
inline const QString kConsultantCell =
    QStringLiteral("Consultant Name cannot be blank in 'Contracted Project(Consultant)'");
inline const QString kOtherRegNoCell =
    QStringLiteral("Registration Number cannot be blank in 'Contracted Project(Other Contractor)'");
inline const QString kFinancierRow = QStringLiteral("Financer Cannot be blank");
inline const QString kConsultantRow = QStringLiteral("Consultant Cannot be blank");
inline const QString kOtherNameRow = QStringLiteral("Other Contractor Name Cannot be blank");
inline const QString kOtherRegNoRow = QStringLiteral("Other Contractor Registration Number Cannot be blank");
inline const QString kContractorList = QStringLiteral("Select the Contractor");
inline const QString kRegNoTitle = QStringLiteral("Reg. No.");
inline const QString kNotAvailable = QStringLiteral("NA");
inline const QString kStaffName = QStringLiteral("Staff Name cannot be empty in 'Staff Requirement'");
inline const QString kStaffQualification =
    QStringLiteral("Please select the Qualification in 'Staff Requirement'");
inline const QString kStaffNationality =
    QStringLiteral("Please select the Nationality in 'Staff Requirement'");
inline const QString kStaffPosition =
    QStringLiteral("Status/Position in the project cannot be blank in 'Staff Requirement'");
inline const QString kStaffTotExp =
    QStringLiteral("Total Work Experience should be greater than zero in 'Staff Requirement'");
inline const QString kStaffYears =
    QStringLiteral("Number of Years with the company should be greater than zero in 'Staff Requirement'");
inline const QString kStaffPermanentBlank = QStringLiteral("Permanent cannot be empty");
inline const QString kStaffYesNo = QStringLiteral("Enter only Y/N  in 'Staff Requirement'");
inline const QString kEquipment = QStringLiteral("Choose an appropriate Equipment  in 'Equipment Details'");
inline const QString kEquipMake = QStringLiteral("Make/Type cannot be blank  in 'Equipment Details'");
inline const QString kEquipModel = QStringLiteral("Equipment Model cannot be blank  in 'Equipment Details'");
inline const QString kEquipRegNo =
    QStringLiteral("Registration Number cannot be blank  in 'Equipment Details'");
inline const QString kEquipOwnedBlank = QStringLiteral("Equipment Owned(Y/N) cannot be empty");
inline const QString kEquipOwnedYesNo = QStringLiteral("Type only Y/N  in 'Equipment Details'");
inline const QString kExpProject = QStringLiteral("Project Name cannot be blank in 'Firm's Experience'");
inline const QString kExpLocation = QStringLiteral("Choose proper Location in 'Firm's Experience'");
inline const QString kExpMainCtr = QStringLiteral("Enter(Y/N) only in 'Firm's Experience'");
inline const QString kExpClientName = QStringLiteral("Client Name cannot be blank in 'Firm's Experience'");
inline const QString kExpClientAdd = QStringLiteral("Client Address cannot be blank in 'Firm's Experience'");
inline const QString kExpOrigSum =
    QStringLiteral("Original Contracted sum should be greater than zero in 'Firm's Experience'");
inline const QString kExpFinSum =
    QStringLiteral("Final Contacted sum should be greater than zero in 'Firm's Experience'");
inline const QString kExpStartBlank =
    QStringLiteral("Project Start Date cannot be blank in 'Firm's Experience'");
inline const QString kExpEndBlank = QStringLiteral("Project End Date cannot be blank in 'Firm's Experience'");
// The completion date not after the start: the cell's text and the row's.
inline const QString kExpEndCell =
    QStringLiteral("Project End Date should be greater than Project Start Date in 'Firm's Experience'");
inline const QString kExpEndRow =
    QStringLiteral("Project Start Date should be less than Project End Date in 'Firm's Experience'");
} // namespace tempsectiontext

// The kinds of party of a temporary registration's contracted project (nSourceTag).
enum class PartyKind
{
    Financier = 1,
    Consultant = 2,
    OtherContractor = 3,
};

// The parties of one kind of the project of a temporary registration (regTempregOthPrjcont by the
// application's key and the kind). A financier or consultant shows its name only and is stored with
// "NA" as registration number; an other contractor's registration number comes only from the pick
// list of active registered contractors, which writes its name with it. A stored row's kind and
// (financier, consultant) number are never rewritten. The row check names what is missing.
DetailGridSection* makeTempPartySection(Connection& connection, QWidget* parent, PartyKind kind,
                                        const SectionPolicy& policy);

// The staff required for a temporary registration (regTempregStaffreq by the application's key):
// qualification and nationality by the ids of their pick lists,
// experience and years above 0 (read as numbers), Permanent Y or N in either case and stored as
// typed, trimmed; a Null remark stored "NA". Rows are read with outer joins.
DetailGridSection* makeTempStaffSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);

// The equipment of a temporary registration (regTempregEqpdet by the application's key), rows of
// every criteria group together, items read by outer join. The item comes only from the pick
// list of the items of the group `group()` names (an id; Null: none offered) at the user's
// location, and is kept by the id picked. Owned Y or N in either case, stored as typed, trimmed;
// an empty manufacture date stored as none; a Null remark stored "NA".
DetailGridSection* makeTempEquipmentSection(Connection& connection, QWidget* parent,
                                            const SectionPolicy& policy, std::function<QVariant()> group);

// The firm's experience of a temporary registration (regTempregFirmexp by the contractor at the
// location): the country by the id its pick list gives (rows read by outer join), sums above 0
// read as numbers and captioned with the local currency's abbreviation, the completion after the
// start (compared only when both dates are given), Main Contractor Y or N in either case stored as
// typed. Days Extended is stored as the whole number its text reads (Null: 0); a Null consultant
// or remark is stored "NA", an emptied one empty.
DetailGridSection* makeTempFirmExpSection(Connection& connection, QWidget* parent,
                                          const SectionPolicy& policy);

} // namespace vek
