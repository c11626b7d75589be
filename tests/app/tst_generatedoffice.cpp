// An office filled by vekgen, as a clerk meets it: every registered window opens on it without a
// refusal, the first new rows of the code windows whose keys the database counts are saved, and a
// generated application passes its window's checks as it stands.

#include "EveryWindow.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/MasterDriver.h"

#include "Generator.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmIndExp.h"
#include "masters/GridMaster.h"
#include "platform/ui/FlexGrid.h"
#include "shell/VEKDatEnv.h"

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

VEK_TEST_MAIN(TestGeneratedOffice)
#include "tst_generatedoffice.moc"
