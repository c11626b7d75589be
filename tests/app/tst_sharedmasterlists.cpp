// The pick lists of the windows that offer the masters every location shares, at a location whose
// clerk made none of them: each list offers every item and qualification, whichever location saved
// it last.

#include "EveryWindow.h"
#include "TestSupport.h"
#include "tests/inspection/InspectionWindowDriver.h"

#include "criteria/frmRegCriteriaWeights.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "shell/frmLOV.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace vek::test {

namespace {

using inspection::Window;

// The texts of the list the button cell `field` of a row added to `section` opens, as the clerk
// reads them; the list is then cancelled. Empty when no list opened.
QStringList listedBy(Window& w, DetailGridSection* section, const char* field)
{
    w.menu(section->view(), true);
    const int row = section->model()->rowCount() - 1;
    QStringList texts;
    Dialogs dialogs;
    dialogs.then([&texts](QDialog* d) -> int {
        ListOfValues* lov = static_cast<frmLOV*>(d)->ListOfValues1;
        lov->loadAll();
        for (int r = lov->msfLOV->fixedRows(); r < lov->msfLOV->rows(); ++r)
            texts << lov->msfLOV->textMatrix(r, 0);
        lov->cmdCancel->click();
        return d->result();
    });
    section->model()->pressButton(row, QLatin1String(field), w.f());
    return texts;
}

// The entries of a combo box, the empty one left out.
QStringList entriesOf(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).trimmed().isEmpty())
            texts << box->itemText(i);
    return texts;
}

} // namespace

class TestSharedMasterLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signInAsAClerkOf(QStringLiteral("LOC1"), QStringLiteral("clerk_loc1"));
        inspection::seedInspectionRoads();
        // Every item and qualification last saved at head office, none at the clerk's location.
        sql(QStringLiteral("UPDATE regCritGrpDtl SET cpLocCode = 'HQ'"));
        sql(QStringLiteral("UPDATE regProfessional_Qualif SET cpLocCode = 'HQ'"));
    }

    void everyListOffersTheMastersAnotherLocationSavedLast_data();
    void everyListOffersTheMastersAnotherLocationSavedLast();
};

void TestSharedMasterLists::everyListOffersTheMastersAnotherLocationSavedLast_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("offered"); // all of them, in the list's order
    const QStringList qualifications{QStringLiteral("BSC"), QStringLiteral("MSC"), QStringLiteral("PHD")};
    // The inspection of REF/11 (contractor type 1): the items of the grid's group for that type or
    // for none.
    QTest::newRow("inspection, office facilities (Establishment)")
        << "office" << QStringList{QStringLiteral("OFFICE ROOM"), QStringLiteral("STORE")};
    QTest::newRow("inspection, staff positions") << "staff" << QStringList{QStringLiteral("ENGINEER")};
    QTest::newRow("inspection, staff qualifications") << "staff qualification" << qualifications;
    QTest::newRow("inspection, equipment")
        << "equipment"
        << QStringList{QStringLiteral("CRANE"), QStringLiteral("DOZER"), QStringLiteral("PUMP")};
    QTest::newRow("inspection, safety gear") << "safety gear" << QStringList{QStringLiteral("HELMET")};
    QTest::newRow("criteria weights, qualifications") << "criteria weights" << qualifications;
    QTest::newRow("directors' minimum qualification, qualifications") << "directors" << qualifications;
}

void TestSharedMasterLists::everyListOffersTheMastersAnotherLocationSavedLast()
{
    QFETCH(QString, list);
    QFETCH(QStringList, offered);
    Messages boxes;
    QStringList shown;
    if (list == QLatin1String("criteria weights")) {
        auto w = openRegistered<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
        QVERIFY(w);
        shown = entriesOf(w->cmb3);
    } else if (list == QLatin1String("directors")) {
        auto w = openRegistered<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
        QVERIFY(w);
        shown = entriesOf(w->cmb1);
    } else {
        Window w;
        w.edit(QStringLiteral("REF/11"));
        QVERIFY2(w.f()->cmdSave->isEnabled(), qPrintable(boxes.texts().join(u'\n')));
        frmInspectionDetails* f = w.f();
        if (list == QLatin1String("office"))
            shown = listedBy(w, f->office, "vCritDetlDesc");
        else if (list == QLatin1String("staff"))
            shown = listedBy(w, f->staff, "vCritDetlDesc");
        else if (list == QLatin1String("staff qualification"))
            shown = listedBy(w, f->staff, "vProf_Qualify_Name");
        else if (list == QLatin1String("equipment"))
            shown = listedBy(w, f->equipment, "vCritDetlDesc");
        else if (list == QLatin1String("safety gear"))
            shown = listedBy(w, f->safetyGear, "vCritDetlDesc");
        else
            QFAIL(qPrintable(QStringLiteral("no such list: ") + list));
    }
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(shown, offered);
}

} // namespace vek::test

using vek::test::TestSharedMasterLists;
VEK_TEST_MAIN(TestSharedMasterLists)
#include "tst_sharedmasterlists.moc"
