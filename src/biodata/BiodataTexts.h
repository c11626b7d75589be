/*
 * Holds the fixed wording of the biodata windows as read-only strings and has no logic of its own.
 * Each constant is an inline variable, so every source file including the header shares one
 * object, and QStringLiteral builds the character data at compile time. None of the texts passes
 * through tr(), so an installed translator does not change them.
 */
#pragma once

#include <QString>

// The texts of the two biodata windows and their grids, in one place.
namespace vek::xtext::biodata {

inline const QString kTitle = QStringLiteral("VEK Registration System");

// Captions and headings.
inline const QString kDirectorCaption =
    QStringLiteral("Personal Biodata Entry Form(Director/ShareHolder/Partner)");
// Differs from the caption above: "Form" is dropped and a blank stands before the bracket, so the
// two cannot share one constant.
inline const QString kDirectorHeading =
    QStringLiteral("Personal Biodata Entry (Director/ShareHolder/Partner)");
inline const QString kStaffCaption = QStringLiteral("Personal Biodata Entry (Staff)");
inline const QString kStaffHeading = QStringLiteral("Personal Biodata Entry (Staff)");
// In a Qt tab label a single "&" marks the shortcut letter, here P; the three tabs use P, T and W,
// which must stay distinct.
inline const QString kTabPersonal = QStringLiteral("&Personal Biodata");
// The doubled "&&" displays as one ampersand; a single one there would be taken as a second
// shortcut mark.
inline const QString kTabTraining = QStringLiteral("&Training && Association Memberships");
inline const QString kTabWork = QStringLiteral("&Work Experience");

// Pick lists.
inline const QString kReferenceListCaption = QStringLiteral("Select the Contractor");
inline const QString kReferenceColumn = QStringLiteral("Ref.No.");
inline const QString kNameColumn = QStringLiteral("Name");
inline const QString kDirectorListCaption = QStringLiteral("Select the ShareHolder/Director");
inline const QString kStaffListCaption = QStringLiteral("Select the Staff");

// Messages of the windows.
inline const QString kNoData = QStringLiteral("No Data found");
// BiodataStore::findApplication also returns empty when the query fails, so this wording fits only
// after its error has been ruled out.
inline const QString kRefNotFound = QStringLiteral("Reference Number not found");
inline const QString kRefEmpty = QStringLiteral("Reference Number cannot be empty");
inline const QString kDirectorNameEmpty = QStringLiteral("ShareHolder/Partner/Director Name cannot be empty");
inline const QString kStaffNameEmpty = QStringLiteral("Staff Name cannot be empty");
inline const QString kNoRecords = QStringLiteral("There are no records to delete");
inline const QString kConfirmDelete = QStringLiteral("Do you want to delete this record?");
inline const QString kDeleted = QStringLiteral("Record deleted successfuly");
inline const QString kRelatedRecords = QStringLiteral("Related Records Exists.Cannot Delete");
inline const QString kSaved = QStringLiteral("Transaction completed successfuly");
inline const QString kCloseRefused = QStringLiteral("Click Save/Cancel before proceeding");
// Same letters that orNA puts in place of an empty text, so this is a data value as well as
// wording.
inline const QString kNA = QStringLiteral("NA");

// The seven checks of the director's first tab, in their order.
inline const QString kHouseNoEmpty = QStringLiteral("Residential Address House Number cannot be empty");
inline const QString kStreetEmpty = QStringLiteral("Residential Address street cannot be empty");
// The country and city are optional ids in DirectorBiodata, so what is missing here is a list
// choice, not typed text.
inline const QString kRACountry = QStringLiteral("Select a proper Residential Address Country from the list");
inline const QString kRACity = QStringLiteral("Select a proper Residential Address City from the list");
inline const QString kPoBoxEmpty = QStringLiteral("Postal Address PostOffice Box cannot be empty");
inline const QString kPACountry = QStringLiteral("Select a proper Postal Address Country from the list");
inline const QString kPATown = QStringLiteral("Select a proper Postal Address City from the list");

// The grids.
inline const QString kDateFrom = QStringLiteral("Date From");
inline const QString kDateTo = QStringLiteral("Date To");
inline const QString kInstitution = QStringLiteral("School/College/University/Association");
inline const QString kCertificate = QStringLiteral("Certificate Awarded");
// Column numbers restart for the work grid: employer is column 2, position 3 and duties 4,
// matching text indexes 0, 1 and 2 after the two dates.
inline const QString kEmployer = QStringLiteral("Employer/Organisation");
inline const QString kPosition = QStringLiteral("Position");
inline const QString kDuties = QStringLiteral("Duties & Actual Assignment Executed");
inline const QString kTrainingTip = QStringLiteral("Training & Association Memberships Details");
inline const QString kWorkTip = QStringLiteral("Work Experience Details");
// checkGridDates is declared to refuse equal dates too: 01/02/2020 to 01/02/2020 fails, while a
// row with either date empty skips the comparison.
inline const QString kDatesOrder = QStringLiteral("DateTo cannot be less than DateFrom");
inline const QString kInstitutionBlank =
    QStringLiteral("School/College/University/Association  cannot be blank");
inline const QString kCertificateBlank = QStringLiteral("Certificate Awarded cannot be blank");
inline const QString kEmployerBlank = QStringLiteral("Employer / Organisation  cannot be blank");
inline const QString kPositionBlank = QStringLiteral("Position cannot be blank");
inline const QString kDutiesBlank = QStringLiteral("Duties and actual assignment executed cannot be blank");
// Ends in a blank so that a field name can be appended directly, giving "The following field(s)
// cannot be blank: Certificate Awarded ".
inline const QString kFieldsBlank = QStringLiteral("The following field(s) cannot be blank: ");
inline const QString kCertificateField = QStringLiteral("Certificate Awarded ");
inline const QString kDutiesField = QStringLiteral("Duties & Actual Assignments Executted ");
// Day comes first: 03/04/2020 means 3 April.
inline const QString kDateOnly = QStringLiteral("Enter the date as DD/MM/YYYY or choose it with the button");
inline const QString kClickEdit = QStringLiteral("Click Edit before proceeding");
inline const QString kAddRefused = QStringLiteral("Please click Edit before proceeding");
inline const QString kGridMenu = QStringLiteral("Grid");
inline const QString kMenuAdd = QStringLiteral("Add");
inline const QString kMenuDelete = QStringLiteral("Delete");

} // namespace vek::xtext::biodata
