#include "TestSupport.h"
#include "WindowDriver.h"
#include "platform/db/KeyRule.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "register/frmChangeInfo.h"
#include "register/frmDeletionProcess.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"
#include "tests/register/RegisterFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace vek {
void registerRegister();
} // namespace vek

namespace {

const QString kChangeInfoOldRef = QStringLiteral("PFour/0042/2004");
const QString kPlainRef = QStringLiteral("PFour/0050/2005");

// Picks the row holding `ref` in the next pick list, recording the references listed.
Dialogs::Handler pick(const QString& ref, QString* caption = nullptr, QStringList* listed = nullptr)
{
    return [=](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        if (!lov)
            qFatal("not a pick list");
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        if (caption)
            *caption = lov->windowTitle();
        int row = 0;
        for (int r = 1; r < grid->rows(); ++r) {
            if (listed)
                *listed << grid->textMatrix(r, 0);
            if (grid->textMatrix(r, 0) == ref)
                row = r;
        }
        if (row == 0)
            qFatal("%s is not listed", qPrintable(ref));
        grid->setRow(row);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    };
}

} // namespace

class TestChangeInfoWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerRegister(); }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        seedCodes();
        m_messages = std::make_unique<Messages>();
        // A registered first registration (contractor 7) and one that is not (contractor 8).
        addApplication(QStringLiteral("LOC1"), 7, 1, kChangeInfoOldRef);
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ? WHERE npCtrId = 7"), {kClassFour});
        addRegister(QStringLiteral("R-100"), 7);
        sql(QStringLiteral("UPDATE regContractors SET vCtrName = 'Acme Registered', dYearOfReg = ?"),
            {sqlDate(QDate(2020, 2, 3))});
        addApplication(QStringLiteral("LOC2"), 8, 1, kPlainRef, 11, kClassFive);
        sql(QStringLiteral("UPDATE regProcessing SET vAppName = 'Plain Works' WHERE npCtrId = 8"));
    }
    void cleanup()
    {
        m_messages.reset();
        // The program's connection signs in as the test again, and the server's users go.
        Connection::clearSessionLogin();
        if (m_serverUsers) {
            VEKDatEnv::instance().setDataSource(currentDataSource());
            dropServerRoles();
            m_serverUsers = false;
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("regNo");
        QTest::addColumn<bool>("registered");
        QTest::newRow("registered") << QStringLiteral(" pfour/0042/2004 ") << QString() << true
                                    << QStringLiteral("Acme Registered") << QStringLiteral("R-100") << true;
        QTest::newRow("not registered") << kPlainRef << QString() << true << QStringLiteral("Plain Works")
                                        << QStringLiteral("-") << false;
        QTest::newRow("inactive register row")
            << kChangeInfoOldRef << QStringLiteral("UPDATE regContractors SET bActive = 0") << true
            << QStringLiteral("Acme Registered") << QStringLiteral("R-100") << true;
        QTest::newRow("a status-30 reference typed")
            << kPlainRef
            << QStringLiteral(
                   "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode, vDocRefNo)"
                   " VALUES ('LOC2', 8, 1, 30, 'PFour/0050/2005')")
            << true << QStringLiteral("Plain Works") << QStringLiteral("-") << false;
        // Not found: the registered record searched first stays on screen, with its reference.
        QTest::newRow("not found") << QStringLiteral("NO/SUCH") << QString() << false
                                   << QStringLiteral("Acme Registered") << QStringLiteral("R-100") << true;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, setUp);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, regNo);
        QFETCH(bool, registered);
        if (!setUp.isEmpty())
            sql(setUp);
        frmChangeInfo w;
        w.show();
        if (!found) {
            w.txtRefNo->setText(kChangeInfoOldRef);
            w.cmdSearch->click();
        }
        w.txtRefNo->setText(typed);
        w.cmdSearch->click();
        QCOMPARE(w.blnRecordFound, found);
        QCOMPARE(m_messages->texts(), found ? QStringList() : QStringList{changeinfo::kNotFound});
        QCOMPARE(w.txtChgName->text(), name);
        QCOMPARE(w.txtChgRegNo->text(), regNo);
        QCOMPARE(w.txtHid->text(), regNo);
        // The box shows the bound application's reference as stored.
        QCOMPARE(w.txtRefNo->text(), registered ? kChangeInfoOldRef : kPlainRef);
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.dtpAppDate, w.dcbClassApprove, w.Label11, w.Label13})
            QCOMPARE(c->isVisible(), registered);
        QCOMPARE(w.dcbCntrctCat->boundValue().toLongLong(), kCategory);
        if (registered) {
            QCOMPARE(w.dtpAppDate->date(), QDate(2020, 2, 3));
            QCOMPARE(w.dcbClassApprove->boundValue().toLongLong(), kClassFour);
        }
        // The search changes no enabled state.
        QVERIFY(!w.framChgCtrInfo->isEnabled());
        QVERIFY(w.cmdEdit->isEnabled());
    }

    // A hidden approval is reset: nothing of the registered record is carried into the next.
    void hidingResetsTheApproval()
    {
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kChangeInfoOldRef);
        w.cmdSearch->click();
        QCOMPARE(w.dcbClassApprove->boundValue().toLongLong(), kClassFour);
        w.txtRefNo->setText(kPlainRef);
        w.cmdSearch->click();
        QVERIFY(w.dcbClassApprove->boundValue().isNull());
        QCOMPARE(w.dtpAppDate->date(), QDate::currentDate());
    }

    // A class that is no longer active still shows as the record's own, by its id.
    void anInactiveStoredClassIsShown()
    {
        sql(QStringLiteral("UPDATE regContrClass SET bActive = 'N' WHERE npClassId = ?"), {kClassFive});
        frmChangeInfo w;
        QCOMPARE(w.dcbCntrctClassApp->findData(kClassFive), -1);
        w.txtRefNo->setText(kPlainRef);
        w.cmdSearch->click();
        QCOMPARE(w.dcbCntrctClassApp->boundValue().toLongLong(), kClassFive);
        QCOMPARE(w.dcbCntrctClassApp->currentText(), QStringLiteral("Five"));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Empty: the checks pass and the plain question is asked; a question: the checks pass and
        // this one is asked.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name") << kChangeInfoOldRef << "txtChgName"
                                    << "" << changeinfo::kNameBlank << "txtChgName";
        QTest::newRow("name of blanks") << kChangeInfoOldRef << "txtChgName"
                                        << "   " << changeinfo::kNameBlank << "txtChgName";
        QTest::newRow("empty number") << kChangeInfoOldRef << "txtChgRegNo"
                                      << "" << changeinfo::kRegNoBlank << "txtChgRegNo";
        QTest::newRow("number of blanks") << kChangeInfoOldRef << "txtChgRegNo"
                                          << "   " << changeinfo::kRegNoBlank << "txtChgRegNo";
        QTest::newRow("future date shown") << kChangeInfoOldRef << "dtpAppDate"
                                           << "future" << changeinfo::kFutureDate << "dtpAppDate";
        // The plain application's class part (Four) is not its applied class's (Five): the save
        // renames it, and the question shows the reference it will take.
        const QString renamed = changeinfo::confirmRename(kPlainRef, QStringLiteral("QFive/0050/2005"));
        QTest::newRow("future date hidden") << kPlainRef << "dtpAppDate"
                                            << "future" << renamed << QString();
        QTest::newRow("'-' as number") << kPlainRef << "txtChgRegNo"
                                       << "-" << renamed << QString();
        QTest::newRow("a new name keeps the reference") << kChangeInfoOldRef << "txtChgName"
                                                        << "Acme Renamed" << QString() << QString();
        QTest::newRow("no applied class") << kPlainRef << "dcbCntrctClassApp"
                                          << "" << changeinfo::kNoClassApplied << "dcbCntrctClassApp";
        QTest::newRow("no approved class") << kChangeInfoOldRef << "dcbClassApprove"
                                           << "" << changeinfo::kNoClassApproved << "dcbClassApprove";
        QTest::newRow("no category") << kChangeInfoOldRef << "dcbCntrctCat"
                                     << "" << changeinfo::kNoCategory << "dcbCntrctCat";
    }
    // A failed check leaves the window editing with the focus on the field; passing checks lead
    // to the question, and No saves nothing.
    void checks()
    {
        QFETCH(QString, ref);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        frmChangeInfo w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtRefNo->setText(ref);
        w.cmdEdit->click();
        QVERIFY(w.cmdSave->isEnabled());
        if (value == QLatin1String("future"))
            w.dtpAppDate->setDate(QDate::currentDate().addDays(1));
        else if (auto* box = w.findChild<QLineEdit*>(field))
            box->setText(value);
        else
            w.findChild<DataCombo*>(field)->clearChoice();
        m_messages->answer(vb::No);
        const qint64 before =
            number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = ?"), {ref});
        w.cmdSave->click();
        QCOMPARE(m_messages->count(), 1);
        const bool question = message.isEmpty() || message.startsWith(changeinfo::kConfirm);
        QCOMPARE(m_messages->last().text, message.isEmpty() ? changeinfo::kConfirm : message);
        QCOMPARE(m_messages->last().icon, question ? int(vb::Question) : int(vb::Critical));
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget*>(focus));
        QVERIFY(w.cmdSave->isEnabled()); // still editing
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = ?"), {ref}),
                 before);
    }

    // Applications of several applicants (contractors, or locations) under one reference, as an
    // office stored them before a rename took no reference another location carries (and as two
    // locations' definitions that give one number receive them): the search names the applicants
    // and takes none of them, so Edit opens nothing and no save changes either. The applications of
    // one applicant at its location under one reference (an upgrading carries its registration
    // number) are found as before: the first by key.
    void aReferenceOfSeveralApplicantsIsTakenByNone_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("other");          // the other carrier: location, contractor, serial, type
        QTest::addColumn<QStringList>("applicants"); // named in the refusal; none: found
        const QStringList plainAndLoc3{QStringLiteral("Plain Works at LOC2"),
                                       QStringLiteral("Acme Builders at LOC3")};
        QTest::newRow("another location's application: none taken")
            << kPlainRef << "LOC3 9 1 11" << plainAndLoc3;
        QTest::newRow("another location's upgrading: none taken")
            << kPlainRef << "LOC3 9 1 12" << plainAndLoc3;
        QTest::newRow("the same contractor's at another location: none taken")
            << kPlainRef << "LOC3 8 2 11" << plainAndLoc3;
        QTest::newRow("another applicant's at its location: none taken")
            << kPlainRef << "LOC2 9 1 11"
            << QStringList{QStringLiteral("Plain Works at LOC2"), QStringLiteral("Acme Builders at LOC2")};
        QTest::newRow("a registered contractor's, another location's too: none taken")
            << kChangeInfoOldRef << "LOC2 9 1 11"
            << QStringList{QStringLiteral("Acme Builders at LOC1"), QStringLiteral("Acme Builders at LOC2")};
        QTest::newRow("the applicant's own upgrading at its location: the first taken")
            << kPlainRef << "LOC2 8 2 12" << QStringList{};
    }
    void aReferenceOfSeveralApplicantsIsTakenByNone()
    {
        QFETCH(QString, ref);
        QFETCH(QString, other);
        QFETCH(QStringList, applicants);
        const QStringList carrier = other.split(u' ');
        addApplication(carrier.at(0), carrier.at(1).toLongLong(), carrier.at(2).toLongLong(), ref,
                       carrier.at(3).toLongLong());
        DbError e;
        QString refusal;
        const std::optional<LoadedBasicInfo> found = ChangeInfoStore(cnVEK()).search(ref, &e, &refusal);
        QVERIFY2(!e, qPrintable(e.message()));
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(ref);
        w.cmdEdit->click();
        if (applicants.isEmpty()) {
            QVERIFY(found);
            QVERIFY(refusal.isEmpty());
            QVERIFY(w.cmdSave->isEnabled());
            QCOMPARE(w.bound()->app.ctrId, 8);
            QCOMPARE(w.bound()->app.regProcId, 1);
            return;
        }
        if (found)
            QFAIL(qPrintable(QStringLiteral("the search took %1/%2/%3")
                                 .arg(found->app.locCode)
                                 .arg(found->app.ctrId)
                                 .arg(found->app.regProcId)));
        QCOMPARE(refusal, changeinfo::sharedReference(ref, applicants));
        QCOMPARE(m_messages->texts(), QStringList{refusal});
        QCOMPARE(m_messages->last().icon, int(vb::Critical));
        QVERIFY2(!w.cmdSave->isEnabled(), "Edit opened an application of the reference");
        QVERIFY(!w.blnRecordFound);
        QVERIFY(!w.bound());
    }

    // The class-only path: only the applied class opens, and only it is written.
    void theClassOnlyPathOpensTheAppliedClassAlone()
    {
        // The applicant's upgrading carries the reference too, in the class the first one leaves.
        addApplication(QStringLiteral("LOC2"), 8, 2, kPlainRef, 12, kClassFive);
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdEdit->click();
        QVERIFY(w.dcbCntrctClassApp->isEnabled());
        for (QWidget* c : std::initializer_list<QWidget*>{w.txtChgName, w.txtChgRegNo, w.dcbCntrctCat})
            QVERIFY(!c->isEnabled());
        w.dcbCntrctClassApp->setBoundValue(kClassFour);
        w.cmdSave->click();
        QCOMPARE(m_messages->texts(), QStringList{changeinfo::kChanged});
        QCOMPARE(number(QStringLiteral(
                     "SELECT nClassApplied FROM regProcessing WHERE npCtrId = 8 AND npRegProcId = 1")),
                 kClassFour);
        QCOMPARE(number(QStringLiteral(
                     "SELECT nClassApplied FROM regProcessing WHERE npCtrId = 8 AND npRegProcId = 2")),
                 kClassFive);
        QCOMPARE(w.txtRefNo->text(), kPlainRef);
        QVERIFY(w.cmdEdit->isEnabled());
    }

    // A registration number or a reference pasted into its box as a clerk copies it from a letter or
    // a mail: a character he cannot see, or a letter of another alphabet among Latin ones, is refused
    // in words that say where, and the box keeps what it held; the other forms of its letters are shown,
    // searched and saved as he reads them.
    void aPastedKeyIsTakenAsAClerkReadsIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        const QString number = keytext::kRegistrationNumber;
        QTest::newRow("a number ending with a zero-width space")
            << QStringLiteral("txtChgRegNo") << QStringLiteral("R-200\u200b")
            << keytext::kInvisible.arg(number, QStringLiteral("200B"),
                                       keytext::kAfter.arg(QStringLiteral("R-200")))
            << QString();
        QTest::newRow("a number with a soft hyphen")
            << QStringLiteral("txtChgRegNo") << QStringLiteral("R\u00ad200")
            << keytext::kInvisible.arg(number, QStringLiteral("00AD"),
                                       keytext::kAfter.arg(QStringLiteral("R")))
            << QString();
        QTest::newRow("a number with a Cyrillic letter")
            << QStringLiteral("txtChgRegNo") << QStringLiteral("\u0420-200-R")
            << keytext::kMixed.arg(number, QStringLiteral("\u0420-200-R"), QStringLiteral("Cyrillic"),
                                   QStringLiteral("\u0420"), QStringLiteral("0420"), keytext::kAtStart)
            << QString();
        QTest::newRow("a number in fullwidth forms with a minus sign")
            << QStringLiteral("txtChgRegNo") << QStringLiteral("\uff32\u2212\uff12\uff10\uff10") << QString()
            << QStringLiteral("R-200");
        QTest::newRow("a reference with a zero-width joiner")
            << QStringLiteral("txtRefNo") << QStringLiteral("PFour/0042\u200d/2004")
            << keytext::kInvisible.arg(keytext::kReference, QStringLiteral("200D"),
                                       keytext::kAfter.arg(QStringLiteral("PFour/0042")))
            << QString();
        QTest::newRow("a reference in fullwidth letters")
            << QStringLiteral("txtRefNo") << QStringLiteral("\uff30\uff26our/0042/2004") << QString()
            << kChangeInfoOldRef;
    }
    void aPastedKeyIsTakenAsAClerkReadsIt()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kChangeInfoOldRef);
        const bool number = box == QLatin1String("txtChgRegNo");
        if (number)
            w.cmdEdit->click();
        else
            w.cmdSearch->click();
        auto* target = w.findChild<QLineEdit*>(box);
        QVERIFY(target && target->isEnabled());
        const QString before = target->text();
        target->setFocus();
        target->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        if (!refusal.isEmpty()) {
            QCOMPARE(m_messages->texts(), QStringList{refusal});
            QCOMPARE(target->text(), before);
            return;
        }
        QCOMPARE(m_messages->texts(), QStringList());
        QCOMPARE(target->text(), shown);
        if (!number) {
            w.cmdSearch->click();
            QVERIFY(w.blnRecordFound);
            QCOMPARE(w.bound()->app.ctrId, 7);
            return;
        }
        m_messages->answer(vb::Yes);
        w.cmdSave->click();
        QCOMPARE(m_messages->texts().constLast(), changeinfo::kChanged);
        QCOMPARE(sql(QStringLiteral("SELECT vpRegNoId FROM regContractors WHERE npCtrId = 7")).toString(),
                 shown);
    }

    // The registration number is open only where the save writes it, for a registered contractor:
    // an application not registered shows "-" in a closed box, and its save stores what the open
    // fields hold before it says so.
    void onlyARegisteredContractorsNumberIsOpen()
    {
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kChangeInfoOldRef);
        w.cmdEdit->click();
        QVERIFY(w.txtChgName->isEnabled());
        QVERIFY(w.txtChgRegNo->isEnabled());
        w.cmdCancel->click();
        w.txtRefNo->setText(kPlainRef);
        w.cmdEdit->click();
        QVERIFY(w.cmdSave->isEnabled());
        QVERIFY(w.txtChgName->isEnabled());
        QVERIFY(!w.txtChgRegNo->isEnabled());
        QCOMPARE(w.txtChgRegNo->text(), QStringLiteral("-"));
        w.txtChgName->setText(QStringLiteral("Plain Works Ltd"));
        m_messages->clear();
        m_messages->answer(vb::Yes);
        w.cmdSave->click();
        QCOMPARE(m_messages->texts().constLast(), changeinfo::kChanged);
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 8")).toString(),
                 QStringLiteral("Plain Works Ltd"));
    }

    // Edit opens the application the search showed, read again by its key: another user renamed it
    // meanwhile and gave its old reference to another location's application, which Edit neither
    // shows nor binds, nor does the save change it. A reference typed since is searched.
    void editOpensTheApplicationTheSearchShowed()
    {
        addApplication(QStringLiteral("LOC3"), 9, 1, QStringLiteral("PFour/0060/2006"));
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdSearch->click();
        QCOMPARE(w.bound()->app.ctrId, 8);
        const QString renamed = QStringLiteral("PFour/0051/2005");
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = 8"), {renamed});
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = 9"), {kPlainRef});
        w.cmdEdit->click();
        QVERIFY(w.cmdSave->isEnabled());
        QCOMPARE(w.bound()->app.ctrId, 8);
        QCOMPARE(w.txtRefNo->text(), renamed);
        QCOMPARE(w.txtChgName->text(), QStringLiteral("Plain Works"));
        w.txtChgName->setText(QStringLiteral("Plain Works Ltd"));
        m_messages->answer(vb::Yes);
        w.cmdSave->click();
        QCOMPARE(m_messages->texts().constLast(), changeinfo::kChanged);
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 8")).toString(),
                 QStringLiteral("Plain Works Ltd"));
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 9")).toString(),
                 QStringLiteral("Acme Builders"));
        QCOMPARE(w.bound()->app.ctrId, 8);
        // Another reference typed: Edit searches it.
        w.txtRefNo->setText(QStringLiteral(" %1 ").arg(kPlainRef.toLower()));
        w.cmdEdit->click();
        QCOMPARE(w.bound()->app.ctrId, 9);
    }

    // Edit whose reading of the application fails says so and opens nothing, as a failed search.
    void anEditWhoseReadFailsOpensNothing()
    {
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdSearch->click();
        QVERIFY(w.blnRecordFound);
        sql(QStringLiteral("ALTER TABLE regfUDtls RENAME TO regfudtls_away"));
        w.cmdEdit->click();
        sql(QStringLiteral("ALTER TABLE regfudtls_away RENAME TO regfUDtls"));
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(m_messages->last().icon, int(vb::Critical));
        QVERIFY(!w.blnRecordFound);
        QVERIFY(!w.cmdSave->isEnabled());
        QVERIFY(!w.framChgCtrInfo->isEnabled());
    }

    // Cancel reloads the stored values.
    void cancelReloads()
    {
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdEdit->click();
        w.txtChgName->setText(QStringLiteral("Typed"));
        w.cmdCancel->click();
        QCOMPARE(w.txtChgName->text(), QStringLiteral("Plain Works"));
        QVERIFY(w.txtRefNo->isEnabled());
        QVERIFY(!w.framChgCtrInfo->isEnabled());
    }

    // Another clerk saves the application after this window read it: the save is refused in one
    // box that names him and the time of his save (the save stamps them on the application) and
    // offers to read again; Yes shows what he stored, in viewing.
    void aRefusalNamesTheClerkWhoSavedLast()
    {
        // The reference its prefix and class give: both saves keep it.
        sql(QStringLiteral("UPDATE regProcessing SET nClassApplied = ? WHERE npCtrId = 8"), {kClassFour});
        sql(QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal)"
                " VALUES ('LOC2', ?, 'T', 'REG', 'regProcessing', 'P')"),
            {kType});
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdEdit->click();
        w.txtChgName->setText(QStringLiteral("Mine"));

        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        const std::optional<LoadedBasicInfo> read = ChangeInfoStore(*clerk1).search(kPlainRef);
        QVERIFY(read);
        BasicInfo theirs;
        theirs.app = read->app;
        theirs.path = read->path;
        theirs.name = QStringLiteral("Theirs");
        theirs.categoryId = read->category;
        theirs.classAppliedId = read->classApplied;
        theirs.oldRegNo = read->regNo;
        theirs.regNo = read->regNo;
        theirs.appRead = read->appRead;
        theirs.userId = QStringLiteral("CLERK1");
        theirs.now = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
        const RenameResult landed = RenameReferenceNo(*clerk1).save(theirs);
        QVERIFY2(landed.ok, qPrintable(landed.message + landed.error.message()));

        w.cmdSave->click();
        QCOMPARE(m_messages->count(), 2);
        QCOMPARE(m_messages->records().at(0).text, changeinfo::kConfirm);
        const QString refusal = m_messages->records().at(1).text;
        QVERIFY2(
            refusal.startsWith(QStringLiteral("Another user (CLERK1) saved the basic information of %1 on "
                                              "09/03/2026 14:05 since you opened it. Nothing was saved.")
                                   .arg(kPlainRef)),
            qPrintable(refusal));
        QVERIFY(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain));
        // Answered Yes: what he stored, in viewing.
        QCOMPARE(w.txtChgName->text(), QStringLiteral("Theirs"));
        QVERIFY(!w.cmdSave->isEnabled());
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 8")).toString(),
                 QStringLiteral("Theirs"));
    }

    // Another clerk renames the application's reference (or removes the application) after this
    // window read it: the save is refused in one box that offers to read again, as every refusal
    // over another clerk's change does. Yes, or No and then Cancel, shows the application as stored
    // under the reference it carries now, and the next save lands; one removed is cleared from the
    // screen and named. Nothing refused stays on the screen as if stored, and no box says the
    // reference was not found.
    void aRenameByAnotherClerkIsRefusedAndReadsAgain_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("readAgain"); // Yes to reading again; else No, then Cancel
        for (const bool removed : {false, true})
            for (const bool readAgain : {true, false})
                QTest::addRow("%s, %s", removed ? "removed" : "renamed",
                              readAgain ? "read again" : "kept, then Cancel")
                    << removed << readAgain;
    }
    void aRenameByAnotherClerkIsRefusedAndReadsAgain()
    {
        QFETCH(bool, removed);
        QFETCH(bool, readAgain);
        // The reference its prefix and class give: this clerk's save keeps it.
        sql(QStringLiteral("UPDATE regProcessing SET nClassApplied = ? WHERE npCtrId = 8"), {kClassFour});
        sql(QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal)"
                " VALUES ('LOC2', ?, 'T', 'REG', 'regProcessing', 'P')"),
            {kType});
        const QString renamed = QStringLiteral("PFour/0099/2005");
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kPlainRef);
        w.cmdEdit->click();
        w.txtChgName->setText(QStringLiteral("Mine"));
        w.dcbCntrctCat->setBoundValue(kOtherCategory);

        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        if (removed)
            sql(QStringLiteral("DELETE FROM regProcessing WHERE npCtrId = 8"), {}, clerk1.get());
        else
            sql(QStringLiteral(
                    "UPDATE regProcessing SET vCtrRefNo = ?, vAppName = 'Theirs' WHERE npCtrId = 8"),
                {renamed}, clerk1.get());
        m_messages->clear();
        m_messages->answer(vb::Yes); // save the changes?
        m_messages->answer(readAgain ? vb::Yes : vb::No);
        w.cmdSave->click();
        // Read again: where it is now, told in a third box.
        QCOMPARE(m_messages->count(), readAgain ? 3 : 2);
        QVERIFY(m_messages->records().at(0).text.startsWith(changeinfo::kConfirm));
        QCOMPARE(m_messages->records().at(1).text,
                 renametext::kChangedMeanwhile + QStringLiteral("\n\n") + readchecktext::kReadAgain);
        if (!readAgain) {
            // No: what was typed stays, in editing; Cancel then drops it.
            QCOMPARE(w.txtChgName->text(), QStringLiteral("Mine"));
            QVERIFY(w.cmdSave->isEnabled());
            w.cmdCancel->click();
        }
        QVERIFY(!m_messages->texts().contains(changeinfo::kNotFound));
        QVERIFY(!w.cmdSave->isEnabled());
        QVERIFY(!w.framChgCtrInfo->isEnabled());
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Mine'")).toInt(),
                 0);
        if (removed) {
            QCOMPARE(m_messages->last().text, referencetext::kGoneMeanwhile.arg(kPlainRef));
            for (QLineEdit* box : {w.txtRefNo, w.txtChgName, w.txtChgRegNo})
                QCOMPARE(box->text(), QString());
            QVERIFY(!w.dcbCntrctCat->boundValue().isValid());
            QVERIFY(!w.blnRecordFound);
            return;
        }
        QCOMPARE(m_messages->last().text, referencetext::kNowUnder.arg(kPlainRef, renamed));
        QCOMPARE(w.txtRefNo->text(), renamed);
        QCOMPARE(w.txtChgName->text(), QStringLiteral("Theirs"));
        QCOMPARE(w.dcbCntrctCat->boundValue().toLongLong(), kCategory);

        // The application read again is the one bound: its next save lands under its new reference.
        m_messages->clear();
        w.cmdEdit->click();
        w.txtChgName->setText(QStringLiteral("Mine again"));
        m_messages->answer(vb::Yes);
        w.cmdSave->click();
        QCOMPARE(m_messages->texts(), (QStringList{changeinfo::kConfirm, changeinfo::kChanged}));
        QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 8")).toString(),
                 QStringLiteral("Mine again"));
        QCOMPARE(w.txtRefNo->text(), renamed);
    }

    // A registered contractor's basic information: another clerk saves a column this window's save
    // writes (of the application, or the firm profile's category when the clerk changes it) after
    // it was read; the save is refused in one box that names the record and asks to read again,
    // and his value stays. A profile category the clerk leaves as it was is not written at all:
    // his change of it stays, and the profile keeps his stamp.
    void aRegisteredSaveComparesEveryColumnItWrites_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("changeCategory");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString basic =
            QStringLiteral("Another user saved the basic information of %1 since you opened it.")
                .arg(kChangeInfoOldRef);
        QTest::newRow("the application's name")
            << "UPDATE regProcessing SET vAppName = 'THEIRS' WHERE npCtrId = 7" << QVariantList() << false
            << basic << "SELECT vAppName FROM regProcessing WHERE npCtrId = 7"
            << "THEIRS";
        QTest::newRow("the application's category")
            << "UPDATE regProcessing SET nCategoryId = ? WHERE npCtrId = 7" << QVariantList{kOtherCategory}
            << false << basic << "SELECT nCategoryId FROM regProcessing WHERE npCtrId = 7"
            << "2";
        QTest::newRow("the application's approval date")
            << "UPDATE regProcessing SET dApprovedDate = ? WHERE npCtrId = 7"
            << QVariantList{sqlDate(QDate(2021, 5, 6))} << false << basic
            << "SELECT dApprovedDate FROM regProcessing WHERE npCtrId = 7"
            << "2021-05-06";
        QTest::newRow("the application's approved class")
            << "UPDATE regProcessing SET nClassApproved = ? WHERE npCtrId = 7" << QVariantList{kClassFive}
            << false << basic << "SELECT nClassApproved FROM regProcessing WHERE npCtrId = 7"
            << "5";
        QTest::newRow("the firm profile's category, changed by both")
            << "UPDATE regfUDtls SET nCategoryId = ?, vfkUserId = 'CLERK1', dLast_Update_date = ?"
            << QVariantList{kOtherCategory, sqlDate(QDate(2026, 3, 9))} << true
            << QStringLiteral(
                   "Another user (CLERK1) saved the firm profile of %1 on 09/03/2026 since you opened "
                   "it.")
                   .arg(kChangeInfoOldRef)
            << "SELECT vfkUserId FROM regfUDtls"
            << "CLERK1";
        QTest::newRow("the firm profile's category, left by this clerk: not written")
            << "UPDATE regfUDtls SET nCategoryId = ?, vfkUserId = 'CLERK1', dLast_Update_date = ?"
            << QVariantList{kOtherCategory, sqlDate(QDate(2026, 3, 9))} << false << QString()
            << "SELECT vfkUserId || '/' || CAST(nCategoryId AS VARCHAR(9)) FROM regfUDtls"
            << "CLERK1/2";
    }
    void aRegisteredSaveComparesEveryColumnItWrites()
    {
        QFETCH(QString, theirs);
        QFETCH(QVariantList, values);
        QFETCH(bool, changeCategory);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The reference its prefix and classes give: the save keeps it.
        sql(QStringLiteral("UPDATE regProcessing SET dApprovedDate = ? WHERE npCtrId = 7"),
            {sqlDate(QDate(2020, 2, 3))});
        sql(QStringLiteral(
                "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nCategoryId, vfkUserId,"
                " dLast_Update_date) VALUES ('LOC1', 7, ?, 11, ?, 'CREATOR', ?)"),
            {kChangeInfoOldRef, kCategory, sqlDate(QDate(2026, 1, 2))});
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kChangeInfoOldRef);
        w.cmdEdit->click();
        QVERIFY(w.cmdSave->isEnabled());
        w.txtChgName->setText(QStringLiteral("Mine"));
        if (changeCategory)
            QVERIFY(w.dcbCntrctCat->setBoundValue(kOtherCategory));

        auto clerk1 = extraConnection(QStringLiteral("clerk1"));
        sql(theirs, values, clerk1.get());
        m_messages->clear();
        m_messages->answer(vb::Yes); // save the changes?
        m_messages->answer(vb::No);  // read again?
        w.cmdSave->click();
        QCOMPARE(sql(stored).toString().trimmed(), expected);
        if (said.isEmpty()) {
            QCOMPARE(m_messages->texts(), (QStringList{changeinfo::kConfirm, changeinfo::kChanged}));
            QCOMPARE(sql(QStringLiteral("SELECT vAppName FROM regProcessing WHERE npCtrId = 7")).toString(),
                     QStringLiteral("Mine"));
            QCOMPARE(toDate(sql(QStringLiteral("SELECT dLast_Update_date FROM regfUDtls"))),
                     QDate(2026, 3, 9));
            return;
        }
        QCOMPARE(m_messages->count(), 2);
        const QString refusal = m_messages->records().at(1).text;
        QVERIFY2(refusal.startsWith(said + QStringLiteral(" Nothing was saved.")), qPrintable(refusal));
        QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vAppName = 'Mine'")).toInt(),
                 0);
        // No: what was typed stays, in editing.
        QCOMPARE(w.txtChgName->text(), QStringLiteral("Mine"));
        QVERIFY(w.cmdSave->isEnabled());
    }

    // A registered contractor's application approved on 21/11/2023; the window shows the register's
    // date of registration (03/02/2020) as the approval date. A save writes what the clerk changed:
    // the name alone leaves both dates, a date he changes goes to both, and a save of nothing
    // writes no row, so the application keeps its last writer.
    void aSaveWritesOnlyWhatTheClerkChanged_data()
    {
        QTest::addColumn<QString>("typed");      // "name", "date" or "nothing"
        QTest::addColumn<QDate>("approved");     // the application's dApprovedDate after the save
        QTest::addColumn<QDate>("registered");   // the register's dYearOfReg after the save
        QTest::addColumn<QString>("lastWriter"); // the application's vfkUserId after the save
        QTest::addColumn<QString>("name");       // the application's name after the save
        const QDate approved(2023, 11, 21), registered(2020, 2, 3), typed(2022, 1, 10);
        QTest::newRow("the name alone: the approval date is not taken from the register")
            << "name" << approved << registered << QStringLiteral("CLERK") << QStringLiteral("Mine");
        QTest::newRow("the date changed: both dates take it")
            << "date" << typed << typed << QStringLiteral("CLERK") << QStringLiteral("Acme Registered");
        QTest::newRow("nothing changed: no row written")
            << "nothing" << approved << registered << QStringLiteral("CREATOR")
            << QStringLiteral("Acme Registered");
    }
    void aSaveWritesOnlyWhatTheClerkChanged()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, approved);
        QFETCH(QDate, registered);
        QFETCH(QString, lastWriter);
        QFETCH(QString, name);
        sql(QStringLiteral(
                "UPDATE regProcessing SET vAppName = 'Acme Registered', dApprovedDate = ?, vfkUserId = "
                "'CREATOR' WHERE npCtrId = 7"),
            {sqlDate(QDate(2023, 11, 21))});
        signIn(QStringLiteral("LOC1"), QStringLiteral("CLERK"));
        frmChangeInfo w;
        w.show();
        w.txtRefNo->setText(kChangeInfoOldRef);
        w.cmdEdit->click();
        QVERIFY(w.cmdSave->isEnabled());
        QCOMPARE(w.dtpAppDate->date(), QDate(2020, 2, 3));
        if (typed == QLatin1String("name"))
            w.txtChgName->setText(QStringLiteral("Mine"));
        else if (typed == QLatin1String("date"))
            w.dtpAppDate->setDate(QDate(2022, 1, 10));
        m_messages->clear();
        m_messages->answer(vb::Yes); // save the changes?
        w.cmdSave->click();
        QCOMPARE(m_messages->texts(), (QStringList{changeinfo::kConfirm, changeinfo::kChanged}));
        const QString app = QStringLiteral(" FROM regProcessing WHERE npCtrId = 7");
        QCOMPARE(toDate(sql(QStringLiteral("SELECT dApprovedDate") + app)), approved);
        QCOMPARE(toDate(sql(QStringLiteral("SELECT dYearOfReg FROM regContractors WHERE npCtrId = 7"))),
                 registered);
        QCOMPARE(sql(QStringLiteral("SELECT vfkUserId") + app).toString().trimmed(), lastWriter);
        QCOMPARE(sql(QStringLiteral("SELECT vAppName") + app).toString(), name);
        QCOMPARE(sql(QStringLiteral("SELECT vCtrName FROM regContractors WHERE npCtrId = 7")).toString(),
                 name);
    }

    // On the office server, a clerk with the registration right who neither sent nor received the
    // file's movements changes the application's basic information: a new reference takes the
    // movements with it, an unchanged one touches them not at all, and no box shows the server's
    // words.
    void aClerkRenamesAnApplicationWhoseFileMoved()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("the movements' rights are the server's");
        const ServerUsers users = setUpServerUsers();
        m_serverUsers = true;
        const QString ref = QStringLiteral("PFour/0060/2006");
        addApplication(QStringLiteral("BR1"), 9, 1, ref);
        sql(QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, vPreFixVal)"
                " VALUES ('BR1', ?, 'T', 'REG', 'regProcessing', 'P')"),
            {kType});
        sql(QStringLiteral(
                "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks,"
                " nfkSentto, vRemarks) VALUES ('BR1', ?, ?, 7, 'sent', 8, 'NA')"),
            {ref, sqlDate(QDate(2026, 2, 2))});
        const QString movement = sql(QStringLiteral("SELECT npFileMvmtId FROM regFileMvmtDtls")).toString();
        signIn(QStringLiteral("BR1"), users.clerk.id);
        Connection::setSessionLogin(roles::roleName(users.clerk.id), users.clerk.password);
        VEKDatEnv::instance().setDataSource(userlessDataSource());
        DbError e;
        QVERIFY2(cnVEK().open(&e), qPrintable(e.message()));
        QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT session_user")).toString(),
                 roles::roleName(users.clerk.id));

        frmChangeInfo w;
        w.show();
        // The name alone: the reference stays, and so do its movements.
        w.txtRefNo->setText(ref);
        w.cmdEdit->click();
        w.txtChgName->setText(QStringLiteral("Acme Renamed"));
        w.cmdSave->click();
        QCOMPARE(m_messages->texts(), (QStringList{changeinfo::kConfirm, changeinfo::kChanged}));
        // Another class: a new reference, and the movements follow it.
        m_messages->clear();
        w.cmdEdit->click();
        w.dcbCntrctClassApp->setBoundValue(kClassFive);
        w.cmdSave->click();
        const QString newRef = w.txtRefNo->text();
        QVERIFY2(newRef != ref, qPrintable(m_messages->texts().join(u'|')));
        QCOMPARE(m_messages->texts(),
                 (QStringList{changeinfo::confirmRename(ref, newRef), changeinfo::kChanged}));
        QCOMPARE(sql(QStringLiteral("SELECT vRefNo FROM regFileMvmtDtls WHERE npFileMvmtId = ?"), {movement})
                     .toString(),
                 newRef);
        QCOMPARE(sql(QStringLiteral("SELECT nfkSenderId FROM regFileMvmtDtls")).toInt(), 7);
        QCOMPARE(sql(QStringLiteral("SELECT vfkUserId FROM regProcessing WHERE npCtrId = 9")).toString(),
                 users.clerk.id);
        // Nothing else of a movement follows an application: the clerk's own change of one is the
        // server's refusal, told in words.
        QVERIFY(!cnVEK().exec(QStringLiteral("UPDATE regFileMvmtDtls SET vRefNo = ?, nfkSentto = 42"), {ref},
                              &e));
        QCOMPARE(e.number, QStringLiteral("42501"));
        QVERIFY2(e.userText().startsWith(dbtext::kNoRight), qPrintable(e.userText()));
        QVERIFY2(!e.userText().contains(QStringLiteral("CONTEXT")) &&
                     !e.userText().contains(QStringLiteral("ERROR")),
                 qPrintable(e.userText()));
    }

    // A clerk's road from the main window: item 33, pick, Edit, approved class, Save, Yes; the
    // new reference is shown and the application's rows are found under it.
    void aClerksRoadThroughTheMainWindow()
    {
        addReferenceRows(QStringLiteral("LOC1"), 7, 1, kChangeInfoOldRef);
        MDIVekReg main;
        main.show();
        Dialogs dialogs;
        QString caption, shownRef, listCaption;
        QStringList listed;
        QSize size;
        QSize designed;
        dialogs.then([&](QDialog* dialog) {
            auto* w = qobject_cast<frmChangeInfo*>(dialog);
            if (!w)
                qFatal("not the change window");
            caption = w->windowTitle();
            size = w->size();
            designed = twips(5910, 5490, w->font()).expandedTo(w->minimumSizeHint());
            w->cmdList->click();
            w->cmdEdit->click();
            w->dcbClassApprove->setBoundValue(kClassFive);
            m_messages->answer(vb::Yes);
            w->cmdSave->click();
            shownRef = w->txtRefNo->text();
            dialog->reject();
            return dialog->result();
        });
        dialogs.then(pick(kChangeInfoOldRef, &listCaption, &listed));
        main.menuItem(QStringLiteral("mnuTrans"), 33)->trigger();
        QCOMPARE(dialogs.shown(), 2);
        QCOMPARE(caption, changeinfo::kCaption);
        QCOMPARE(size, designed);
        QCOMPARE(listCaption, changeinfo::kListCaption);
        QCOMPARE(listed.size(), 2);
        const QString newRef = QStringLiteral("PFive/0042/2004");
        QCOMPARE(m_messages->texts(),
                 (QStringList{changeinfo::confirmRename(kChangeInfoOldRef, newRef), changeinfo::kChanged}));
        QCOMPARE(m_messages->records().first().title, changeinfo::kTitle);
        QCOMPARE(shownRef, newRef);
        const QMap<QString, qint64> under = rowsHolding(newRef);
        for (auto it = under.cbegin(); it != under.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(number(QStringLiteral("SELECT nfkClassId FROM regContractors WHERE vpRegNoId = 'R-100'")),
                 kClassFive);
    }

    // The deletion process opens from item 22 as a layout: its search changes nothing.
    void theDeletionProcessIsALayout()
    {
        MDIVekReg main;
        main.show();
        main.menuItem(QStringLiteral("mnuTrans"), 22)->trigger();
        auto* w = main.findChild<frmDeletionProcess*>();
        QVERIFY(w);
        QCOMPARE(w->window()->windowTitle().isEmpty(), false);
        QCOMPARE(w->DTPicker1->displayFormat(), QStringLiteral("yyyy"));
        QStringList captions;
        for (int c = 0; c < w->dgdDeleteContractor->model()->columnCount(); ++c)
            captions << w->dgdDeleteContractor->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"SNo.", "Name of the Contractor", "Category", "Type ", "Class",
                                        "Date of First Reminder", "Date of Second Reminder",
                                        "Date of Int. to Delete"}));
        QCOMPARE(w->dgdDeleteContractor->columnWidth(1), twips(2445, w->dgdDeleteContractor->font()));
        QApplication::processEvents();
        if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
            w->window()->grab().save(shots + QStringLiteral("/frmDeletionProcess.png"));
        QVERIFY2(cutHeaderCaptions(w->dgdDeleteContractor).isEmpty(),
                 qPrintable(cutHeaderCaptions(w->dgdDeleteContractor).join(u'\n')));
        w->DTPicker1->setDate(QDate(2024, 1, 1));
        w->cmdSearch->click();
        QCOMPARE(w->dgdDeleteContractor->model()->rowCount(), 0);
        QVERIFY(!w->Command3->isEnabled());
        QVERIFY(!w->cmdCancel->isEnabled());
        QCOMPARE(w->Command3->text(), QStringLiteral("Confirm &Delete"));
        QCOMPARE(m_messages->count(), 0);
    }

private:
    std::unique_ptr<Messages> m_messages;
    bool m_serverUsers = false;
};

VEK_TEST_MAIN(TestChangeInfoWindow)
#include "tst_changeinfowindow.moc"
