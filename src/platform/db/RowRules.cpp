/*
 * Holds the row rules as constant arrays of string literals and hands each array out as a Qt list
 * of its public type. The five accessors at the end work alike: the first call converts an array
 * row by row into a function-local static list, and later calls return a reference to that same
 * list. The arrays refer to the same tables and have to agree: a table in kRenamed or kCarried is
 * also in kLocationTables, while a table in kSharedMasters is not. Nothing here reaches the
 * database, so editing a row changes what the lists say and not what the server enforces.
 */
#include "RowRules.h"

namespace vek::roles {

namespace {

// Row shape of the two arrays that need only a table and a reason, kLocationTables and
// kSharedMasters. The pointers refer to literals, which live as long as the program, so a row owns
// nothing and no QString is made from it until an accessor is first called.
struct Named
{
    // Copied into the public list without folding, so it has to be written in lower case here to
    // match the names as the server holds them.
    const char* table;
    const char* why;
};

// Row shape of kRenamed, whose tables have differing numbers of columns; they are packed into one
// literal so that the array stays plain constant data.
struct Columns
{
    const char* table;
    // renamedElsewhere() splits this at blanks and drops empty parts: "ncategoryid vfkuserid
    // dlast_update_date" gives three names, and would still give three with a doubled blank. Any
    // other separator would stay inside a name.
    const char* columns; // blank between
    // Adjoining literals join with nothing between them, so a reason broken over two source lines
    // must carry its own blank at the break.
    const char* why;
};

// Row shape of kStamped. The column is kept with each table because the writer's id has no single
// column name: it is nfkuserid in regfubuslocdtls, vkfuserid in regfustaff, user_id in region and
// vfkuserid in the other rows.
struct Stamp
{
    const char* table;
    const char* column;
    const char* why;
};

// Migrations 0370 and 0391: each table the users write only at their own location.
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
    {"regchecklist",
     "a location's checklists, which list what its applications bring: each location keeps its own"},
    {"regchecklistdtl", "the marks of a location's checklists, of their checklist's location"},
    {"regfilemvmtdtls", "the movements of a location's files"},
    {"regmbmeet", "the board's meetings of a location"},
    {"regmbmeetdtls", "the board's decisions of a location's meetings"},
    {"regcontractors", "the register of a location (Change of Basic Info renames another's)"},
    {"regctrstatuses", "the status events of a location's register"},
    {"tblcontrolid", "a location's reference-number definitions and counters"},
    {"regclasslimit", "the class limits, a rule table kept per location"},
    {"regdirmintechqlf", "the directors' minimum qualification, a rule table kept per location"},
};

// Migrations 0370 and 0390: what Change of Basic Info's rename still writes at another location as
// the user, table by table, in the order its rename writes them; the server holds each to its
// application's rename when the transaction commits.
const Columns kRenamed[] = {
    {"regprocessing",
     "vctrrefno vappname ncategoryid nclassapplied nclassapproved dapproveddate vfkuserid dlast_update_date",
     "the application renamed: its reference, name, category and classes (the approved class and date of a "
     "registered contractor only with its register entry), stamped"},
    {"regfudtls", "ncategoryid vfkuserid dlast_update_date",
     "the firm profile takes the application's category, stamped: the application's category may stand "
     "as it was while the clerk changes the register's, so the server cannot carry it"},
    {"regcontractors", "vpregnoid nfkcategoryid nfkclassid vctrname dyearofreg",
     "the register entry: its number, which the clerk types and no application carries, and its category, "
     "class, name and year, each as its application's"},
};

// Row shape of kCarried, filled by position. The first eight members are all text, so the compiler
// cannot tell a misplaced one: a row with one text too few would shift its reason into serial and
// leave why null. The type of application comes last so that a row may leave it out.
struct Carried
{
    // The table whose rows follow, not the renamed one. It may stand in more than one row, as
    // regctrstatuses does, so it does not identify a rule by itself.
    const char* table;
    // The column of the following table that takes the new value. Its name varies: vfkrefno in
    // many rows, but vprefno in regfudtls and regfufirmexp, vrefno in regfubuslocdtls and
    // vdocrefno in regappstatuses.
    const char* column;
    // The table whose rename sets the rule off: regprocessing in every row but one, where the
    // entry in regcontractors is followed instead.
    const char* source;
    const char* sourceColumn;
    const char* loc;
    const char* ctr;
    // Narrows the tie to one application. regappstatuses names npregprocid here, so statuses that
    // belong to another serial keep their reference even when the reference, location and
    // contractor are the same.
    const char* serial;
    const char* why;
    // 0 lets the renamed row be of any type. Only the last row of kCarried sets it, to 13, which
    // limits that rule to renamed applications of type 13.
    qint64 applType = 0;
};

// Migration 0390: the rows the server carries along with a rename, as the rename writes them
// (ReferenceColumns::renamed, and the register's number into the status events).
const char* const kFollowsReference = "a row of the application takes its new reference";
// The first row reads so: when vctrrefno of a regprocessing row changes, the regtfuregbank rows
// tied to it by cploccode and npctrid take the new value in vfkrefno. regfudtls is here for
// vprefno and in kRenamed for ncategoryid, so the server may carry one column of a table while the
// user still writes another. The two rows of regctrstatuses have the same table and column and
// differ in the source they follow.
const Carried kCarried[] = {
    {"regtfuregbank", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfudtls", "vprefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regtfuregshareholders", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfubuslocdtls", "vrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfufassets", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regfustaff", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regfuequip", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regfufinstatus", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfufirmexp", "vprefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regfuprojinsp", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfuoffnservice", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfureferees", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regfusemdtls", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regstaffpbdtls", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regstafftrgdet", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regstaffwrkexp", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regpbdtls", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regpbtrgdtls", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regpbworkexp", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regappinspection", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regappstatuses", "vdocrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "npregprocid",
     "the application's statuses take its new reference (its own serial's only)"},
    {"regaeiwrkloc", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "", kFollowsReference},
    {"regappchklstdtlsafterinsp", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "", "",
     "the after-inspection answers take the new reference: they name no contractor, so every answer of the "
     "reference at the location"},
    {"regfubankdtls", "vfkrefno", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     kFollowsReference},
    {"regctrstatuses", "vpregnoid", "regcontractors", "vpregnoid", "", "npctrid", "",
     "the contractor's status events follow his register's number"},
    {"regctrstatuses", "vpregnoid", "regprocessing", "vctrrefno", "cploccode", "npctrid", "",
     "a temporary registration's status events follow its reference (migration 0421): no window renames one, "
     "a user may with psql",
     13},
};

// Each table with a location column whose rows are not kept by location, and why.
const char* const kShared =
    "a master the whole office shares: every location's windows show and change it, and its location names "
    "where it was saved last";
// The first five tables have reasons of their own, and none of them is in kStamped, as no clerk's
// window saves them. The other eighteen take the common reason in kShared, and each of those also
// has a row in kStamped. A master added with kShared because clerks change it therefore belongs in
// both arrays.
const Named kSharedMasters[] = {
    {"accashierreceipts",
     "the cashier's receipts, each issued for a location: the administrators' tool records them; users "
     "read them"},
    {"aclocations", "the office's locations: the administrators' tool adds them; users read them"},
    {"security_users",
     "the users, each with his location: the role keeper's functions write them; users read them"},
    {"regemp", "the office's employees: read by users, written by none"},
    {"regcountrymaster", "the countries of the applicants: read by users, written by none"},
    {"regafterinspcritgrpdtl", kShared},
    {"regappltypes", kShared},
    {"regcontrcat", kShared},
    {"regcontrclass", kShared},
    {"regcontrtypes", kShared},
    {"regcritgrpdtl", kShared},
    {"regcritgrpmstr", kShared},
    {"regctrstatusmaster", kShared},
    {"regdoctypes", kShared},
    {"regfinexpreq", kShared},
    {"regindexp", kShared},
    {"regmincritwghtdtls", kShared},
    {"regmincritwghts", kShared},
    {"regmincritwtexp", kShared},
    {"regmincritwtqual", kShared},
    {"regmstatus", kShared},
    {"regprofessional_qualif", kShared},
    {"regstatus", kShared},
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

// Gives the tables in the order of kLocationTables. C++ runs the initialiser of a function-local
// static once and makes other threads wait for it, so the first call needs no lock. Callers share
// one list and must not keep the reference past the end of the program, when statics are
// destroyed.
const QList<LocationTable>& tablesKeptByLocation()
{
    static const QList<LocationTable> list = [] {
        QList<LocationTable> out;
        // The loop takes its length from the array, so a new row in kLocationTables needs no count
        // changed.
        for (const Named& n : kLocationTables)
            out.append({QString::fromLatin1(n.table), QString::fromLatin1(n.why)});
        return out;
    }();
    return list;
}

// Keeps the order of kRenamed, which matters because it is the order of the rename's own writes:
// regprocessing, then regfudtls, then regcontractors. All three are in tablesKeptByLocation() too,
// so an entry is an exception to that rule, for the named columns only. regcontractors names no
// vfkuserid among its columns, just as it has no row in stampedTables().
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

// Gives one entry for each rule, not for each table, so a search by table must go on after its
// first hit: regctrstatuses has two entries. A tie that a rule does not use comes through as an
// empty QString, which a reader has to test for before building a condition from the column name.
const QList<CarriedByTheServer>& carriedByTheServer()
{
    static const QList<CarriedByTheServer> list = [] {
        QList<CarriedByTheServer> out;
        // The braces fill CarriedByTheServer by position, and the last two members change places
        // on the way: applType is eighth and why ninth there, while Carried has them the other way
        // round. Reordering either struct means reordering this call.
        for (const Carried& c : kCarried)
            out.append({QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                        QString::fromLatin1(c.source), QString::fromLatin1(c.sourceColumn),
                        QString::fromLatin1(c.loc), QString::fromLatin1(c.ctr), QString::fromLatin1(c.serial),
                        c.applType, QString::fromLatin1(c.why)});
        return out;
    }();
    return list;
}

// The rows have the same shape as those of tablesKeptByLocation() but a type of their own, so one
// list cannot be passed where the other is meant. The two rules exclude each other: a table moved
// from one to the other must leave its old array, since the accessors copy rows without comparing
// them.
const QList<SharedMaster>& sharedMasters()
{
    static const QList<SharedMaster> list = [] {
        QList<SharedMaster> out;
        for (const Named& n : kSharedMasters)
            out.append({QString::fromLatin1(n.table), QString::fromLatin1(n.why)});
        return out;
    }();
    return list;
}

// Cuts across the other lists: it holds every table kept by location except regcontractors, the
// shared masters that clerks save, and region, which is in neither of those lists. Each table has
// one row here, so a lookup by table finds a single column.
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
