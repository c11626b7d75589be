/*
 * Answers which group of roles may run a database function, and why it needs to, from one table
 * fixed in the program. The table is written as plain literals, turned once into a list of Qt
 * strings, and that list serves both a caller that walks all the functions and one that asks about
 * a single name. Nothing here talks to a database: a change to the table changes only what these
 * calls answer. The lists are built on first use, need no set-up call and are not altered
 * afterwards.
 */
#include "OwnerFunctions.h"

namespace vek::roles {

namespace {

// One row of the table as it is written in the source. The pointers refer to string literals,
// which live as long as the program, so a row owns nothing and copying it is cheap. The rows below
// are filled by position, so the order of the members here must stay name, runner, reason.
struct FunctionEntry
{
    // The bare name, without schema, parentheses or arguments, because runnerOf() compares the
    // whole text. Overloads of one name would therefore share a single answer.
    const char* name;
    Runner runner;
    // Tells who calls the function and on what occasion, which is what justifies its runner; when
    // a caller changes, check the two together.
    const char* why;
};

// The rows in source order, grouped by who calls the functions. The order carries through to
// ownerFunctions(), and a name should stand once: were it entered twice, runnerOf() would answer
// with the first row while the list would still show both.
const QList<FunctionEntry>& functionEntries()
{
    // The runner follows the role acting at the moment of the call, not the user who began the
    // work. Filing a movement shows it: the trigger function vek_movement_filed is entered for
    // Owner, since PostgreSQL asks for the right to execute a trigger function when the trigger is
    // created and not when it fires. Its body runs as the clerk, so vek_lock_names, which it
    // calls, must be open to Users. That one calls vek_named_lock as the owner, so vek_named_lock
    // is again for Owner.
    static const QList<FunctionEntry> list{
        // The program, as whoever signs in.
        {"vek_schema_state", Runner::Everyone,
         "every program and the tool check that the schema fits them (up to date, of no later release) "
         "before anything else, whoever signs in"},
        {"vek_schema_versions", Runner::Everyone,
         "the programs of the first release ask it before anything else, whoever signs in, and are refused "
         "in words that name the release to install"},
        {"vek_signed_in_user", Runner::Everyone,
         "the sign-in reads the signed-in role's own row, also of a role without a right to the program "
         "(whose sign-in then ends at the right)"},

        // The program, as a clerk.
        {"vek_lock_name", Runner::Users,
         "the windows' saves take the program's named locks (a new key, a reference, a receipt, a record "
         "two clerks add) for their transaction"},
        {"vek_lock_names", Runner::Users,
         "vek_movement_filed, which runs as the clerk who files a movement, takes the locks of its files"},
        {"vek_session_work_tables", Runner::Users,
         "each session of the program makes the report work tables"},
        {"vek_work_table_analyse", Runner::Users,
         "a report or evaluation that filled a work table has its figures refreshed for the planner"},
        {"vek_writer", Runner::Users,
         "the row rules of the users name the writer's location and user id through it, in every statement "
         "of a clerk's window"},
        {"vek_rules_hold", Runner::Users,
         "the row rules and the checks of the users' writes ask through it whether they hold the statement"},
        {"vek_reference_trimmed", Runner::Users,
         "the trigger that stores an application's reference trimmed runs as the clerk who writes it"},
        {"vek_reference_key", Runner::Users,
         "Change of Basic Info's rename, and the server's check of it that runs as the clerk, compare "
         "references and registration numbers through it"},
        {"vek_key_refused_at", Runner::Users,
         "the trigger that stores a reference or a registration number as the rule gives it runs as the "
         "clerk who writes it"},
        {"vek_key_mixed_at", Runner::Users,
         "the trigger that stores a reference or a registration number as the rule gives it runs as the "
         "clerk who writes it"},
        {"vek_key_refusal", Runner::Users,
         "the trigger that stores a reference or a registration number refuses one in its words, as the "
         "clerk who writes it"},

        // Triggers' functions: fired by their own table's triggers, run by nobody.
        {"vek_file_movement_rights", Runner::Owner,
         "the trigger of regFileMvmtDtls: the file movement register's rights"},
        {"vek_applications_changed", Runner::Owner,
         "the triggers of regProcessing: the file rule judged on the whole statement"},
        {"vek_movement_filed", Runner::Owner,
         "the trigger of regFileMvmtDtls: a movement takes its file's lock"},
        {"vek_row_renamed_elsewhere", Runner::Owner,
         "the triggers of the rows kept by location: a row stays at its location, renamed only with its "
         "application"},
        {"vek_reference_carried", Runner::Owner,
         "the triggers of the rows that carry a reference: only an application's own reference"},
        {"vek_stamp_names_writer", Runner::Owner,
         "the triggers of the stamped tables: a stamp names the user who writes the row"},
        {"vek_status_removed", Runner::Owner,
         "the trigger of regAppStatuses: only the received status goes, with its application"},
        {"vek_status_went_with_application", Runner::Owner,
         "the trigger of regAppStatuses: the received status goes only with its application"},
        {"vek_applications_removed", Runner::Owner,
         "the trigger of regProcessing: an application is removed as the receipt window removes it"},
        {"vek_rows_of_a_stored_application", Runner::Owner,
         "the triggers of the status history and of the tables of an application's rows: a new row only "
         "for an application stored at its location"},
        {"vek_events_of_a_carried_number", Runner::Owner,
         "the trigger of regCtrStatuses: a new status event only under a number its contractor carries at "
         "its location, judged under the lock a rename of that number takes"},
        {"vek_applications_keyed", Runner::Owner,
         "the trigger of regProcessing: a new application is keyed as the receipt window keys it"},
        {"vek_rename_carried", Runner::Owner,
         "the triggers of regProcessing and regContractors: a rename's rows follow it by the server's hand"},
        {"vek_changed_elsewhere_noted", Runner::Owner,
         "the triggers of regProcessing and regContractors: what a transaction changed at another location"},
        {"vek_changed_as_its_application", Runner::Owner,
         "the triggers of regProcessing, regContractors and regfUDtls: another location's application, "
         "register entry and firm profile change only as the application's rename changes them"},
        {"vek_key_stored", Runner::Owner,
         "the triggers of regProcessing and regContractors: a reference and a registration number are "
         "stored as the rule gives them, or refused"},
        {"vek_reference_of_one_application", Runner::Owner,
         "the trigger of regProcessing: a rename takes no reference an application of another location "
         "carries"},
        {"vek_receipt_opens_one_application", Runner::Owner,
         "the trigger of regProcessing: a cashier's receipt opens one application, at its location"},
        {"vek_release_stated", Runner::Owner,
         "the triggers of every table of the schema: a session of an earlier release than the "
         "database's mark, or of none, writes nothing"},

        // The owner's own.
        {"vek_named_lock", Runner::Owner,
         "vek_lock_names takes each lock through it, as the owner, naming the holder of one it waited for "
         "in vain"},
        {"vek_migration_lock", Runner::Owner, "the migrations take it, as the owner"},

        // The role keeper's: the administrators' tool calls some; the rest are called by them only.
        {"vek_user_create", Runner::Administrators, "vekreg-admin add-user"},
        {"vek_user_row", Runner::Administrators, "vekreg-admin add-user for a login role without a row"},
        {"vek_user_row_remove", Runner::Administrators, "vekreg-admin remove-row"},
        {"vek_user_password", Runner::Administrators, "vekreg-admin set-password"},
        {"vek_user_disable", Runner::Administrators, "vekreg-admin disable-user"},
        {"vek_user_login", Runner::Administrators, "vekreg-admin enable-user"},
        {"vek_user_sessions_end", Runner::Administrators,
         "vekreg-admin disable-user, once the user may no longer log in"},
        {"vek_user_bounds_restore", Runner::Administrators,
         "vekreg-admin set-employee puts the user's bounds back"},
        {"vek_user_right", Runner::Administrators, "vekreg-admin grant and revoke, and add-user's rights"},
        {"vek_user_list", Runner::Administrators,
         "vekreg-admin list-users, and every command finding its user"},
        {"vek_administrators_lock", Runner::Administrators,
         "every command of vekreg-admin that changes the users takes it first"},
        {"vek_is_user", Runner::Owner, "the keeper's functions tell the program's users from other roles"},
        {"vek_user_role", Runner::Owner, "the keeper's functions refuse a role that is no user"},
        {"vek_user_id", Runner::Owner, "the keeper's functions write a user id as the tool does"},
        {"vek_user_key", Runner::Owner, "the keeper's functions compare user ids as the tool does"},
        {"vek_user_name_allowed", Runner::Owner,
         "the keeper's functions refuse the names of groups and the server's"},
        {"vek_user_connection_limit", Runner::Owner, "vek_user_limit sets a user's limit of sessions"},
        {"vek_user_limit", Runner::Owner, "the keeper's functions put the program's bounds on a user"},
        {"vek_user_own_bounds", Runner::Owner, "vek_user_list names a user's own bounds"},
        {"vek_user_sessions_stop", Runner::Owner,
         "vek_user_disable and vek_user_sessions_end end a user's sessions"},
        {"vek_active_administrators", Runner::Owner,
         "vek_keep_an_administrator counts the active administrators"},
        {"vek_keep_an_administrator", Runner::Owner, "the keeper's functions keep an active administrator"},
        {"vek_user_location", Runner::Owner, "the keeper's functions check a user's location"},
    };
    return list;
}

} // namespace

// The same table in the form other code uses, with QString texts. The reference stays good until
// the program ends and each call gives the same list, so a caller may keep it and need not copy
// it.
const QList<OwnerFunction>& ownerFunctions()
{
    // The lambda runs once, on the first call; C++ lets other threads that arrive meanwhile wait
    // until the list is complete. It calls functionEntries() itself, so the source table exists
    // before it is read, even when the first call comes from another static's initialisation.
    static const QList<OwnerFunction> functions = [] {
        QList<OwnerFunction> out;
        // The braces fill OwnerFunction by position, so its members must keep the order name,
        // runner, reason. fromLatin1() makes one character of each byte, which is right for the
        // plain ASCII of the table; a letter outside ASCII saved as UTF-8 would come out as two or
        // more wrong characters.
        for (const FunctionEntry& e : functionEntries())
            out.append({QString::fromLatin1(e.name), e.runner, QString::fromLatin1(e.why)});
        return out;
    }();
    return functions;
}

// Finds the runner by an exact, case-sensitive match of the name. "vek_writer" gives Users, while
// "VEK_WRITER" or "vek_writer()" matches no row and gives Owner, so a caller must pass the name
// spelled as in the table.
Runner runnerOf(const QString& name)
{
    // A walk from the top costs little for a table of this size and stops at the first match.
    for (const OwnerFunction& f : ownerFunctions())
        if (f.name == name)
            return f.runner;
    // A name without a row gets the narrowest answer, so a function added to the database but not
    // to the table is not reported as open to users or administrators. The result cannot tell such
    // a name from one entered for Owner; a caller that needs the difference has to look through
    // ownerFunctions().
    return Runner::Owner;
}

} // namespace vek::roles
