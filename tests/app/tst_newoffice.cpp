// What a new office sets up outside the windows, as the README tells it: every table the README
// lists exists with the columns it names, and its examples fill a fresh database as written.

#include "ReadmeSetup.h"
#include "TestSupport.h"

#include "platform/db/Dialect.h"
#include "shell/VEKDatEnv.h"

#include <QtTest>

namespace vek::test {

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
// among them, each with columns the schema has. The rules no window and no tool but vekgen writes
// (the evaluation's points distribution, for class 7 too) come with an example of their own.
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
    for (const char* needed :
         {"Employee", "tblFeeMaster", "regContractors", "regCritDist", "regCritDistCls7"}) {
        const auto documented =
            std::find_if(rows.cbegin(), rows.cend(), [needed](const NewOfficeReadmeRow& row) {
                return row.tables.constFirst() == QLatin1String(needed) && !row.columns.isEmpty() &&
                       row.example.startsWith(QStringLiteral("INSERT INTO %1 ").arg(QLatin1String(needed)));
            });
        QVERIFY2(documented != rows.cend(), needed);
    }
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
