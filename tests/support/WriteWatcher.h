#pragma once

// Watches what a window's save or delete writes to a connection: every UPDATE, DELETE and upsert
// (INSERT ... ON CONFLICT ... DO UPDATE, INSERT OR REPLACE) that reaches a stored row must follow,
// in its transaction, the as-read check of that row or of a set holding it (checkStillAsRead,
// checkSetStillAsRead, a recordset's UpdateBatch); an UPDATE or upsert may change only columns
// that check compared, the user and the time of the save excepted; a DELETE's check must compare
// what the window showed of the row (the columns a read before the click listed of it), not only
// its key; and the check must compare what the window read before the click, not a read the same
// click made again, inside the save's transaction or outside it.
//
// The rows a write reaches are read on the watched connection, in the write's own transaction,
// just before it runs (its WHERE, or the conflict key of each row it inserts), so a write that
// reaches no stored row is no finding. The rows a check holds are asked of the database the same
// way, by the check's own FROM and WHERE listing each table's primary key (whatever the form of its
// conditions and joins), as the check runs and again for a row the click stored after it; so are
// the rows a read of the click found, whatever its WHERE, to tell whether the check compares it.
// A statement of a click that the watcher cannot read (a WITH that writes, an upsert fed by a
// query, an UPDATE ... FROM, anything but a read, a write and the transaction's own statements) is
// a finding: the rows it may write are not known; so is a check whose rows it cannot ask (a union,
// a grouping or a limit in its query): the rows it holds are not known, and it holds none. A table
// without a primary key tells its rows apart by all their columns.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <memory>

namespace vek::test {

class WriteWatcher
{
public:
    struct Finding
    {
        QString window;
        QString path;
        QString table;     // lower case
        QString statement; // as sent, blanks folded, cut short past 220 characters
        QString why;
        QString sql; // as sent, blanks folded, whole

        // "window, path: statement: why".
        QString text() const;
    };

    // What one statement of a click did to the rows of its table: the stored rows an UPDATE or an
    // upsert changed and those a DELETE removed, every column (lower case) as it stood just before
    // the statement; and the rows an INSERT or an upsert added, the columns it names (lower case)
    // with the values it binds. A statement the watcher cannot read is a finding, and no record.
    struct Written
    {
        QString table;     // lower case
        QString statement; // as sent, blanks folded, cut short past 220 characters
        QList<QVariantHash> updated;
        QList<QVariantHash> deleted;
        QList<QVariantHash> added;
    };
    // Whether two values of a row are one: texts trimmed and without regard to case, numbers by
    // value, dates by day, null only to null.
    static bool sameValue(const QVariant& a, const QVariant& b);

    // Watches `connection` (its statement watcher and this thread's check watcher) until destroyed.
    explicit WriteWatcher(Connection& connection);
    ~WriteWatcher();
    WriteWatcher(const WriteWatcher&) = delete;
    WriteWatcher& operator=(const WriteWatcher&) = delete;

    // Names what the statements from now on belong to: a click of the window (its Save, its
    // Delete, a pick of a row menu). Reads made before it are what the window shows; reads after it
    // and outside a transaction are reads of the click.
    void begin(const QString& window, const QString& path);
    // Statements from now on belong to no click (a set-up, another clerk's work).
    void end();

    const QList<Finding>& findings() const;
    // The writes that reached stored rows since begin(), checked or not, as "TABLE: statement".
    const QStringList& storedWrites() const;
    // The UPDATE and DELETE statements since begin() that reached no stored row, as "TABLE: statement".
    const QStringList& unreachedWrites() const;
    // Every statement since begin() that writes or may write, rows it adds included, as "TABLE:
    // statement".
    const QStringList& writes() const;
    // What each statement since begin() did to rows, in order; a write its transaction undid since
    // included.
    const QList<Written>& written() const;

    // What a statement of a click writes, as the server checks its rights: the table, the
    // operation ("INSERT", "UPDATE", "DELETE"; an upsert is an INSERT and an UPDATE; "LOCK" for a
    // read that locks the table's rows, which needs the right to update one of its columns) and
    // the columns it names (those an INSERT lists, "*" for none listed; those an UPDATE sets). A
    // statement the watcher cannot read has an empty operation.
    struct RightUse
    {
        QString table; // lower case
        QString operation;
        QStringList columns; // lower case
        QString statement;   // as sent, blanks folded, cut short past 220 characters
    };
    // What every click since the watcher was made wrote, in order.
    const QList<RightUse>& rightsUsed() const;
    // What the statement `sql` writes (nothing for one that neither writes nor locks).
    static QList<RightUse> rightsUsedBy(const QString& sql, const QVariantList& values);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vek::test
