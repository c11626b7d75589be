/*
 * Holds the wording of the inspection window in one place: message box texts, the checks'
 * refusals, the tab captions and the few refusals built from values. The window's checks choose a
 * text and show it under the common title. Most entries are plain constants, but two are more than
 * wording: one is compared by the checks to recognise a kind of refusal, and the tab captions are
 * taken by position.
 */
#pragma once

#include "platform/ui/EditableDetailGrid.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vek {

// Texts of the inspection window, its grids and its store.
namespace inspectiontext {
inline const QString kCaption = QStringLiteral("Applicant Evaluation Inspection Details");
// The same title as the detail grids use, so a refusal from a grid cell and one from the window's
// own checks look alike.
inline const QString kTitle = detailgridtext::kCheckTitle;
inline const QString kNoData = QStringLiteral("No Data found");
inline const QString kListCaption = QStringLiteral("Select the Contractor");
inline const QString kNotFound =
    QStringLiteral("Reference Number not found.\r\nFor Details Check the Status of Applicantion");
inline const QString kTechDirNotMet =
    QStringLiteral("The Technical Director have not fulfilled the Qualification Meet\r\nCannot Proceed");
// The refusal that names the director found not qualified; a missing name part is empty.
inline QString techDirNamed(const QString& first, const QString& middle, const QString& last)
{
    // The parts are joined with single blanks whether or not they are empty: first "A", middle
    // empty and last "B" give "A  B" with two blanks.
    return QStringLiteral("The Technical Director \r\n") + first + QLatin1Char(' ') + middle +
           QLatin1Char(' ') + last +
           QStringLiteral("\r\n have not fulfilled the Qualification Meet\r\nCannot Proceed");
}
// Follows either refusal for the technical director: what is missing and where it is set.
inline const QString kTechDirGuidance = QStringLiteral(
    "To proceed, the applicant needs a technical director (TechDir(Y/N) = Y among the directors in "
    "New Reg. / Upgrade Data Entry) whose \"Meet Qualifications(Y/N)\" box is ticked in "
    "Personal Biodata(Dir/Part), both on the Transaction menu.");
inline QString withTechDirGuidance(const QString& refusal)
{
    // The double line break leaves one empty line between the refusal and the guidance.
    return refusal + QStringLiteral("\r\n\r\n") + kTechDirGuidance;
}
inline const QString kDiscard =
    QStringLiteral("The changes have not been saved. Do you want to discard them?");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kNoRecordsToDelete = detailgridtext::kNoRecordsToDelete;
inline const QString kConfirmDelete = detailgridtext::kConfirmDelete;
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
// Shown when the delete fails on a foreign key; other errors of the delete go to the general error
// box.
inline const QString kRelated = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kSaveBeforeLetter = QStringLiteral("Click Save before GENERATING THE LETTER");
inline const QString kProjectsOnlyUpgrading =
    QStringLiteral("Project Inspection Details only for Upgrading Application");
// Also a marker: the grid checks compare a refusal with this text to learn that an id is missing,
// and then move the cursor to the visible description. Another text with the same wording would be
// taken for a missing id.
inline const QString kFromList = QStringLiteral("Choose an entry from the list");
// Replaces the list refusal in the project grid when a row lacks an id.
inline const QString kProjectDetails = QStringLiteral("Please enter all details in Project Inspection");

// The header checks, in their order.
inline const QString kTeamMem1 = QStringLiteral("Inspection Team Member(i) cannot be blank");
inline const QString kTeamMem2 = QStringLiteral("Inspection Team Member(ii) cannot be blank");
inline const QString kApplTmName1 = QStringLiteral("Apllicant Team Member(i) cannot be blank");
inline const QString kApplTmPos1 = QStringLiteral("Apllicant Team Member(i)Position cannot be blank");
// Written into the boxes of the applicant's second person when they are blank, so those two are
// filled instead of refused.
inline const QString kNotApplicable = QStringLiteral("NA");
inline const QString kStreet = QStringLiteral("Office Location Street cannot be blank");
inline const QString kHouseNo = QStringLiteral("House No./Building/Floor  cannot be blank");
inline const QString kDescription = QStringLiteral("Description cannot be blank");
inline const QString kProofOfOwn = QStringLiteral("Proof of ownership cannot be blank");
inline const QString kTown = QStringLiteral("Choose an appropriate Town/City");
inline const QString kInspDate = QStringLiteral("Select an appropriate Inspection Date");
// A date before the application's latest status date (dd/MM/yyyy) that the evaluation follows.
inline QString inspectionBeforeStatus(const QDate& latest)
{
    // The date is put in for %1 as day, month and year.
    return QStringLiteral("The Inspection Date cannot be earlier than %1, the date of the application's "
                          "latest status")
        .arg(latest.toString(QStringLiteral("dd/MM/yyyy")));
}
// The workshop checks.
inline const QString kAddress1 = QStringLiteral("Address Line1 cannot be empty");
inline const QString kAddress2 = QStringLiteral("Address Line2 cannot be empty");
inline const QString kWorkshopProof = QStringLiteral("Proof of ownership cannot be empty");
inline const QString kOtherInfo = QStringLiteral("Other Information cannot be empty");

// The position is the tab's index, which the checks use to bring a tab to the front (0 header, 1
// workshop and office, 2 staff, 3 equipment and safety gear, 4 projects). A single & marks the
// shortcut letter, && shows one ampersand.
inline const QStringList kTabs = {
    QStringLiteral("&Main Detail"), QStringLiteral("&Office && WorkShop Details"),
    QStringLiteral("&Personnel Assessment"), QStringLiteral("E&quipment / Safety Gear Inspection"),
    QStringLiteral("&Project Inspection")};
} // namespace inspectiontext

} // namespace vek
