// The refusals of a typed value as the clerk sees them under a window manager: a date that is no
// date, typed over the selected year of the Date of Birth, and a decimal comma in the staff's Years
// of practice. Each box shows over its window, names the box and quotes what was typed; the box
// then keeps what it held. Each state is saved as a screenshot of the whole screen.

#include "BiodataDriver.h"
#include "BiodataFixture.h"
#include "TestSupport.h"
#include "XSession.h"

#include "platform/db/NumberText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "shell/Main.h"

#include <QDateEdit>
#include <QMessageBox>
#include <QTimer>

namespace vek {
void registerBiodata();
}

namespace vek::test::biodata {

class TestRefusedValuesShown : public QObject
{
    Q_OBJECT
public:
    explicit TestRefusedValuesShown(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_SKIP_UNLESS_MANAGED(m_x);
        setUpApplication();
        registerBiodata();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        seed();
    }

    void aDateThatIsNoDateIsRefusedOverItsWindow();
    void aDecimalCommaIsRefusedOverItsWindow();

private:
    // Leaves `box` for `next` with a click while the refusal shows: its text, whether it stands
    // above the window, and the screenshot's path.
    struct Shown
    {
        QString text;
        QString above = QStringLiteral("no box shown"); // what keeps the box from standing above
        QString shot;
    };
    Shown leaveWithAClick(QWidget* window, QWidget* next, const QString& shotName)
    {
        Shown shown;
        QTimer::singleShot(0, this, [&] {
            auto* box = waitForModal<QMessageBox>();
            if (!box)
                return;
            if (QTest::qWaitForWindowExposed(box, kWaitMs) && m_x->waitUntilFramed(box)) {
                shown.text = box->text();
                shown.above = m_x->waitUntilAbove(box, window);
                shown.shot = m_x->shootScreen(box, shotName);
            }
            box->accept();
        });
        QTest::mouseClick(next, Qt::LeftButton);
        return shown;
    }
    // Opens the biodata window `name` on REF/1's person `sno`, framed, active and editing.
    std::unique_ptr<BiodataDriver> open(const QString& name, const QString& sno)
    {
        auto d = std::make_unique<BiodataDriver>(name);
        (*d)->resize(1000, 700);
        if (!QTest::qWaitForWindowExposed(d->window(), kWaitMs) || !m_x->waitUntilFramed(d->window()))
            return nullptr;
        {
            Messages boxes;
            d->search(QStringLiteral("REF/1"), sno);
            d->click("cmdEdit");
        }
        d->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(d->window(), kWaitMs) || !d->button("cmdSave")->isEnabled())
            return nullptr;
        return d;
    }

    XSession* m_x;
};

// The year of the Date of Birth selected by a double-click, "31/02/1970" typed over it: the
// box refuses it by name and keeps the date it held.
void TestRefusedValuesShown::aDateThatIsNoDateIsRefusedOverItsWindow()
{
    auto d = open(kDirector, QStringLiteral("101"));
    QVERIFY(d);
    auto* dob = d->control<QDateEdit>("dtpDOB");
    setDateBoxValue(dob, QDate(1960, 5, 14));
    QVERIFY(doubleClickDateSection(dob, u'y'));
    QCOMPARE(dob->findChild<QLineEdit*>()->selectedText(), QStringLiteral("1960"));
    QTest::keyClicks(dob, QStringLiteral("31/02/1970"));
    const Shown shown = leaveWithAClick(d->window(), d->control<QLineEdit>("txtBirthPlace"),
                                        QStringLiteral("refused-date-of-birth"));
    QCOMPARE(shown.text,
             dateboxtext::kNotADate.arg(QStringLiteral("Date of Birth"), QStringLiteral("31/02/1970"),
                                        QStringLiteral("14/05/1960")));
    QVERIFY2(shown.above.isEmpty(), qPrintable(shown.above));
    QVERIFY(!shown.shot.isEmpty());
    qInfo("%s", qPrintable(shown.shot));
    QCOMPARE(dateBoxValue(dob), QDate(1960, 5, 14));
}

// "12,5" typed as the staff's Years of practice: the box refuses it by name when it is left, and
// shows again the years it held.
void TestRefusedValuesShown::aDecimalCommaIsRefusedOverItsWindow()
{
    auto d = open(kStaff, QStringLiteral("201"));
    QVERIFY(d);
    auto* years = d->control<QLineEdit>("txtYrExp");
    years->setText(QStringLiteral("7"));
    QTest::mouseClick(years, Qt::LeftButton);
    years->selectAll();
    QTest::keyClicks(years, QStringLiteral("12,5"));
    const Shown shown = leaveWithAClick(d->window(), d->control<QLineEdit>("txtPassportNo"),
                                        QStringLiteral("refused-decimal-comma"));
    QCOMPARE(shown.text, notANumberText(QStringLiteral("Years of practice in the field of Application"),
                                        QStringLiteral("12,5")));
    QVERIFY2(shown.above.isEmpty(), qPrintable(shown.above));
    QVERIFY(!shown.shot.isEmpty());
    qInfo("%s", qPrintable(shown.shot));
    QCOMPARE(years->text(), QStringLiteral("7"));
}

} // namespace vek::test::biodata

using vek::test::biodata::TestRefusedValuesShown;
VEK_X_TEST_MAIN(TestRefusedValuesShown)
#include "tst_refusedvaluesshown.moc"
