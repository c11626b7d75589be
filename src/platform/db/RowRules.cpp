#include "RowRules.h"

namespace vek::roles {

namespace {

struct Named
{
    const char* table;
    const char* why;
};

struct Columns
{
    const char* table;
    const char* columns; // blank between
    const char* why;
};

struct Stamp
{
    const char* table;
    const char* column;
    const char* why;
};

// Migration 0370: each table the users write only at their own location.
const Named kLocationTables[] = {
    {"regprocessing", "the applications: each is received at a location and worked there"},
    {"regappstatuses", "an application's status history, at its location (the stale sweep writes another's)"},
    {"regtfuregbank", "an application's details (Applicant Details), at its location"},
    {"regfudtls", "an application's details (Applicant Details), at its location"},
    {"regtfuregshareholders", "an application's details (Applicant Details), at its location"},
    {"regfubuslocdtls", "an application's details (Applicant Details), at its location"},
    {"regfufinstatus", "an application's details (Applicant Details), at its location"},
    {"regfufassets", "an application's details (Applicant Details), at its location"},
    {"regfuoffnservice", "an application's details (Applicant Details), at its location"},
    {"regfustaff", "an application's details (Applicant Details), at its location"},
    {"regfuequip", "an application's details (Applicant Details), at its location"},
    {"regfureferees", "an application's details (Applicant Details), at its location"},
    {"regfusemdtls", "an application's details (Applicant Details), at its location"},
    {"regfufirmexp", "an application's details (Applicant Details), at its location"},
    {"regfubankdtls", "an application's details (Applicant Details), at its location"},
    {"regtempregctrprj", "a temporary registration's file, at its location"},
    {"regtempregothprjcont", "a temporary registration's file, at its location"},
    {"regtempregstaffreq", "a temporary registration's file, at its location"},
    {"regtempregeqpdet", "a temporary registration's file, at its location"},
    {"regtempregprofile", "a temporary registration's file, at its location"},
    {"regtempregfirmexp", "a temporary registration's file, at its location"},
    {"regpbdtls", "the biodata of an application's persons, at its location"},
    {"regpbtrgdtls", "the biodata of an application's persons, at its location"},
    {"regpbworkexp", "the biodata of an application's persons, at its location"},
    {"regstaffpbdtls", "the biodata of an application's persons, at its location"},
    {"regstafftrgdet", "the biodata of an application's persons, at its location"},
    {"regstaffwrkexp", "the biodata of an application's persons, at its location"},
    {"regappinspection", "an application's inspection, at its location"},
    {"regfuprojinsp", "an application's inspection, at its location"},
    {"regaeiwrkloc", "an application's inspection, at its location"},
    {"regappchklstdtls", "an application's checklist, at its location"},
    {"regappchklstdtlsafterinsp", "an application's after-inspection checklist, at its location"},
    {"regfilemvmtdtls", "the movements of a location's files"},
    {"regmbmeet", "the board's meetings of a location"},
    {"regmbmeetdtls", "the board's decisions of a location's meetings"},
    {"regcontractors", "the register of a location (Change of Basic Info renames another's)"},
    {"regctrstatuses", "the status events of a location's register"},
    {"tblcontrolid", "a location's reference-number definitions and counters"},
    {"regclasslimit", "the class limits, a rule table kept per location"},
    {"regdirmintechqlf", "the directors' minimum qualification, a rule table kept per location"},
};

// Migration 0370: what Change of Basic Info writes at another location, table by table, in the
// order its rename writes them.
const Columns kRenamed[] = {
    {"regprocessing",
     "vctrrefno vappname ncategoryid nclassapplied nclassapproved dapproveddate vfkuserid dlast_update_date",
     "the application renamed: its reference, name, category and classes (the approved class of a registered "
     "contractor), stamped"},
    {"regtfuregbank", "vfkrefno", "a row of the application takes its new reference"},
    {"regfudtls", "vprefno ncategoryid vfkuserid dlast_update_date",
     "the firm profile follows the reference and takes the application's category, stamped"},
    {"regtfuregshareholders", "vfkrefno", "a row of the application takes its new reference"},
    {"regfubuslocdtls", "vrefno", "a row of the application takes its new reference"},
    {"regfufassets", "vfkrefno", "a row of the application takes its new reference"},
    {"regfustaff", "vfkrefno", "a row of the application takes its new reference"},
    {"regfuequip", "vfkrefno", "a row of the application takes its new reference"},
    {"regfufinstatus", "vfkrefno", "a row of the application takes its new reference"},
    {"regfufirmexp", "vprefno", "a row of the application takes its new reference"},
    {"regfuprojinsp", "vfkrefno", "a row of the application takes its new reference"},
    {"regfuoffnservice", "vfkrefno", "a row of the application takes its new reference"},
    {"regfureferees", "vfkrefno", "a row of the application takes its new reference"},
    {"regfusemdtls", "vfkrefno", "a row of the application takes its new reference"},
    {"regstaffpbdtls", "vfkrefno", "a row of the application takes its new reference"},
    {"regstafftrgdet", "vfkrefno", "a row of the application takes its new reference"},
    {"regstaffwrkexp", "vfkrefno", "a row of the application takes its new reference"},
    {"regpbdtls", "vfkrefno", "a row of the application takes its new reference"},
    {"regpbtrgdtls", "vfkrefno", "a row of the application takes its new reference"},
    {"regpbworkexp", "vfkrefno", "a row of the application takes its new reference"},
    {"regappinspection", "vfkrefno", "a row of the application takes its new reference"},
    {"regappstatuses", "vdocrefno", "a row of the application takes its new reference"},
    {"regaeiwrkloc", "vfkrefno", "a row of the application takes its new reference"},
    {"regappchklstdtlsafterinsp", "vfkrefno", "a row of the application takes its new reference"},
    {"regfubankdtls", "vfkrefno", "a row of the application takes its new reference"},
    {"regcontractors", "vpregnoid nfkcategoryid nfkclassid vctrname dyearofreg",
     "the register follows: its number, category, class, name and year"},
    {"regctrstatuses", "vpregnoid", "the status events follow the register's number"},
};

// Migration 0372: each table a user writes whose rows carry the writer's id.
const Stamp kStamped[] = {
    {"regaeiwrkloc", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regafterinspcritgrpdtl", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regappchklstdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regappchklstdtlsafterinsp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regappinspection", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regappstatuses", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regappltypes", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regchecklist", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regchecklistdtl", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regclasslimit", "vfkuserid", "a rule row a clerk's window saves"},
    {"regcontrcat", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regcontrclass", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regcontrtypes", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regcritgrpdtl", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regcritgrpmstr", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regctrstatusmaster", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regctrstatuses", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regdirmintechqlf", "vfkuserid", "a rule row a clerk's window saves"},
    {"regdoctypes", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regfubankdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfubuslocdtls", "nfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfuequip", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfufassets", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfufinstatus", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfufirmexp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfuoffnservice", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfuprojinsp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfureferees", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfusemdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfustaff", "vkfuserid", "a row of the office's work that a clerk's window writes"},
    {"regfilemvmtdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfinexpreq", "vfkuserid", "a rule row a clerk's window saves"},
    {"regindexp", "vfkuserid", "a rule row a clerk's window saves"},
    {"regmbmeet", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regmbmeetdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regmstatus", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regmincritwghtdtls", "vfkuserid", "a rule row a clerk's window saves"},
    {"regmincritwghts", "vfkuserid", "a rule row a clerk's window saves"},
    {"regmincritwtexp", "vfkuserid", "a rule row a clerk's window saves"},
    {"regmincritwtqual", "vfkuserid", "a rule row a clerk's window saves"},
    {"regpbdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regpbtrgdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regpbworkexp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regprocessing", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regprofessional_qualif", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regstaffpbdtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regstafftrgdet", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regstaffwrkexp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regstatus", "vfkuserid", "a code or master row a clerk's window saves"},
    {"regtfuregshareholders", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtfuregbank", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregctrprj", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregeqpdet", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregfirmexp", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregothprjcont", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregstaffreq", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regtempregprofile", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"regfudtls", "vfkuserid", "a row of the office's work that a clerk's window writes"},
    {"region", "user_id", "a code or master row a clerk's window saves"},
    {"tblcontrolid", "vfkuserid", "a row of the office's work that a clerk's window writes"},
};

} // namespace

const QList<LocationTable>& tablesKeptByLocation()
{
    static const QList<LocationTable> list = [] {
        QList<LocationTable> out;
        for (const Named& n : kLocationTables)
            out.append({QString::fromLatin1(n.table), QString::fromLatin1(n.why)});
        return out;
    }();
    return list;
}

const QList<RenamedElsewhere>& renamedElsewhere()
{
    static const QList<RenamedElsewhere> list = [] {
        QList<RenamedElsewhere> out;
        for (const Columns& c : kRenamed)
            out.append({QString::fromLatin1(c.table),
                        QString::fromLatin1(c.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                        QString::fromLatin1(c.why)});
        return out;
    }();
    return list;
}

const QList<StampedTable>& stampedTables()
{
    static const QList<StampedTable> list = [] {
        QList<StampedTable> out;
        for (const Stamp& s : kStamped)
            out.append(
                {QString::fromLatin1(s.table), QString::fromLatin1(s.column), QString::fromLatin1(s.why)});
        return out;
    }();
    return list;
}

} // namespace vek::roles
