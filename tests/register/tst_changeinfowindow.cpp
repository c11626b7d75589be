#include "TestSupport.h"
#include "WindowDriver.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "register/frmChangeInfo.h"
#include "register/frmDeletionProcess.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"
#include "tests/register/RegisterFixture.h"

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
    void cleanup() { m_messages.reset(); }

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

    // The class-only path: only the applied class opens, and only it is written.
    void theClassOnlyPathOpensTheAppliedClassAlone()
    {
        addApplication(QStringLiteral("LOC3"), 9, 1, kPlainRef, 12);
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
        QCOMPARE(number(QStringLiteral("SELECT nClassApplied FROM regProcessing WHERE npCtrId = 8")),
                 kClassFour);
        QCOMPARE(number(QStringLiteral("SELECT nClassApplied FROM regProcessing WHERE npCtrId = 9")),
                 kClassFour);
        QCOMPARE(w.txtRefNo->text(), kPlainRef);
        QVERIFY(w.cmdEdit->isEnabled());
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
        dialogs.then([&](QDialog* dialog) {
            auto* w = qobject_cast<frmChangeInfo*>(dialog);
            if (!w)
                qFatal("not the change window");
            caption = w->windowTitle();
            size = w->size();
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
        QCOMPARE(size, QSize(5910 / 15, 5490 / 15));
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
        QCOMPARE(w->dgdDeleteContractor->columnWidth(1), 2445 / 15);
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
};

VEK_TEST_MAIN(TestChangeInfoWindow)
#include "tst_changeinfowindow.moc"
