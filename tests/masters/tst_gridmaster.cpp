// The code-table editing pattern, run over every plain and own-rule code-table window.

#include "LostReply.h"
#include "MasterDriver.h"
#include "RightsRecord.h"
#include "ShownBoxes.h"

#include "masters/CodeTables.h"
#include "platform/db/CommitOutcome.h"
#include "platform/db/Migrator.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "shell/Session.h"

#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace vek;
using namespace vek::test;

namespace {

const QStringList kWindows = {QStringLiteral("frmCntrctClass"),   QStringLiteral("frmDocumentMaster"),
                              QStringLiteral("frmAppLType"),      QStringLiteral("frmRegStatus"),
                              QStringLiteral("frmCntctStatus"),   QStringLiteral("frmCntrctCategory"),
                              QStringLiteral("frmCountryMaster"), QStringLiteral("frmQualificationMaster"),
                              QStringLiteral("frmMRegStatus")};

const GridMasterConfig& settingsOf(const QString& name)
{
    static const QHash<QString, const GridMasterConfig*> all = {
        {QStringLiteral("frmCntrctClass"), &frmCntrctClass::settings()},
        {QStringLiteral("frmDocumentMaster"), &frmDocumentMaster::settings()},
        {QStringLiteral("frmAppLType"), &frmAppLType::settings()},
        {QStringLiteral("frmRegStatus"), &frmRegStatus::settings()},
        {QStringLiteral("frmCntctStatus"), &frmCntctStatus::settings()},
        {QStringLiteral("frmCntrctCategory"), &frmCntrctCategory::settings()},
        {QStringLiteral("frmCountryMaster"), &frmCountryMaster::settings()},
        {QStringLiteral("frmQualificationMaster"), &frmQualificationMaster::settings()},
        {QStringLiteral("frmMRegStatus"), &frmMRegStatus::settings()},
    };
    return *all.value(name);
}

// Two stored rows, ALPHA and BETA, complete for the window's checks; the company registration
// statuses get an inactive GAMMA as well, which their window does not list.
void seed(const GridMasterConfig& c)
{
    auto insert = [&](const QString& text, const QString& flag) {
        QStringList cols{c.descField};
        QVariantList values{text};
        if (!c.flagField.isEmpty()) {
            cols << c.flagField;
            values << flag;
        }
        if (!c.numberField.isEmpty()) {
            cols << c.numberField;
            values << 5;
        }
        if (!c.locField.isEmpty()) {
            cols << c.locField;
            values << QStringLiteral("LOC0");
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        execSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, cols.join(u','), marks.join(u',')),
            values);
    };
    insert(QStringLiteral("ALPHA"), QStringLiteral("Y"));
    insert(QStringLiteral("BETA"), QStringLiteral("Y"));
    if (!c.flagField.isEmpty())
        insert(QStringLiteral("GAMMA"), QStringLiteral("N"));
}

int storedCount(const GridMasterConfig& c, const QString& text)
{
    return scalarOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.descField), {text})
        .toInt();
}

struct Expected
{
    QString text;
    QString title;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestGridMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        m_user = signInAsAClerk(QStringLiteral("LOC1"));
    }

    void buttonStates_data();
    void buttonStates();
    void cellChecks_data();
    void cellChecks();
    void blankDescriptionKeepsTheFocus_data();
    void blankDescriptionKeepsTheFocus();
    void saveStampsEveryNewOrChangedRow_data();
    void saveStampsEveryNewOrChangedRow();
    void refusedBatchWritesNothingAndKeepsTheEdits_data();
    void refusedBatchWritesNothingAndKeepsTheEdits();
    void anotherUsersTextRefusesTheSave();
    void aKeyCounterBehindTheStoredRowsIsNoDuplicate_data();
    void aKeyCounterBehindTheStoredRowsIsNoDuplicate();
    void aDescriptionLongerThanItsIndexTakesIsRefused_data();
    void aDescriptionLongerThanItsIndexTakesIsRefused();
    void textsSwappedInOneBatchAreSaved_data();
    void textsSwappedInOneBatchAreSaved();
    void aNewCodeIsActiveWithoutItsFlag_data();
    void aNewCodeIsActiveWithoutItsFlag();
    void typedTextBecomesCapitalsAndEnterMovesDown();
    void leavingTheGridChecksBeforeTheButtonActs();
    void cancelReadsTheTableAgain();
    void aSaveWhoseCommitReplyWasLostShowsTheStoredRows();
    void aModalHostDialogCannotCloseTheWindowEither();
    void aButtonPressedWhileACellsBoxIsUpRunsNothing_data();
    void aButtonPressedWhileACellsBoxIsUpRunsNothing();
    // Last: what the suite's tests made the program write uses each right it proves.
    void theRightsItsPathsNeedAreUsed();

private:
    // The user the program is signed in as, as a stamp names him.
    QString m_user;
};

// ---- (state, action) -> buttons, grid ---------------------------------------------------------

void TestGridMaster::buttonStates_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("buttons"); // Add Row, Edit, Del Row, Save, Cancel
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("newRowLine");
    QTest::addColumn<bool>("closes");

    struct Case
    {
        const char* actions;
        const char* buttons;
        bool locked;
        bool newRowLine;
        bool closes;
    };
    // Written from the state table of the editing pattern.
    const Case cases[] = {
        {"", "11100", true, false, true},           {"add", "10011", false, true, false},
        {"add,add", "10011", false, true, false},   {"edit", "00011", false, false, false},
        {"del", "00111", false, false, false},      {"delno", "11100", true, false, true},
        {"del,del", "00111", false, false, false},  {"add,save", "11100", true, false, true},
        {"edit,save", "11100", true, false, true},  {"del,save", "11100", true, false, true},
        {"add,cancel", "11100", true, false, true}, {"edit,cancel", "11100", true, false, true},
        {"del,cancel", "11100", true, false, true},
    };
    for (const QString& w : kWindows)
        for (const Case& c : cases)
            QTest::addRow("%s %s", qPrintable(w), *c.actions ? c.actions : "open")
                << w << QString::fromLatin1(c.actions) << QString::fromLatin1(c.buttons) << c.locked
                << c.newRowLine << c.closes;
}

void TestGridMaster::buttonStates()
{
    QFETCH(QString, window);
    QFETCH(QString, actions);
    QFETCH(QString, buttons);
    QFETCH(bool, locked);
    QFETCH(bool, newRowLine);
    QFETCH(bool, closes);

    seed(settingsOf(window));
    Messages messages;
    auto w = openMaster(window);
    QVERIFY(w);
    MasterDriver d(w.get());
    QVERIFY(d.records() >= 2);
    for (const QString& a : actions.split(u',', Qt::SkipEmptyParts)) {
        if (a == QLatin1String("add")) {
            d.click("cmdNew");
        } else if (a == QLatin1String("edit")) {
            d.click("cmdEdit");
        } else if (a == QLatin1String("del") || a == QLatin1String("delno")) {
            // Codes of the test's own, used nowhere.
            const int alpha = d.rowOf(QStringLiteral("ALPHA"));
            d.makeCurrent(alpha >= 0 ? alpha : d.rowOf(QStringLiteral("BETA")));
            messages.answer(a == QLatin1String("del") ? vb::Yes : vb::No);
            d.click("cmdDelete");
            QCOMPARE(messages.last().text, gridmaster::kConfirmDelete);
        } else if (a == QLatin1String("save")) {
            d.click("cmdSave");
            QCOMPARE(messages.last().text, gridmaster::kSaved);
        } else if (a == QLatin1String("cancel")) {
            d.click("cmdCancel");
        }
    }
    QCOMPARE(d.buttons(), buttons);
    QCOMPARE(d.locked(), locked);
    QCOMPARE(d.newRowLine(), newRowLine);

    messages.clear();
    QCOMPARE(w->close(), closes);
    QCOMPARE(w->isVisible(), !closes);
    if (!closes) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, gridmaster::kCloseRefused);
        QCOMPARE(messages.last().icon, int(vb::Critical));
        // After Cancel the window closes.
        d.click("cmdCancel");
        QVERIFY(w->close());
    } else {
        QCOMPARE(messages.count(), 0);
    }
}

// ---- cell checks --------------------------------------------------------------------------------

void TestGridMaster::cellChecks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown"); // the cell's text afterwards

    for (const QString& w : kWindows) {
        const GridMasterConfig& c = settingsOf(w);
        const QByteArray name = w.toUtf8();
        const char* n = name.constData();
        // A stored row's text, in other letters: refused on a new row and on another stored row.
        QTest::addRow("%s stored duplicate, new row", n) << w << "new"
                                                         << "alpha" << false << "";
        QTest::addRow("%s stored duplicate, other row", n) << w << "beta"
                                                           << "Alpha " << false << "BETA";
        // A text typed into another row of the same batch.
        QTest::addRow("%s pending duplicate", n) << w << "pending"
                                                 << "delta" << false << "";
        // The row's own stored text is not a duplicate of itself.
        QTest::addRow("%s own text", n) << w << "alpha"
                                        << "Alpha" << true << "Alpha";
        // A text another row gives up in the same batch is free again.
        QTest::addRow("%s text given up", n) << w << "swap"
                                             << "ALPHA" << true << "ALPHA";
        QTest::addRow("%s fresh text", n) << w << "new"
                                          << "  Omega  " << true << "Omega";
        if (c.flagField.isEmpty())
            continue;
        QTest::addRow("%s flag Y", n) << w << "flag"
                                      << "N" << true << "N";
        QTest::addRow("%s flag y", n) << w << "flag"
                                      << "n" << true << "N";
        QTest::addRow("%s flag x", n) << w << "flag"
                                      << "x" << false << "Y";
        QTest::addRow("%s flag empty", n) << w << "flag"
                                          << "" << false << "Y";
        QTest::addRow("%s flag YES", n) << w << "flag"
                                        << "YES" << false << "Y";
    }
    // An inactive row that the window does not list still holds its text.
    QTest::addRow("frmMRegStatus inactive row") << QStringLiteral("frmMRegStatus") << "new"
                                                << "gamma" << false << "";
}

void TestGridMaster::cellChecks()
{
    QFETCH(QString, window);
    QFETCH(QString, check);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, shown);

    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    const int alpha = d.rowOf(QStringLiteral("ALPHA"));
    const int beta = d.rowOf(QStringLiteral("BETA"));
    QVERIFY(alpha >= 0 && beta >= 0);

    int row = -1;
    QString field = c.descField;
    if (check == QLatin1String("new") || check == QLatin1String("pending")) {
        d.click("cmdNew");
        if (check == QLatin1String("pending")) {
            QVERIFY(d.typeNew(c.descField, QStringLiteral("DELTA")));
            QCOMPARE(messages.count(), 0);
        }
        row = d.records();
    } else {
        d.click("cmdEdit");
        if (check == QLatin1String("swap")) {
            QVERIFY(d.typeDesc(alpha, QStringLiteral("OMEGA")));
            row = beta;
        } else if (check == QLatin1String("flag")) {
            row = alpha;
            field = c.flagField;
        } else {
            row = check == QLatin1String("alpha") ? alpha : beta;
        }
    }
    const int before = d.records();
    QCOMPARE(d.type(row, field, typed), taken);
    if (taken) {
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        const MessageRecord m = messages.last();
        QCOMPARE(m.icon, int(vb::Critical));
        if (field == c.flagField) {
            QCOMPARE(m.text, gridmaster::kOnlyYN);
            QCOMPARE(m.title, gridmaster::kDataError);
        } else {
            // The qualification's text reads with one blank between its words.
            QCOMPARE(m.text, window == QLatin1String("frmQualificationMaster")
                                 ? QStringLiteral("Qualification already exists")
                                 : c.duplicateMessage);
            QCOMPARE(m.title, c.duplicateTitle.isEmpty() ? kApplicationTitle : c.duplicateTitle);
        }
        // A refused text on the new-row line adds no row.
        QCOMPARE(d.records(), before);
    }
    if (row < d.records())
        QCOMPARE(d.text(row, field), shown);
    if (check == QLatin1String("swap")) {
        // The batch that passes on the text saves as a whole.
        messages.clear();
        d.click("cmdSave");
        QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(storedCount(c, QStringLiteral("OMEGA")), 1);
        QCOMPARE(storedCount(c, QStringLiteral("ALPHA")), 1);
        QCOMPARE(storedCount(c, QStringLiteral("BETA")), 0);
    }
}

// ---- blank description when the grid loses the focus ---------------------------------------------

void TestGridMaster::blankDescriptionKeepsTheFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<Expected>>("expected");
    QTest::addColumn<bool>("refusedInTheCell");
    const auto blank = [](const QString& label) {
        return Expected{gridmaster::blankMessage(label), kApplicationTitle};
    };
    QTest::newRow("frmCntrctClass") << QStringLiteral("frmCntrctClass")
                                    << QList<Expected>{blank(QStringLiteral("Class Description"))} << false;
    QTest::newRow("frmDocumentMaster")
        << QStringLiteral("frmDocumentMaster")
        << QList<Expected>{blank(QStringLiteral("Document Description"))} << false;
    QTest::newRow("frmAppLType") << QStringLiteral("frmAppLType")
                                 << QList<Expected>{blank(QStringLiteral("Application Type Description "))}
                                 << false;
    QTest::newRow("frmRegStatus") << QStringLiteral("frmRegStatus")
                                  << QList<Expected>{blank(QStringLiteral("Status Description"))} << false;
    QTest::newRow("frmCntrctCategory")
        << QStringLiteral("frmCntrctCategory")
        << QList<Expected>{blank(QStringLiteral("Category Description"))} << false;
    QTest::newRow("frmCountryMaster")
        << QStringLiteral("frmCountryMaster") << QList<Expected>{blank(QStringLiteral("Country Description"))}
        << false;
    QTest::newRow("frmMRegStatus") << QStringLiteral("frmMRegStatus")
                                   << QList<Expected>{blank(
                                          QStringLiteral("Company Registration Description"))}
                                   << false;
    // These two refuse the emptied text at once, in the cell. Save then writes nothing and says
    // nothing: it goes back to the refused cell instead of reporting a save that did not happen.
    QTest::newRow("frmCntctStatus") << QStringLiteral("frmCntctStatus")
                                    << QList<Expected>{{QStringLiteral("Contractot Status cannot be empty"),
                                                        QStringLiteral("Insufficient Data")}}
                                    << true;
    QTest::newRow("frmQualificationMaster")
        << QStringLiteral("frmQualificationMaster")
        << QList<Expected>{blank(QStringLiteral("Qualification "))} << true;
}

void TestGridMaster::blankDescriptionKeepsTheFocus()
{
    QFETCH(QString, window);
    QFETCH(QList<Expected>, expected);
    QFETCH(bool, refusedInTheCell);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    const int alpha = d.rowOf(QStringLiteral("ALPHA"));
    d.click("cmdEdit");
    d.makeCurrent(alpha);
    d.focusGrid();
    QVERIFY(d.gridHasFocus());
    QCOMPARE(d.typeDesc(alpha, QStringLiteral("   ")), !refusedInTheCell);
    d.click("cmdSave"); // Alt+S: the grid is about to lose the focus

    QCOMPARE(messages.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(messages.records().at(i).text, expected.at(i).text);
        QCOMPARE(messages.records().at(i).title, expected.at(i).title);
    }
    QCOMPARE(messages.records().at(0).icon, int(vb::Critical));
    if (refusedInTheCell) {
        QCOMPARE(d.text(alpha, c.descField), QStringLiteral("ALPHA"));
        QCOMPARE(d.buttons(), QStringLiteral("00011")); // still editing: Save did not run
        QCOMPARE(d.grid()->currentIndex().row(), alpha);
        // Typing an acceptable text answers the refusal; Save then saves it.
        QVERIFY(d.typeDesc(alpha, QStringLiteral("ALPHA TWO")));
        d.click("cmdSave");
        QCOMPARE(messages.last().text, gridmaster::kSaved);
        QCOMPARE(storedCount(c, QStringLiteral("ALPHA TWO")), 1);
        return;
    } else {
        QVERIFY(d.gridHasFocus());
        QCOMPARE(d.buttons(), QStringLiteral("00011")); // still editing: Save did not run
    }
    QCOMPARE(storedCount(c, QStringLiteral("ALPHA")), 1);
}

// ---- Save --------------------------------------------------------------------------------------

void TestGridMaster::saveStampsEveryNewOrChangedRow_data()
{
    QTest::addColumn<QString>("window");
    for (const QString& w : kWindows)
        if (!settingsOf(w).userField.isEmpty())
            QTest::newRow(qPrintable(w)) << w;
}

void TestGridMaster::saveStampsEveryNewOrChangedRow()
{
    QFETCH(QString, window);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    // The user id as typed at sign-in, with blanks around it: his rows name him trimmed.
    const QString typed = QStringLiteral("  %1  ").arg(m_user);
    signIn(QStringLiteral("LOC9"), typed);
    Messages messages;
    auto w = openMaster(window);
    // Opening a window leaves the sign-in values as they are.
    QCOMPARE(gstrLocCode, QStringLiteral("LOC9"));
    QCOMPARE(gstrUserId, typed);
    MasterDriver d(w.get());

    d.click("cmdNew");
    for (const char* text : {"FIRST", "SECOND"}) {
        QVERIFY(d.typeNew(c.descField, QString::fromLatin1(text)));
        const int row = d.records() - 1;
        if (!c.flagField.isEmpty())
            QVERIFY(d.type(row, c.flagField, QStringLiteral("Y")));
        if (!c.numberField.isEmpty())
            QVERIFY(d.type(row, c.numberField, QStringLiteral("3")));
    }
    d.makeCurrent(d.records() - 1);
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(messages.last().icon, int(vb::Information));

    // A stored row changed later is stamped too; an untouched one is not.
    d.click("cmdEdit");
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("BETA")), QStringLiteral("BETA TWO")));
    d.click("cmdSave");

    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                            .arg(c.locField, c.userField, c.dateField, c.table, c.descField);
    for (const char* text : {"FIRST", "SECOND", "BETA TWO"}) {
        QSqlQuery q;
        QVERIFY(cnVEK().exec(q, sql, {QString::fromLatin1(text)}));
        QVERIFY2(q.next(), text);
        QCOMPARE(q.value(0).toString(), QStringLiteral("LOC9"));
        QCOMPARE(q.value(1).toString(), m_user);
        QCOMPARE(toDate(q.value(2)), QDate::currentDate());
    }
    QSqlQuery q;
    QVERIFY(cnVEK().exec(q, sql, {QStringLiteral("ALPHA")}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("LOC0"));
    QVERIFY(q.value(1).isNull());
    QCOMPARE(gstrUserId, typed);
}

void TestGridMaster::refusedBatchWritesNothingAndKeepsTheEdits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("useSql"); // rows of other tables that use the code `?`
    QTest::newRow("frmCntrctClass")
        << QStringLiteral("frmCntrctClass")
        << QStringList{QStringLiteral("INSERT INTO regContractors (vpRegNoId, nfkClassId) VALUES ('R1', ?)")};
    QTest::newRow("frmAppLType") << QStringLiteral("frmAppLType")
                                 << QStringList{
                                        QStringLiteral("INSERT INTO regAppStatuses (nfkApplID) VALUES (?)")};
    QTest::newRow("frmRegStatus") << QStringLiteral("frmRegStatus")
                                  << QStringList{QStringLiteral(
                                         "INSERT INTO regAppStatuses (npStatusCode) VALUES (?)")};
    QTest::newRow("frmCntrctCategory")
        << QStringLiteral("frmCntrctCategory")
        << QStringList{
               QStringLiteral("INSERT INTO regContractors (vpRegNoId, nfkCategoryId) VALUES ('R1', ?)")};
    QTest::newRow("frmCountryMaster")
        << QStringLiteral("frmCountryMaster")
        << QStringList{QStringLiteral("INSERT INTO region (Region_Name, Country_Code) VALUES ('NORTH', ?)")};
    QTest::newRow("frmQualificationMaster")
        << QStringLiteral("frmQualificationMaster")
        << QStringList{
               QStringLiteral("INSERT INTO regMinCritWghts (npMinCrtrWtID) VALUES (1)"),
               QStringLiteral("INSERT INTO regMinCritWtQual (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nfkQualifID) "
                              "VALUES (1, 28, ?)")};
}

void TestGridMaster::refusedBatchWritesNothingAndKeepsTheEdits()
{
    QFETCH(QString, window);
    QFETCH(QStringList, useSql);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    const QVariant alphaKey = scalarOf(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'ALPHA'").arg(c.keyColumn, c.table, c.descField));
    for (const QString& sql : useSql)
        execSql(sql, sql.contains(u'?') ? QVariantList{alphaKey} : QVariantList{});

    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("NEWCODE")));
    if (!c.flagField.isEmpty())
        QVERIFY(d.type(d.records() - 1, c.flagField, QStringLiteral("Y")));
    if (!c.numberField.isEmpty())
        QVERIFY(d.type(d.records() - 1, c.numberField, QStringLiteral("4")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    const int before = d.records();

    // One batch: the deletion of the code in use and a change of another row.
    d.makeCurrent(d.rowOf(QStringLiteral("ALPHA")));
    messages.answer(vb::Yes);
    d.click("cmdDelete");
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("NEWCODE")), QStringLiteral("NEWER CODE")));
    messages.clear();
    d.click("cmdSave");

    QCOMPARE(messages.texts(), QStringList{gridmaster::kRelatedRecords});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().title, kApplicationTitle);
    // Nothing was written...
    QCOMPARE(storedCount(c, QStringLiteral("ALPHA")), 1);
    QCOMPARE(storedCount(c, QStringLiteral("NEWCODE")), 1);
    QCOMPARE(storedCount(c, QStringLiteral("NEWER CODE")), 0);
    // ...and the window keeps the user's edits in its state, to save again or cancel.
    QCOMPARE(d.buttons(), QStringLiteral("00111"));
    QCOMPARE(d.rowOf(QStringLiteral("ALPHA")), -1);
    QVERIFY(d.rowOf(QStringLiteral("NEWER CODE")) >= 0);
    QCOMPARE(d.records(), before - 1);

    d.click("cmdCancel");
    QVERIFY(d.rowOf(QStringLiteral("ALPHA")) >= 0);
    QVERIFY(d.rowOf(QStringLiteral("NEWCODE")) >= 0);
}

void TestGridMaster::anotherUsersTextRefusesTheSave()
{
    const GridMasterConfig& c = frmCntrctClass::settings();
    seed(c);
    Messages messages;
    auto w = openMaster(QStringLiteral("frmCntrctClass"));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("CLASS ONE")));
    QVERIFY(d.typeNew(c.descField, QStringLiteral("CLASS TWO")));
    // Another user saves the same text meanwhile; the unique index refuses the batch.
    auto other = extraConnection(QStringLiteral("other_user"));
    QVERIFY(other->exec(QStringLiteral("INSERT INTO regContrClass (vClassDesc) VALUES ('class two')")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{c.duplicateMessage});
    QCOMPARE(messages.last().title, c.duplicateTitle);
    QCOMPARE(storedCount(c, QStringLiteral("CLASS ONE")), 0);
    QCOMPARE(d.buttons(), QStringLiteral("10011"));
    QVERIFY(d.rowOf(QStringLiteral("CLASS ONE")) >= 0);
    // Changed, the batch lands.
    messages.clear();
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("CLASS TWO")), QStringLiteral("CLASS THREE")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(storedCount(c, QStringLiteral("CLASS ONE")), 1);
    QCOMPARE(storedCount(c, QStringLiteral("CLASS THREE")), 1);
}

void TestGridMaster::aKeyCounterBehindTheStoredRowsIsNoDuplicate_data()
{
    QTest::addColumn<QString>("window");
    for (const QString& w : kWindows)
        QTest::newRow(qPrintable(w)) << w;
}

// The table's counter for new keys behind its rows (a restore wrote them with their keys): the new
// row is refused in words that send the user to the administrator, not as a duplicate of his
// text, and nothing is stored; once the counters are moved on (the owner's upgrade), the same
// Save lands.
void TestGridMaster::aKeyCounterBehindTheStoredRowsIsNoDuplicate()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("SQLite gives a new row a key past the largest stored.");
    QFETCH(QString, window);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    const std::optional<TableInfo> info = tableInfo(cnVEK(), c.table);
    QVERIFY(info);
    QCOMPARE(info->identityColumn.toLower(), c.keyColumn.toLower());
    // The counter set back to the smallest key stored: the next key it gives is taken.
    sql(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT MIN(%1) FROM %2), false)")
            .arg(c.keyColumn, c.table),
        {c.table.toLower(), info->identityColumn});
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("NEWCODE")));
    const int row = d.records() - 1;
    if (!c.flagField.isEmpty())
        QVERIFY(d.type(row, c.flagField, QStringLiteral("Y")));
    if (!c.numberField.isEmpty())
        QVERIFY(d.type(row, c.numberField, QStringLiteral("3")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{dbtext::kKeyCounterBehind});
    QCOMPARE(storedCount(c, QStringLiteral("NEWCODE")), 0);
    QVERIFY(d.rowOf(QStringLiteral("NEWCODE")) >= 0);

    messages.clear();
    DbError e;
    // The counters set right by the database's own user, as an upgrade does.
    const auto owner = extraConnection(QStringLiteral("counters_owner"));
    QVERIFY2(Migrator::syncIdentities(*owner, &e), qPrintable(e.message()));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(storedCount(c, QStringLiteral("NEWCODE")), 1);
}

void TestGridMaster::aDescriptionLongerThanItsIndexTakesIsRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    for (const QString& w : kWindows) {
        const GridMasterConfig& c = settingsOf(w);
        QTest::newRow(qPrintable(w)) << w << (c.blankLabel.isEmpty() ? c.descCellBlankLabel : c.blankLabel);
    }
}

// A description the table's index cannot hold is refused in the cell with the field's own message
// on both engines (PostgreSQL would refuse the save with a text about index rows and bytes); the
// widest one it takes is saved whole.
void TestGridMaster::aDescriptionLongerThanItsIndexTakesIsRefused()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    // Characters of three bytes each, as wide as the index can be asked to hold.
    QString widest;
    for (int i = 0; i < kIndexedTextWidth; ++i)
        widest += QChar(char16_t(0x4E00 + (i * 7919) % 0x5000));
    const int before = d.records();
    d.click("cmdNew");
    QVERIFY(!d.typeNew(c.descField, widest + QStringLiteral("X")));
    QCOMPARE(messages.texts(), QStringList{gridmaster::tooLongMessage(label, kIndexedTextWidth)});
    QCOMPARE(messages.last().text,
             label.trimmed() + QStringLiteral(" should not be more than 500 characters"));
    QCOMPARE(messages.last().title, gridmaster::kDataError);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(d.records(), before);
    // Blanks around the text do not count.
    messages.clear();
    QVERIFY(d.typeNew(c.descField, QStringLiteral("  ") + widest + QStringLiteral("  ")));
    QCOMPARE(messages.count(), 0);
    if (!c.numberField.isEmpty())
        QVERIFY(d.type(d.records() - 1, c.numberField, QStringLiteral("3")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(storedCount(c, widest), 1);
}

void TestGridMaster::textsSwappedInOneBatchAreSaved_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("steps");    // "FROM>TO" typed in this order, by the row's text
    QTest::addColumn<QStringList>("expected"); // stored text of the rows first named ALPHA and BETA
    for (const QString& w : kWindows) {
        const QByteArray name = w.toUtf8();
        const char* n = name.constData();
        QTest::addRow("%s passes a text on", n)
            << w << QStringList{"BETA>OMEGA", "ALPHA>BETA"} << QStringList{"BETA", "OMEGA"};
        QTest::addRow("%s swaps two texts", n)
            << w << QStringList{"ALPHA>SPARE", "BETA>ALPHA", "SPARE>BETA"} << QStringList{"BETA", "ALPHA"};
    }
}

void TestGridMaster::textsSwappedInOneBatchAreSaved()
{
    QFETCH(QString, window);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    const GridMasterConfig& c = settingsOf(window);
    seed(c);
    auto keyOf = [&](const QString& text) {
        return scalarOf(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.keyColumn, c.table, c.descField), {text});
    };
    const QVariant alpha = keyOf(QStringLiteral("ALPHA"));
    const QVariant beta = keyOf(QStringLiteral("BETA"));
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    d.click("cmdEdit");
    for (const QString& step : steps) {
        const QStringList fromTo = step.split(u'>');
        QVERIFY(d.typeDesc(d.rowOf(fromTo.at(0)), fromTo.at(1)));
    }
    QCOMPARE(messages.count(), 0);
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    auto textOf = [&](const QVariant& key) {
        return scalarOf(
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.descField, c.table, c.keyColumn),
                   {key})
            .toString();
    };
    QCOMPARE((QStringList{textOf(alpha), textOf(beta)}), expected);

    // A real duplicate (another user stores the text meanwhile) is still refused by the unique
    // index, and nothing of the batch is written.
    messages.clear();
    d.click("cmdEdit");
    QVERIFY(d.typeDesc(d.rowOf(expected.at(1)), QStringLiteral("SPARE2")));
    QVERIFY(d.typeDesc(d.rowOf(expected.at(0)), QStringLiteral("TAKEN")));
    auto other = extraConnection(QStringLiteral("other_user"));
    QVERIFY(other->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('TAKEN')").arg(c.table, c.descField)));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{c.duplicateMessage});
    QCOMPARE(textOf(alpha), expected.at(0));
    QCOMPARE(textOf(beta), expected.at(1));
}

void TestGridMaster::aNewCodeIsActiveWithoutItsFlag_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("listSql"); // the list of active codes that other windows offer
    QTest::newRow("frmCntrctClass") << QStringLiteral("frmCntrctClass")
                                    << QStringLiteral("select * from regContrClass where bActive='Y'");
    QTest::newRow("frmAppLType") << QStringLiteral("frmAppLType")
                                 << QStringLiteral("SELECT * FROM regApplTypes WHERE cActive='Y'");
    QTest::newRow("frmCntrctCategory") << QStringLiteral("frmCntrctCategory")
                                       << QStringLiteral("select * from regcontrcat where cActive='Y'");
    QTest::newRow("frmMRegStatus") << QStringLiteral("frmMRegStatus")
                                   << QStringLiteral("select * from regMStatus where bACtive='Y'");
}

void TestGridMaster::aNewCodeIsActiveWithoutItsFlag()
{
    QFETCH(QString, window);
    QFETCH(QString, listSql);
    const GridMasterConfig& c = settingsOf(window);
    Messages messages;
    auto w = openMaster(window);
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("FRESH")));
    if (!c.numberField.isEmpty())
        QVERIFY(d.type(d.records() - 1, c.numberField, QStringLiteral("4")));
    QCOMPARE(d.text(d.records() - 1, c.flagField), QStringLiteral("Y"));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    // Still listed after Save (the status window lists active rows only)...
    QVERIFY(d.rowOf(QStringLiteral("FRESH")) >= 0);
    // ...and offered by the lists that take active codes only.
    QCOMPARE(
        scalarOf(QStringLiteral("SELECT COUNT(*) FROM (%1) x WHERE %2 = 'FRESH'").arg(listSql, c.descField))
            .toInt(),
        1);
}

// ---- keys, focus, Cancel ---------------------------------------------------------------------------

void TestGridMaster::typedTextBecomesCapitalsAndEnterMovesDown()
{
    const GridMasterConfig& c = frmCntrctClass::settings();
    seed(c);
    Messages messages;
    auto w = openMaster(QStringLiteral("frmCntrctClass"));
    MasterDriver d(w.get());
    d.click("cmdNew");
    const int line = d.records();
    d.makeCurrent(line);
    d.focusGrid();
    QTest::keyClick(d.grid(), Qt::Key_S);
    QWidget* editor = static_cast<DataGrid*>(d.grid())->openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("pecial"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(d.text(line, c.descField), QStringLiteral("SPECIAL"));
    // Enter ended the edit and made the same column of the next row current.
    QCOMPARE(d.grid()->currentIndex().row(), line + 1);
    QCOMPARE(d.grid()->currentIndex().column(), d.column(c.descField));

    // A lower-case y in the flag becomes "Y" and passes.
    d.makeCurrent(line, c.flagField);
    QTest::keyClick(d.grid(), Qt::Key_Y);
    QTest::keyClick(static_cast<DataGrid*>(d.grid())->openEditor(), Qt::Key_Enter);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(d.value(line, c.flagField).toString(), QStringLiteral("Y"));

    // A refused flag keeps its cell current and shows its old text.
    d.makeCurrent(line, c.flagField);
    QTest::keyClick(d.grid(), Qt::Key_X);
    QTest::keyClick(static_cast<DataGrid*>(d.grid())->openEditor(), Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{gridmaster::kOnlyYN});
    QCOMPARE(d.grid()->currentIndex().row(), line);
    QCOMPARE(d.text(line, c.flagField), QStringLiteral("Y"));
}

void TestGridMaster::leavingTheGridChecksBeforeTheButtonActs()
{
    const GridMasterConfig& c = frmCntrctClass::settings();
    seed(c);
    Messages messages;
    auto w = openMaster(QStringLiteral("frmCntrctClass"));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.flagField, QStringLiteral("Y"))); // a row without its class text
    const int row = d.records() - 1;
    d.makeCurrent(row);
    d.focusGrid();

    // The mouse on Save: the grid refuses to let the focus go, and Save does not act.
    d.mouseClick("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::blankMessage(c.blankLabel)});
    QVERIFY(d.gridHasFocus());
    QCOMPARE(d.buttons(), QStringLiteral("10011"));

    // Completed, the row lets the focus go and Save writes it.
    messages.clear();
    QVERIFY(d.typeDesc(row, QStringLiteral("COMPLETE")));
    d.mouseClick("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(storedCount(c, QStringLiteral("COMPLETE")), 1);

    // Cancel drops an incomplete row without checking it.
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.flagField, QStringLiteral("N")));
    d.makeCurrent(d.records() - 1);
    d.focusGrid();
    messages.clear();
    d.mouseClick("cmdCancel");
    QCOMPARE(messages.count(), 0);
    QCOMPARE(d.buttons(), QStringLiteral("11100"));
    QCOMPARE(d.records(), 4);
}

void TestGridMaster::cancelReadsTheTableAgain()
{
    const GridMasterConfig& c = frmDocumentMaster::settings();
    seed(c);
    Messages messages;
    auto w = openMaster(QStringLiteral("frmDocumentMaster"));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("MINE")));
    execSql(QStringLiteral("INSERT INTO regDocTypes (vDocDesc) VALUES ('THEIRS')"));
    d.click("cmdCancel");
    QCOMPARE(d.rowOf(QStringLiteral("MINE")), -1);
    QVERIFY(d.rowOf(QStringLiteral("THEIRS")) >= 0);
    QCOMPARE(d.records(), 3);
    QCOMPARE(storedCount(c, QStringLiteral("MINE")), 0);
    QCOMPARE(messages.count(), 0);
}

void TestGridMaster::aSaveWhoseCommitReplyWasLostShowsTheStoredRows()
{
    // The server stores the batch and the connection is lost before its reply arrives: the user
    // is told the save may have been stored, and the window shows the stored rows, so that
    // another Save cannot add the new row a second time.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("Only a server can drop a connection.");
    const GridMasterConfig& c = frmDocumentMaster::settings();
    seed(c);
    Messages messages;
    auto w = openMaster(QStringLiteral("frmDocumentMaster"));
    MasterDriver d(w.get());
    d.click("cmdNew");
    QVERIFY(d.typeNew(c.descField, QStringLiteral("MINE")));
    loseTheReplyOf(cnVEK(), QStringLiteral("COMMIT"));
    d.click("cmdSave");
    cnVEK().setStatementHook({});
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().at(0).endsWith(dbtext::kCommitUnknown), qPrintable(messages.texts().at(0)));
    QCOMPARE(storedCount(c, QStringLiteral("MINE")), 1);
    QVERIFY(d.rowOf(QStringLiteral("MINE")) >= 0);
    QCOMPARE(d.records(), 3);
    QVERIFY(!d.newRowLine());
    QCOMPARE(d.buttons(), QStringLiteral("11100"));

    messages.clear();
    d.click("cmdEdit");
    d.click("cmdSave");
    QCOMPARE(storedCount(c, QStringLiteral("MINE")), 1);
    QCOMPARE(d.records(), 3);
}

void TestGridMaster::aModalHostDialogCannotCloseTheWindowEither()
{
    Messages messages;
    auto w = openMaster(QStringLiteral("frmCntrctClass"));
    MasterDriver d(w.get());
    // The main window shows a modal window inside a dialog of its own.
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    frmGridMaster* window = w.release();
    window->setParent(&host);
    layout->addWidget(window);
    host.show();
    d.click("cmdNew");

    QVERIFY(!host.close());
    QVERIFY(host.isVisible());
    QTest::keyClick(&host, Qt::Key_Escape);
    QVERIFY(host.isVisible());
    QCOMPARE(messages.texts(), (QStringList{gridmaster::kCloseRefused, gridmaster::kCloseRefused}));

    d.click("cmdCancel");
    messages.clear();
    QTest::keyClick(&host, Qt::Key_Escape);
    QVERIFY(!host.isVisible());
    QCOMPARE(messages.count(), 0);
}

void TestGridMaster::aButtonPressedWhileACellsBoxIsUpRunsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Add Row") << "cmdNew";
    QTest::newRow("Save") << "cmdSave";
    QTest::newRow("Cancel") << "cmdCancel";
}

// A screen reader presses a button through the accessibility interface, which clicks it past the
// modal box that holds back the mouse and the keyboard. Pressed while the cell check's box is up
// (the cell's edit is being ended), the button does nothing at all, and the window goes on as if
// it had not been pressed; pressed with no box up, it clicks as any press does.
void TestGridMaster::aButtonPressedWhileACellsBoxIsUpRunsNothing()
{
    QFETCH(QString, button);
    auto w = openMaster(QStringLiteral("frmCntrctClass"));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    MasterDriver d(w.get());
    QSignalSpy added(d.button("cmdNew"), &QAbstractButton::clicked);
    actThroughAccessibility(d.button("cmdNew"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(added.count(), 1);
    QVERIFY(d.newRowLine());

    QSignalSpy clicked(d.button(button), &QAbstractButton::clicked);
    d.grid()->setFocus();
    d.makeCurrent(d.records());
    QTest::keyClicks(d.grid(), QStringLiteral("C"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("LASS NINE"));
    // Tab goes on to the flag's cell and opens its edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QVERIFY(d.gridHasFocus());
    int clicksWhileUp = -1;
    ShownBoxes boxes([&](QMessageBox*, int) {
        actThroughAccessibility(d.button(button));
        clicksWhileUp = int(clicked.count());
    });
    // Leaving the cell ends its edit: the cell check's box comes up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(boxes.texts(), QStringList{gridmaster::kOnlyYN});
    QCOMPARE(clicksWhileUp, 0);
    QCOMPARE(clicked.count(), 0);
    // The row typed so far is still there, and is saved once its flag is right.
    QCOMPARE(d.records(), 1);
    QCOMPARE(d.value(0, QStringLiteral("vClassDesc")).toString(), QStringLiteral("CLASS NINE"));
    Messages messages;
    QVERIFY(d.type(0, QStringLiteral("bActive"), QStringLiteral("Y")));
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(storedCount(frmCntrctClass::settings(), QStringLiteral("CLASS NINE")), 1);
}

// The rights the users' list gives for paths this suite drives (and the walk does not) are used by
// what its tests made the program write on the server.
void TestGridMaster::theRightsItsPathsNeedAreUsed()
{
    vek::test::verifyTheSuiteUsesItsRights(QStringLiteral("tst_gridmaster"));
}

VEK_TEST_MAIN(TestGridMaster)
#include "tst_gridmaster.moc"
