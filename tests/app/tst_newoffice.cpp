// What a new office sets up outside the windows, as the README tells it: every table the README
// lists exists with the columns it names, and its examples fill a fresh database as written.

#include "TestSupport.h"

#include "platform/db/Dialect.h"
#include "shell/VEKDatEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace vek::test {

namespace {

// One row of the README's table of what an office fills outside the windows.
struct NewOfficeReadmeRow
{
    QStringList tables;
    QStringList columns; // empty where the README points elsewhere ("see the criteria group window")
    QString example;     // the INSERT statement given, empty where a tool writes the rows
};

// The README beside the sources: this file's path is relative to the build folder, one above the
// program's, unless the compiler was given it whole.
QString newOfficeReadmePath()
{
    QString source = QString::fromUtf8(__FILE__);
    if (QDir::isRelativePath(source))
        source = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(source);
    return QDir::cleanPath(QFileInfo(source).absolutePath() + QStringLiteral("/../../README.md"));
}

// The backquoted names of a table cell, each up to its first blank ("`nFeeHdId` (1 ...)").
QStringList newOfficeQuoted(const QString& cell)
{
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (auto it = quoted.globalMatch(cell); it.hasNext();)
        names << it.next().captured(1).section(u' ', 0, 0);
    return names;
}

QList<NewOfficeReadmeRow> newOfficeReadmeRows(QString* problem)
{
    QFile file(newOfficeReadmePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problem = QStringLiteral("cannot read %1").arg(file.fileName());
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QLatin1String("### What a new office fills"));
    if (start < 0) {
        *problem = QStringLiteral("the README has no section on what a new office fills");
        return {};
    }
    const qsizetype end = text.indexOf(QLatin1String("\n## "), start);
    QList<NewOfficeReadmeRow> rows;
    for (const QString& line : text.mid(start, end < 0 ? -1 : end - start).split(u'\n')) {
        if (!line.startsWith(QLatin1String("| `")))
            continue;
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() < 4) {
            *problem = QStringLiteral("a row without four cells: %1").arg(line);
            return {};
        }
        NewOfficeReadmeRow row;
        row.tables = newOfficeQuoted(cells.at(0));
        if (cells.at(1).startsWith(u'`'))
            row.columns = newOfficeQuoted(cells.at(1));
        static const QRegularExpression insert(QStringLiteral("`(INSERT INTO [^`]+)`"));
        row.example = insert.match(cells.at(3)).captured(1);
        rows << row;
    }
    return rows;
}

} // namespace

class TestNewOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
    }

    void everyListedTableHasTheColumnsTheReadmeNames();
    void theReadmeExamplesFillAFreshDatabase();
};

// The tables a new office fills, the employee codes of its users, its letter fees and its register
// among them, each with columns the schema has.
void TestNewOffice::everyListedTableHasTheColumnsTheReadmeNames()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList tables;
    for (const NewOfficeReadmeRow& row : rows)
        tables << row.tables;
    for (const char* needed : {"Employee", "tblFeeMaster", "regContractors"})
        QVERIFY2(tables.contains(QLatin1String(needed)), needed);
    for (const NewOfficeReadmeRow& row : rows) {
        for (const QString& table : row.tables) {
            QVERIFY2(isPlainIdentifier(table), qPrintable(table));
            const QStringList columns =
                row.columns.isEmpty() ? QStringList{QStringLiteral("*")} : row.columns;
            for (const QString& column : columns)
                QVERIFY2(column == QLatin1String("*") || isPlainIdentifier(column), qPrintable(column));
            DbError e;
            const bool read = cnVEK().exec(
                QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns.join(u','), table), {}, &e);
            QVERIFY2(read, qPrintable(table + QStringLiteral(": ") + e.message()));
        }
    }
}

// Each example as the README prints it, one after another on a fresh database with the codes the
// README says to enter first.
void TestNewOffice::theReadmeExamplesFillAFreshDatabase()
{
    QString problem;
    const QList<NewOfficeReadmeRow> rows = newOfficeReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The first type and class, as the README says to enter them first in Masters.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class 1', 'Y')"));
    if (number(QStringLiteral("SELECT COUNT(*) FROM regContrTypes WHERE npTypeId = 1")) == 0)
        sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
                           "nMainTypeId) VALUES (1, 'Building', 0, 8, 'Y', 0)"));
    int examples = 0;
    for (const NewOfficeReadmeRow& row : rows) {
        if (row.example.isEmpty())
            continue;
        ++examples;
        DbError e;
        QVERIFY2(cnVEK().exec(row.example, {}, &e),
                 qPrintable(row.example + QStringLiteral(": ") + e.message()));
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(row.tables.constFirst())) > 0);
    }
    QVERIFY(examples >= 3);
    // The fees of one category, class and type: a registration and an annual fee.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT nFeeHdId) FROM tblFeeMaster WHERE nCategoryID = 1 "
                                   "AND nClassID = 1 AND nTypeID = 1")),
             2);
}

} // namespace vek::test

using vek::test::TestNewOffice;
VEK_TEST_MAIN(TestNewOffice)
#include "tst_newoffice.moc"
