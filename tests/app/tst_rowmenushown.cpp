// What the clerk sees on a real X display of the row menu and of a grid's editor, on an office filled
// by vekgen: the right button over a banker who is not the current row, the menu, and the Delete
// question naming that banker; the class limits' editor opened over a limit of ten digits, showing
// them whole. Each is saved as a screenshot.

#include "AppWindowDriver.h"
#include "BoxShot.h"
#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "StoredRecordDrives.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/FlexGrid.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/Main.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

class TestRowMenuShown : public QObject
{
    Q_OBJECT
public:
    explicit TestRowMenuShown(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_SKIP_UNLESS_MANAGED(m_x);
        setUpApplication();
        everyWindowName();
    }
    void initTestCase_data() { addEngines(); }
    void init() { generateOffice(); }

    void theDeleteQuestionNamesTheBankerPointedAt();
    void theLimitEditorShowsTheTenDigitsWhole();

private:
    XSession* m_x;
};

void TestRowMenuShown::theDeleteQuestionNamesTheBankerPointedAt()
{
    const QString ref = generatedText(QStringLiteral(
        "SELECT p.vCtrRefNo FROM regProcessing p WHERE p.npApplTypeId = 12 AND EXISTS (SELECT 1 FROM "
        "regTFUregBank b WHERE b.npCtrId = p.npCtrId AND b.vfkRefNo = p.vCtrRefNo) ORDER BY p.npCtrId, "
        "p.npRegProcId"));
    QVERIFY(!ref.isEmpty());
    sql(QStringLiteral(
            "INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, vBankName, vBankAdd1) "
            "SELECT cpLocCode, npCtrId, vfkRefNo, npApplTypeID, 'Harbour Savings Bank', 'Quay Street' "
            "FROM regTFUregBank WHERE vfkRefNo = ? AND npBankID = (SELECT MIN(npBankID) FROM "
            "regTFUregBank WHERE vfkRefNo = ?)"),
        {ref, ref});
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> d(QStringLiteral("frmFstRegUpgrdApplicantDetails"),
                                                      nullptr);
    // Shown where the program places it, as the clerk sees it.
    d.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.w.get(), kWaitMs));
    QVERIFY(m_x->waitUntilFramed(d.w.get()));
    {
        Messages before; // boxes before the question are answered unseen
        d.edit(ref);
    }
    DetailGridView* view = d.f()->bankers->view();
    EditableDetailGrid* m = d.f()->bankers->model();
    const int rows = m->recordset()->recordCount();
    QVERIFY(rows >= 2);
    const int name = m->columnOfField(QStringLiteral("vBankName"));
    const int pointed = rows - 1;
    QCOMPARE(m->index(pointed, name).data().toString(), QStringLiteral("Harbour Savings Bank"));
    view->setCurrentIndex(m->index(0, name));
    const QString current = m->index(0, name).data().toString();

    const QPoint at = view->visualRect(m->index(pointed, name)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu, kWaitMs));
    m_x->shootScreen(menu, QStringLiteral("row-menu-over-a-banker"));
    QCOMPARE(view->currentIndex().row(), pointed);
    // The question, answered No: nothing is deleted.
    const BoxShot box(*m_x, QStringLiteral("row-menu-delete-question"), QMessageBox::No);
    d.f()->gridMenu->mnuDel->trigger();
    menu->hide();
    QVERIFY2(!box.path().isEmpty(), qPrintable(box.why()));
    QVERIFY2(box.text().startsWith(detailgridtext::kConfirmDelete), qPrintable(box.text()));
    QVERIFY2(box.text().contains(QStringLiteral("Harbour Savings Bank")), qPrintable(box.text()));
    QVERIFY2(!box.text().contains(current), qPrintable(box.text()));
    QCOMPARE(m->recordset()->recordCount(), rows);
}

void TestRowMenuShown::theLimitEditorShowsTheTenDigitsWhole()
{
    {
        Messages stored; // the limit of today stored first, its box answered unseen
        classLimitsOfToday();
    }
    sql(QStringLiteral(
            "UPDATE regClassLimit SET nLimitAmt = 1234567890 WHERE cpLocCode = ? AND dWef_date = ?"),
        {kGeneratedOffice, sqlDate(QDate::currentDate())});
    auto w = classLimitsOfToday();
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("1,234,567,890.00"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    QVERIFY(m_x->waitUntilFramed(w.get()));
    Messages boxes;
    w->cmdEdit->click();
    w->msfGrid->setCurrentCell(2, 1);
    w->msfGrid->setCurrentCell(1, 1);
    QVERIFY(w->txtHidden->isVisible());
    QCOMPARE(w->txtHidden->text(), QStringLiteral("1234567890"));
    const QFontMetrics fm = w->txtHidden->fontMetrics();
    QVERIFY2(fm.horizontalAdvance(w->txtHidden->text()) < w->txtHidden->width(),
             "the digits do not show whole");
    m_x->shootScreen(w.get(), QStringLiteral("class-limit-editor-over-ten-digits"));
    w->msfGrid->setCurrentCell(1, 2);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w->msfGrid->textMatrix(1, 1), QStringLiteral("1,234,567,890.00"));
}

VEK_X_TEST_MAIN(TestRowMenuShown)
#include "tst_rowmenushown.moc"
