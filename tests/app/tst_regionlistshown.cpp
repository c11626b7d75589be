// The applicant window's Region list as a clerk sees it on a real X display: a local firm's list
// names the country of each region whose name another region bears and leads with the board's
// own country. The open list is saved as a screenshot of the whole screen.

#include "TestSupport.h"
#include "WindowDriver.h"
#include "XSession.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "platform/ui/DataCombo.h"
#include "shell/Main.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using namespace vek::test;

namespace vek {
void registerApplicant();
} // namespace vek

class TestRegionListShown : public QObject
{
    Q_OBJECT
public:
    // The session is borrowed: nothing here deletes it, and it must outlive the test object.
    explicit TestRegionListShown(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_SKIP_UNLESS_MANAGED(m_x);
        setUpApplication();
        registerApplicant();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName, CurrencyCode) VALUES"
                           " (1, 'United Kingdom', 'GBP'), (2, 'Tanzania', 'TZS')"));
        // TZS is the currency given above to Tanzania alone, so this row points at country 2,
        // whose regions are expected first.
        sql(QStringLiteral(
            "INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('TZS', 1)"));
        // Arusha is stored for both countries, so both entries need the country's name; the other
        // three stay bare. Ordering by country code would put country 1 first, and ordering by
        // region name alone would put the two Arushas together, so either mistake fails the
        // comparison.
        sql(QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES"
                           " (1, 'Arusha', 2), (2, 'Dodoma', 2), (3, 'Mwanza', 2), (4, 'Arusha', 1),"
                           " (5, 'London', 1)"));
        sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
            " npApplTypeId, nCategoryId) VALUES ('LOC1', 1, 1, 'R-1', 'Kilima Builders', 11, 1)"));
    }

    void aLocalFirmsRegionListAsTheClerkSeesIt();

private:
    XSession* m_x;
};

void TestRegionListShown::aLocalFirmsRegionListAsTheClerkSeesIt()
{
    Messages messages;
    auto w = openRegistered<frmFstRegUpgrdApplicantDetails>(QStringLiteral("frmFstRegUpgrdApplicantDetails"));
    QVERIFY(w);
    w->move(20, 20);
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), kWaitMs));
    // The window manager adds its frame in its own time, so exposure alone does not prove that the
    // frame is there.
    QVERIFY(m_x->waitUntilFramed(w.get()));
    w->txtRefNo->setText(QStringLiteral("R-1"));
    w->cmdEdit->click();
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
    // Edit was clicked without a search, so an enabled Save is the sign that R-1 was opened for
    // editing.
    QVERIFY(w->cmdSave->isEnabled());
    DataCombo* region = w->dcbRegion;
    region->setFocus();
    region->showPopup();
    QAbstractItemView* list = region->view();
    // The open list sits in a top-level window of its own, which has to be waited for separately.
    QVERIFY(QTest::qWaitForWindowExposed(list->window(), kWaitMs));
    QStringList shown;
    for (int i = 0; i < region->count(); ++i)
        shown << region->itemText(i);
    QCOMPARE(shown,
             (QStringList{"Arusha (Tanzania)", "Dodoma", "Mwanza", "Arusha (United Kingdom)", "London"}));
    // A popup can close by itself, and the picture would then lack the list.
    QVERIFY(list->isVisible());
    // The whole screen is taken because a grab of the applicant window alone would leave out the
    // list's separate window.
    const QString shot = m_x->shootScreen(w.get(), QStringLiteral("applicant-region-list"));
    QVERIFY(!shot.isEmpty());
    qInfo("screenshot: %s", qPrintable(shot));
    region->hidePopup();
    w->cmdCancel->click();
}

VEK_X_TEST_MAIN(TestRegionListShown)
#include "tst_regionlistshown.moc"
