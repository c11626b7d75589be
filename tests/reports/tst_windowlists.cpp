#include "Generator.h"
#include "TestSupport.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/frmPersonalBioData.h"
#include "inspection/frmInspectionDetails.h"
#include "register/frmRegContDet.h"
#include "reports/ReportDialogs.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace vek;

namespace {

// Opens a window and presses its list button.
using ListOpener = std::function<void()>;

template <typename Window> ListOpener listOf(void (Window::*press)())
{
    return [press] {
        Window window;
        (window.*press)();
    };
}

// The rows of `sql` as a list shows them: the first `fields` columns as text, a row with a Null
// in one of them blank.
QList<QStringList> windowListRowsOf(const QString& sql, const QVariantList& values, int fields)
{
    QList<QStringList> out;
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, sql, values, &e))
        return out;
    while (q.next()) {
        QStringList cells;
        bool blank = false;
        for (int c = 0; c < fields; ++c)
            blank = blank || q.value(c).isNull();
        for (int c = 0; c < fields && !blank; ++c)
            cells << q.value(c).toString();
        if (blank)
            cells = QStringList(fields, QString());
        out << cells;
    }
    return out;
}

QList<QStringList> windowListGridRows(const FlexGrid* grid)
{
    QList<QStringList> out;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c)
            cells << grid->textMatrix(r, c);
        out << cells;
    }
    return out;
}

struct WindowList
{
    const char* name;
    ListOpener open;
    int atLeast; // rows the generated data gives the list at least
};

} // namespace

// The pick lists of the windows list every row of their query, in the query's order, while the
// rows arrive in slices and other statements run on the connection meanwhile.
class TestWindowLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn(QStringLiteral("HQ"));
    }

    void everyWindowListShowsItsQueryRowsInOrder()
    {
        GeneratorOptions options;
        options.contractors = 300;
        options.applications = 3000;
        options.batchSize = 1000;
        GeneratorCounts counts;
        DbError e;
        QVERIFY2(Generator(cnVEK(), options).run(&counts, &e), qPrintable(e.message()));
        const QList<WindowList> lists{
            {"reference pick list",
             [] {
                 frmContDetrpt d;
                 d.cmdList_Click();
             },
             ListOfValues::kFirstRows},
            {"open applications",
             listOf<frmFstRegUpgrdApplicantDetails>(&frmFstRegUpgrdApplicantDetails::ListOpenApplications),
             ListOfValues::kFirstRows},
            {"inspection", listOf<frmInspectionDetails>(&frmInspectionDetails::ListOpenApplications),
             ListOfValues::kFirstRows},
            {"biodata references", listOf<frmPersonalBioData>(&frmPersonalBioData::cmdListRef_Click), 100},
            {"registered", listOf<frmRegContDet>(&frmRegContDet::cmdList_Click), 50},
            {"temporary", listOf<frmTempRegApplicantDetails>(&frmTempRegApplicantDetails::cmdList_Click), 1}};
        for (const WindowList& list : lists) {
            test::Messages messages;
            test::Dialogs dialogs;
            QList<QStringList> listed;
            QList<QStringList> expected;
            bool arrivingAtFirst = false;
            dialogs.then([&](QDialog* d) {
                auto* lov = qobject_cast<frmLOV*>(d);
                if (!lov)
                    return int(QDialog::Rejected);
                arrivingAtFirst = !lov->ListOfValues1->isLoaded();
                // Another statement while the rest is still arriving.
                DbError other;
                cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &other);
                lov->ListOfValues1->loadAll();
                listed = windowListGridRows(lov->ListOfValues1->msfLOV);
                expected = windowListRowsOf(gobjLOV().Query(), gobjLOV().QueryValues(), gobjLOV().Fields());
                lov->ListOfValues1->cmdCancel_Click();
                return int(QDialog::Rejected);
            });
            list.open();
            const QByteArray name(list.name);
            QVERIFY2(dialogs.shown() == 1, name.constData());
            QVERIFY2(messages.count() == 0, name.constData());
            QVERIFY2(expected.size() >= list.atLeast,
                     qPrintable(QStringLiteral("%1: %2 rows").arg(list.name).arg(expected.size())));
            QVERIFY2(arrivingAtFirst == (expected.size() > ListOfValues::kFirstRows), name.constData());
            QVERIFY2(listed.size() == expected.size(), qPrintable(QStringLiteral("%1: %2 of %3 rows")
                                                                      .arg(list.name)
                                                                      .arg(listed.size())
                                                                      .arg(expected.size())));
            QVERIFY2(listed == expected, name.constData());
        }
    }
};

VEK_TEST_MAIN(TestWindowLists)
#include "tst_windowlists.moc"
