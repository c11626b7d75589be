// An office filled by vekgen, as a clerk meets it: every registered window opens on it without a
// refusal, every code-table window saves a new row (those whose keys the database counts too), and
// a generated upgrading, temporary application and its directors' biodata pass their windows'
// checks as they stand.

#include "EveryWindow.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/biodata/BiodataDriver.h"
#include "tests/masters/MasterDriver.h"

#include "Generator.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataTexts.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmIndExp.h"
#include "masters/GridMaster.h"
#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/VEKDatEnv.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kGeneratedOffice = QStringLiteral("HQ");

qint64 generatedCount(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        qFatal("%s", qPrintable(e.message()));
    return v.toLongLong();
}

} // namespace

class TestGeneratedOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn(kGeneratedOffice);
        GeneratorOptions options;
        options.contractors = 12;
        options.applications = 60;
        options.location = kGeneratedOffice;
        DbError e;
        QVERIFY2(Generator(cnVEK(), options).run(nullptr, &e), qPrintable(e.message()));
    }

    void everyWindowOpensWithoutARefusal();
    void theFirstNewRowsOfCountedKeysAreSaved();
    void aGeneratedUpgradingIsSavedAsItStands();
    void aGeneratedTemporaryApplicationIsSavedAsItStands();
    void everyCodeWindowSavesANewRow();
};

// No window answers its opening on generated data with a message (a database refusal, a code it
// cannot find); a window that opens a dialog of its own has it closed.
void TestGeneratedOffice::everyWindowOpensWithoutARefusal()
{
    Messages boxes;
    Dialogs dialogs;
    for (int i = 0; i < 8; ++i)
        dialogs.then([](QDialog*) { return int(QDialog::Rejected); });
    QStringList refused;
    forEveryWindow(true, [&](const QString& name, QWidget*) {
        for (const MessageRecord& m : boxes.records())
            refused << name + QStringLiteral(": ") + m.text;
        boxes.clear();
    });
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
}

// The experience conditions, the criteria items and the qualifications take their keys from the
// database's counters, which the generator's own keys must not have overtaken.
void TestGeneratedOffice::theFirstNewRowsOfCountedKeysAreSaved()
{
    Messages boxes;
    const qint64 conditions = generatedCount(QStringLiteral("SELECT COUNT(*) FROM regIndExp"));
    {
        auto w = openRegistered<frmIndExp>(QStringLiteral("frmIndExp"));
        QVERIFY(w);
        w->cmdNew->click();
        const int row = w->msfGrid->rows() - 1;
        w->msfGrid->setCurrentCell(row, 1);
        w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral(">")));
        w->msfGrid->setCurrentCell(row, 2);
        w->txtHidden->setText(QStringLiteral("15"));
        w->msfGrid->setCurrentCell(row, 1);
        w->cmdSave->click();
    }
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regIndExp")), conditions + 1);

    for (const auto& [name, text] :
         {std::pair{"frmQualificationMaster", "DEGREE IN LAW"}, std::pair{"frmCriteriaDetails", "PLANNER"}}) {
        auto w = openRegistered<frmGridMaster>(QLatin1String(name));
        QVERIFY(w);
        if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
            items->cmbType->setCurrentIndex(items->cmbType->findData(1));
            items->cmbCrtGroup->setBoundValue(34);
        }
        MasterDriver d(w.get());
        boxes.clear();
        d.click("cmdNew");
        QVERIFY(d.typeNew(w->config().descField, QLatin1String(text)));
        d.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});
        QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                    .arg(w->config().table, w->config().descField),
                                {QLatin1String(text)}),
                 qint64(1));
    }
}

// An upgrading as vekgen writes it: found by its reference, edited and saved without a word but
// the notice of the save.
void TestGeneratedOffice::aGeneratedUpgradingIsSavedAsItStands()
{
    DbError e;
    const QString ref =
        cnVEK()
            .scalar(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 12 "
                                   "AND cpLocCode = ? ORDER BY npCtrId, npRegProcId LIMIT 1"),
                    {kGeneratedOffice}, &e)
            .toString();
    QVERIFY2(!ref.isEmpty(), qPrintable(e.message()));
    auto w = openRegistered<frmFstRegUpgrdApplicantDetails>(QStringLiteral("frmFstRegUpgrdApplicantDetails"));
    QVERIFY(w);
    Messages boxes;
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{applicanttext::kSaved});
}

// A foreign contractor's temporary application as vekgen writes it, and the biodata of each of its
// directors: found by the reference (and the director), edited and saved without a word but the
// notice of the save.
void TestGeneratedOffice::aGeneratedTemporaryApplicationIsSavedAsItStands()
{
    DbError e;
    const QString ref =
        cnVEK()
            .scalar(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 13 "
                                   "AND cpLocCode = ? ORDER BY npCtrId, npRegProcId LIMIT 1"),
                    {kGeneratedOffice}, &e)
            .toString();
    QVERIFY2(!ref.isEmpty(), qPrintable(e.message()));
    auto w = openRegistered<frmTempRegApplicantDetails>(QStringLiteral("frmTempRegApplicantDetails"));
    QVERIFY(w);
    Messages boxes;
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    w->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{tempregtext::kSaved});

    QSqlQuery q(cnVEK().database());
    QVERIFY(cnVEK().exec(q,
                         QStringLiteral("SELECT npSno FROM regTFURegShareholders WHERE cpLocCode = ? AND "
                                        "vfkRefNo = ? ORDER BY npSno"),
                         {kGeneratedOffice, ref}, &e));
    QStringList directors;
    while (q.next())
        directors << q.value(0).toString();
    QCOMPARE(directors.size(), 2);
    for (const QString& sno : directors) {
        biodata::BiodataDriver d(biodata::kDirector);
        boxes.clear();
        d.search(ref, sno);
        d.click("cmdEdit");
        d.click("cmdSave");
        QVERIFY2(boxes.texts() == QStringList{xtext::biodata::kSaved},
                 qPrintable(sno + QLatin1Char(' ') + boxes.texts().join(QLatin1Char('|'))));
    }
    QCOMPARE(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regPBDtls WHERE cpLocCode = ? AND vfkRefNo = ? "
                                      "AND nRACity IS NOT NULL AND nPoCityId IS NOT NULL"),
                       {kGeneratedOffice, ref}),
        qint64(2));
}

// Every code-table window of the generated office takes a new row as a clerk types it: a
// description (and the number the window asks for) saved with the notice of the save, stored once.
void TestGeneratedOffice::everyCodeWindowSavesANewRow()
{
    Messages boxes;
    QStringList covered, failed;
    int n = 0;
    for (const QString& name : everyWindowName()) {
        auto w = openRegistered<frmGridMaster>(name);
        if (!w)
            continue;
        if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
            items->cmbType->setCurrentIndex(items->cmbType->findData(1));
            items->cmbCrtGroup->setBoundValue(34);
        }
        // The windows whose rows belong to a chosen parent: the home country, the first group.
        QString saved = gridmaster::kSaved;
        if (auto* regions = qobject_cast<frmRegion*>(w.get())) {
            regions->dcbCountry->setBoundValue(1);
            saved = region::kSaved;
        }
        if (auto* afterInspection = qobject_cast<frmAfterInspMaster*>(w.get()))
            afterInspection->cmbCrtGroup->setCurrentIndex(0);
        const GridMasterConfig& c = w->config();
        if (c.descField.isEmpty())
            continue; // a record window on the grid kit, not a code table
        const QString text = QStringLiteral("GENERATED %1").arg(++n);
        MasterDriver d(w.get());
        boxes.clear();
        d.click("cmdNew");
        const int row = d.records();
        bool typed = d.type(row, c.descField, text);
        if (!c.numberField.isEmpty())
            typed = d.type(row, c.numberField, QStringLiteral("7")) && typed;
        if (!c.flagField.isEmpty())
            typed = d.type(row, c.flagField, QStringLiteral("N")) && typed;
        if (name == QLatin1String("frmcriteriamaster")) { // a group neither of a checklist nor distributed
            for (const char* flag : {"cChkLstGrp", "cDistCrit"})
                typed = d.type(row, QLatin1String(flag), QStringLiteral("N")) && typed;
        }
        d.click("cmdSave");
        DbError e;
        const qint64 stored =
            cnVEK()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.descField),
                        {text}, &e)
                .toLongLong();
        if (typed && boxes.texts() == QStringList{saved} && stored == 1)
            covered << name;
        else
            failed << QStringLiteral("%1: typed %2, stored %3, said %4")
                          .arg(name + QLatin1Char(' ') + c.table + QLatin1Char('.') + c.descField +
                               QLatin1Char(' ') + e.message())
                          .arg(typed)
                          .arg(stored)
                          .arg(boxes.texts().join(QLatin1Char('|')));
    }
    // The code tables kept through the grid kit, each met above.
    QStringList codeWindows{QStringLiteral("frmappltype"),        QStringLiteral("frmcntctstatus"),
                            QStringLiteral("frmcntrctclass"),     QStringLiteral("frmcountrymaster"),
                            QStringLiteral("frmcriteriadetails"), QStringLiteral("frmdocumentmaster"),
                            QStringLiteral("frmmregstatus"),      QStringLiteral("frmqualificationmaster"),
                            QStringLiteral("frmregstatus"),       QStringLiteral("frmafterinspmaster"),
                            QStringLiteral("frmcntrctcategory"),  QStringLiteral("frmcriteriamaster"),
                            QStringLiteral("frmregion")};
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    covered.sort();
    codeWindows.sort();
    QCOMPARE(covered, codeWindows);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
}

VEK_TEST_MAIN(TestGeneratedOffice)
#include "tst_generatedoffice.moc"
