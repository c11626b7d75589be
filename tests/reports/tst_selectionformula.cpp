/*
 * Runs selection formulas in the {table.column} notation against a real database table and checks
 * which rows come back, or which message a bad formula gives. A formula goes from text through
 * SelectionFormula::parse, then through toSql with a field catalog into a WHERE clause and a list
 * of values, and then into a query run on cnVEK(). The table is rebuilt with five known rows
 * before each test function and each of its data rows, so expected ids can be written as literals
 * and one case cannot disturb the next. Further tests check that values travel as parameters and
 * that long OR chains work.
 */
#include "TestSupport.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/report/SelectionFormula.h"
#include "shell/VEKDatEnv.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::report;

// Five rows that put every kind of comparison on its edge: a time of day on the last day of a
// range, Null in every column, a quote in a name, letter case in texts and 'y'/'Y' flags.
static const char* kSelectionformulaFixture =
    "CREATE TABLE rptItems (npItemId BIGINT PRIMARY KEY, vName {{CITEXT}}, vGroup {{CITEXT}}, nType INTEGER,"
    " nAmount NUMERIC(18,2), dWhen TIMESTAMP, dDay DATE, bActive SMALLINT, cFlag {{CITEXT}})";

// Pairs the name used inside braces with a bare column name and a type. The type decides what a
// field may be compared with: bActive is a SMALLINT but is declared Bool, and cFlag is text but is
// declared YesNo, so both accept true and false. A new column must be added here, in the CREATE
// TABLE text and in the rows of init().
static FieldCatalog fixtureFields()
{
    FieldCatalog c;
    c.add({QStringLiteral("rptItems.npItemId"), QStringLiteral("npItemId"), FieldType::Int});
    c.add({QStringLiteral("rptItems.vName"), QStringLiteral("vName"), FieldType::Text});
    c.add({QStringLiteral("rptItems.vGroup"), QStringLiteral("vGroup"), FieldType::Text});
    c.add({QStringLiteral("rptItems.nType"), QStringLiteral("nType"), FieldType::Int});
    c.add({QStringLiteral("rptItems.nAmount"), QStringLiteral("nAmount"), FieldType::Number});
    c.add({QStringLiteral("rptItems.dWhen"), QStringLiteral("dWhen"), FieldType::DateTime});
    c.add({QStringLiteral("rptItems.dDay"), QStringLiteral("dDay"), FieldType::Date});
    c.add({QStringLiteral("rptItems.bActive"), QStringLiteral("bActive"), FieldType::Bool});
    c.add({QStringLiteral("rptItems.cFlag"), QStringLiteral("cFlag"), FieldType::YesNo});
    return c;
}

// QtTest runs the private slots and pairs each one with the slot of the same name ending in _data.
// select() sits outside the slots section, so it is not run as a test. Because a Q_OBJECT class is
// declared in a .cpp, the .moc include at the end is required.
class TestSelectionFormula : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here form QtTest's global data table, so each test function runs once for every
    // one of them, multiplied by its own data rows.
    void initTestCase_data() { test::addEngines(); }
    void init();

    void selectsRows_data();
    void selectsRows();
    void refusesMalformedFormulas_data();
    void refusesMalformedFormulas();
    void valuesAreBoundNeverPasted();
    void longOrLists_data();
    void longOrLists();

private:
    QList<qlonglong> select(const QString& formula, QString* error);
};

// QtTest calls this before every test function and every data row. A failed QVERIFY2 here keeps
// that test from running on a half-filled table.
void TestSelectionFormula::init()
{
    test::useFreshDatabase();
    // The fixture text still holds its {{CITEXT}} marks when it is handed over, so it is not SQL
    // that could be passed straight to exec().
    test::createTable(QString::fromLatin1(kSelectionformulaFixture));
    struct Row
    {
        QVariant id, name, group, type, amount, when, day, active, flag;
    };
    const QVariant null;
    // Rows are filled by position. Row 2 has 1 July in dWhen but 30 June in dDay, so a mix-up of
    // the two columns changes the result. Row 3 lies at midnight, the first instant after 1 July,
    // and row 4 one second before 2003 begins.
    const QList<Row> rows = {
        {1, "Alpha", "A", 11, 10, sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(0, 0))),
         sqlDate(QDate(2003, 7, 1)), 1, "Y"},
        {2, "beta", "A", 12, 20.5, sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(15, 30))),
         sqlDate(QDate(2003, 6, 30)), 0, "N"},
        {3, "Gamma", "B", 15, 30, sqlDateTime(QDateTime(QDate(2003, 7, 2), QTime(0, 0))),
         sqlDate(QDate(2003, 7, 2)), 1, "Y"},
        {4, "O'Brien", "B", 11, -5, sqlDateTime(QDateTime(QDate(2002, 12, 31), QTime(23, 59, 59))),
         sqlDate(QDate(2002, 12, 31)), 1, "y"},
        {5, null, "C", 12, null, null, null, null, null},
    };
    for (const Row& r : rows) {
        DbError e;
        // The INSERT names no columns, so the values must follow the column order of the CREATE
        // TABLE text.
        QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO rptItems VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {r.id, r.name, r.group, r.type, r.amount, r.when, r.day, r.active, r.flag}, &e),
                 qPrintable(e.message()));
    }
}

// Returns the matching ids in ascending order. An empty list means either no match or a failure,
// so callers must also look at the error text. The pointer must not be null, and the string should
// be empty on entry, since nothing here clears it.
QList<qlonglong> TestSelectionFormula::select(const QString& formula, QString* error)
{
    SelectionFormula f;
    if (!SelectionFormula::parse(formula, &f, error))
        return {};
    QString where;
    QVariantList values;
    if (!f.toSql(fixtureFields(), &where, &values, error))
        return {};
    QString sql = QStringLiteral("SELECT npItemId FROM rptItems");
    // A blank formula gives an empty condition, and the WHERE keyword has to go with it, otherwise
    // the statement would be invalid.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The expected lists are compared element by element, so the row order must be fixed.
    sql += QStringLiteral(" ORDER BY npItemId");
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, sql, values, &e)) {
        *error = e.message();
        return {};
    }
    QList<qlonglong> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void TestSelectionFormula::selectsRows_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QList<qlonglong>>("ids");
    using L = QList<qlonglong>;
    QTest::newRow("empty selects all") << "" << L{1, 2, 3, 4, 5};
    QTest::newRow("blanks select all") << "   " << L{1, 2, 3, 4, 5};
    QTest::newRow("integer equality") << "{rptItems.npItemId}=3" << L{3};
    QTest::newRow("names without regard to case") << " {RPTITEMS.NPITEMID} = 3 " << L{3};
    // A plain comparison with midnight of 1 July would lose row 2 at 15:30. Row 3, at midnight of
    // 2 July, must stay out.
    QTest::newRow("upper date bound includes the day's times")
        << "{rptItems.dWhen}<=date(2003,7,1)" << L{1, 2, 4};
    QTest::newRow("date equality on date and time, spaced form")
        << "{rptItems.dWhen}=Date (2003, 07, 01)" << L{1, 2};
    QTest::newRow("closed date range")
        << "{rptItems.dWhen}>=date(2003,7,1) and {rptItems.dWhen}<=date(2003,7,1)" << L{1, 2};
    QTest::newRow("after a day") << "{rptItems.dWhen}>date(2003,7,1)" << L{3};
    QTest::newRow("before a day") << "{rptItems.dWhen}<date(2003,7,1)" << L{4};
    // Row 5 has Null in dWhen, and a comparison with Null is not true in SQL, so it is missing
    // here as well as from the equality case.
    QTest::newRow("not on a day") << "{rptItems.dWhen}<>date(2003,7,1)" << L{3, 4};
    QTest::newRow("date column, two blanks") << "{rptItems.dDay} <=  date(2003,6,30)" << L{2, 4};
    QTest::newRow("year equality") << "year({rptItems.dWhen})=2003" << L{1, 2, 3};
    QTest::newRow("year upper bound") << "year({rptItems.dWhen})<=2002" << L{4};
    QTest::newRow("year lower bound, blanks") << "year( {rptItems.dWhen} ) > 2002" << L{1, 2, 3};
    QTest::newRow("bit flag True") << "{rptItems.bActive}=True" << L{1, 3, 4};
    QTest::newRow("bit flag false with blanks") << "{rptItems.bActive}= false " << L{2};
    QTest::newRow("Y/N flag true, any case") << "{rptItems.cFlag}=true" << L{1, 3, 4};
    QTest::newRow("text without regard to case") << "{rptItems.vName}='ALPHA'" << L{1};
    QTest::newRow("doubled quote in a text") << "{rptItems.vName}='O''Brien'" << L{4};
    QTest::newRow("double-quoted text") << "{rptItems.vName}=\"O'Brien\"" << L{4};
    // Lower-case 'a' must exclude rows 1 and 2, whose group is "A", so inequality ignores case
    // just as equality does.
    QTest::newRow("text inequality skips Null") << "{rptItems.vGroup}<>'a'" << L{3, 4, 5};
    QTest::newRow("decimal") << "{rptItems.nAmount} > 15.5" << L{2, 3};
    QTest::newRow("negative number") << "{rptItems.nAmount} < -1" << L{4};
    QTest::newRow("OR-list with trailing blank")
        << "{rptItems.npItemId}=1 or {rptItems.npItemId}=3 or {rptItems.npItemId}=5 " << L{1, 3, 5};
    // Read as (type 11 and active) or id 2, this gives 1, 4 and 2. Grouping the or first would
    // lose row 2, whose type is 12; the next case forces that grouping with parentheses.
    QTest::newRow("and binds tighter than or")
        << "{rptItems.nType}=11 and {rptItems.bActive}=true or {rptItems.npItemId}=2" << L{1, 2, 4};
    QTest::newRow("parentheses")
        << "{rptItems.nType}=11 and ({rptItems.bActive}=true or {rptItems.npItemId}=2)" << L{1, 4};
    QTest::newRow("not") << "not ({rptItems.nType}=11)" << L{2, 3, 5};
    // The deepest nesting still accepted; 101 levels are refused in the other table.
    QTest::newRow("parentheses nested to the limit")
        << QString(100, QLatin1Char('(')) + "{rptItems.npItemId}=3" + QString(100, QLatin1Char(')')) << L{3};
    // NOT covers just the first comparison: row 2 is inactive and of type 12. If it covered the
    // whole AND, rows 1 and 4 would match too.
    QTest::newRow("NOT and AND in capitals")
        << "NOT {rptItems.bActive}=true AND {rptItems.nType}<>11" << L{2};
    QTest::newRow("half-open range") << "{rptItems.npItemId}>=2 AND {rptItems.npItemId}<4" << L{2, 3};
    QTest::newRow("integer chain ending in flag and year")
        << "{rptItems.nType}=11 and {rptItems.bActive}=True and year({rptItems.dWhen})<=2003" << L{1, 4};
    QTest::newRow("text and integer") << "{rptItems.vGroup} = 'B' and {rptItems.nType} = 15" << L{3};
    QTest::newRow("flag compared with 1") << "{rptItems.bActive}=1" << L{1, 3, 4};
}

void TestSelectionFormula::selectsRows()
{
    QFETCH(QString, formula);
    QFETCH(QList<qlonglong>, ids);
    QString error;
    const QList<qlonglong> got = select(formula, &error);
    // Checked before the ids, so a failure shows its message and cannot pass as an empty result.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(got, ids);
}

// The second column holds a fragment that the error must contain, not the whole message, so
// wording around it can change without breaking the test.
void TestSelectionFormula::refusesMalformedFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "{rptItems.nope}=1"
                                   << "has no field {rptItems.nope}";
    QTest::newRow("unknown field inside year") << "year({other.dWhen})=2003"
                                               << "has no field {other.dWhen}";
    QTest::newRow("missing value") << "{rptItems.npItemId}="
                                   << "expected a value";
    QTest::newRow("missing operator") << "{rptItems.npItemId} 1"
                                      << "expected a comparison";
    QTest::newRow("dangling and") << "{rptItems.npItemId}=1 and"
                                  << "expected a field";
    QTest::newRow("unclosed parenthesis") << "({rptItems.npItemId}=1"
                                          << "expected ')'";
    QTest::newRow("extra parenthesis") << "{rptItems.npItemId}=1)"
                                       << "expected 'and', 'or'";
    QTest::newRow("unterminated text") << "{rptItems.vName}='abc"
                                       << "no closing quote";
    QTest::newRow("unclosed brace") << "{rptItems.npItemId=1"
                                    << "no closing '}'";
    QTest::newRow("blank in a field name") << "{rpt Items}=1"
                                           << "is not a field name";
    QTest::newRow("impossible date") << "{rptItems.dWhen}=date(2003,2,30)"
                                     << "not a valid date";
    QTest::newRow("date with two parts") << "{rptItems.dWhen}=date(2003,2)"
                                         << "expected ','";
    QTest::newRow("date field and number") << "{rptItems.dWhen}=5"
                                           << "cannot be compared with a number";
    QTest::newRow("number field and text") << "{rptItems.npItemId}='5'"
                                           << "cannot be compared with a text";
    QTest::newRow("text field and number") << "{rptItems.vName}=5"
                                           << "cannot be compared with a number";
    QTest::newRow("year of a text") << "year({rptItems.vName})=2003"
                                    << "year() needs a date field";
    QTest::newRow("year and a date") << "year({rptItems.dWhen})=date(2003,1,1)"
                                     << "cannot be compared with a date";
    QTest::newRow("ordering a flag") << "{rptItems.bActive}>true"
                                     << "only be compared with = or <>";
    QTest::newRow("second statement") << "{rptItems.npItemId}=1; DROP TABLE rptItems"
                                      << "';' is not allowed";
    QTest::newRow("comment") << "{rptItems.npItemId}=1 -- x"
                             << "expected 'and', 'or'";
    QTest::newRow("unknown word") << "{rptItems.npItemId}=1 xor {rptItems.npItemId}=2"
                                  << "expected 'and', 'or'";
    QTest::newRow("value first") << "1={rptItems.npItemId}"
                                 << "expected a field";
    // The first = is taken as the operator, so the complaint is about the second one standing
    // where a value belongs.
    QTest::newRow("double equals") << "{rptItems.npItemId} == 1"
                                   << "expected a value";
    QTest::newRow("field against field") << "{rptItems.npItemId}={rptItems.nType}"
                                         << "expected a value";
    QTest::newRow("huge number") << "{rptItems.npItemId}=99999999999999999999999"
                                 << "too large";
    const QString deep = QStringLiteral("nests deeper than 100 levels");
    QTest::newRow("parentheses one past the limit")
        << QString(101, QLatin1Char('(')) + "{rptItems.npItemId}=3" + QString(101, QLatin1Char(')')) << deep;
    QTest::newRow("ten thousand parentheses")
        << QString(10000, QLatin1Char('(')) + "{rptItems.npItemId}=3" + QString(10000, QLatin1Char(')'))
        << deep;
    // A chain of nots counts towards the same depth limit as parentheses.
    QTest::newRow("ten thousand nots")
        << QStringLiteral("not ").repeated(10000) + "{rptItems.npItemId}=3" << deep;
    // The %1 must come out of the message unchanged. Text from the formula that is put into a
    // QString::arg() pattern could otherwise be replaced by a later argument.
    QTest::newRow("a field name like a placeholder") << "{%1}=1"
                                                     << "'{%1}' is not a field name at character 1";
    // U+0663 is a decimal digit to Unicode-aware checks such as QChar::isDigit(), yet the formula
    // must refuse it. Positions count from 1: the field with its braces takes 19 characters, the =
    // is the 20th and the digit the 21st.
    QTest::newRow("a digit of another script")
        << QStringLiteral("{rptItems.npItemId}=\u0663")
        << QStringLiteral("'\u0663' is not allowed here at character 21");
}

void TestSelectionFormula::refusesMalformedFormulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);
    QString error;
    const QList<qlonglong> got = select(formula, &error);
    QVERIFY(got.isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(formula.trimmed().left(10)), qPrintable(error)); // the message quotes the formula
    // The table is still there: nothing of the formula reached the database.
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM rptItems")).toInt(), 5);
}

void TestSelectionFormula::valuesAreBoundNeverPasted()
{
    // Inside single quotes the doubled quote stands for one quote, so the text does not end there
    // and the OR stays part of the value.
    const QString hostile = QStringLiteral("x'' OR 1=1 --");
    SelectionFormula f;
    QString error;
    QVERIFY2(SelectionFormula::parse(
                 QStringLiteral("{rptItems.vName}='%1' and {rptItems.dWhen}<=date(2003,7,1)").arg(hostile),
                 &f, &error),
             qPrintable(error));
    QString where;
    QVariantList values;
    QVERIFY2(f.toSql(fixtureFields(), &where, &values, &error), qPrintable(error));
    QVERIFY2(!where.contains(QLatin1String("OR 1=1")), qPrintable(where));
    QVERIFY2(!where.contains(QLatin1String("2003")), qPrintable(where));
    QCOMPARE(values.value(0).toString(), QStringLiteral("x' OR 1=1 --"));
    // The condition "up to 1 July" is bound as the following day, which as an exclusive bound
    // takes in every time on 1 July.
    QCOMPARE(values.value(1).toString(), QStringLiteral("2003-07-02"));
    // One placeholder per value; a mismatch would mean that a value was written into the SQL or
    // lost.
    QCOMPARE(where.count(QLatin1Char('?')), values.size());
    // The same text run for real matches no name. The empty error then shows that the query
    // succeeded and did not merely fail with an empty list.
    QVERIFY(select(QStringLiteral("{rptItems.vName}='%1'").arg(hostile), &error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSelectionFormula::longOrLists_data()
{
    QTest::addColumn<bool>("oneField");
    QTest::newRow("500 terms on one field") << true;
    QTest::newRow("500 terms on two fields") << false;
}

void TestSelectionFormula::longOrLists()
{
    QFETCH(bool, oneField);
    {
        // The block ends the transaction and the prepared query before select() reads the table.
        Transaction tx(cnVEK());
        QSqlQuery q;
        DbError e;
        // This first insert also prepares q, which the loop then reuses with new values. Each row
        // gets the same number in npItemId and nType, so a term on either column finds the same
        // row.
        QVERIFY(cnVEK().exec(q, QStringLiteral("INSERT INTO rptItems (npItemId, nType) VALUES (?, ?)"),
                             {100, 100}, &e));
        for (int id = 101; id <= 1100; ++id)
            QVERIFY2(cnVEK().execPrepared(q, {id, id}, &e), qPrintable(e.message()));
        QVERIFY(tx.commit());
    }
    // Every even id from 102 to 1100: 500 terms.
    QStringList terms;
    for (int id = 102; id <= 1100; id += 2) {
        // In the two-field case ids divisible by 4 are looked up through nType: 102 uses npItemId,
        // 104 uses nType. The fixture's own types are 11, 12 and 15, below the range, so they add
        // no matches.
        const bool byType = !oneField && id % 4 == 0;
        terms << QStringLiteral("{rptItems.%1}=%2")
                     .arg(byType ? QStringLiteral("nType") : QStringLiteral("npItemId"))
                     .arg(id);
    }
    // Guards the loop bounds: (1100 - 102) / 2 + 1 = 500.
    QCOMPARE(terms.size(), 500);
    QString error;
    const QList<qlonglong> got = select(terms.join(QStringLiteral(" or ")) + QLatin1Char(' '), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // As the ids come back sorted, the count and both ends are enough to notice a list that was
    // cut short.
    QCOMPARE(got.size(), 500);
    QCOMPARE(got.constFirst(), 102);
    QCOMPARE(got.constLast(), 1100);
}

VEK_TEST_MAIN(TestSelectionFormula)
#include "tst_selectionformula.moc"
