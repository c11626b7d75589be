// The effective-date picker reports each change the user makes once, and never a date the
// program puts in.

#include "TestSupport.h"

#include "shell/EffDatePicker.h"

#include <QCalendarWidget>
#include <QLineEdit>

using namespace vek;

// Each test builds its own Picker and then a spy on userChanged, so the count starts at zero after
// the opening date has been set.
class TestEffDatePicker : public QObject
{
    Q_OBJECT
private slots:
    void showsDayMonthYearWithACalendar();
    void theProgramsOwnDateIsNotReported();
    void aTypedDateIsReportedOnceWhenTheTypingEnds();
    void eachArrowStepIsReported();
    void aDatePickedInTheCalendarIsReportedOnce();
    void leavingWithoutAChangeReportsNothing();
};

namespace {

// A shown window with the picker focused on 15/03/2024 and a second box that can take the focus
// away. Both boxes are children of the window and are deleted with it, so the pointers must not
// outlive this object.
struct Picker
{
    Picker()
    {
        window.resize(300, 80);
        picker = new EffDatePicker(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        picker->setPickedDate(QDate(2024, 3, 15));
        window.show();
        window.activateWindow();
        picker->setFocus();
        // Showing and focusing work through events; they are handled here so that the keys a test
        // sends next reach a focused picker.
        QCoreApplication::processEvents();
    }
    QWidget window;
    EffDatePicker* picker = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

void TestEffDatePicker::showsDayMonthYearWithACalendar()
{
    Picker p;
    QCOMPARE(p.picker->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    QVERIFY(p.picker->calendarPopup());
    QCOMPARE(p.picker->text(), QStringLiteral("15/03/2024"));
}

void TestEffDatePicker::theProgramsOwnDateIsNotReported()
{
    Picker p;
    QSignalSpy changes(p.picker, &EffDatePicker::userChanged);
    p.picker->setPickedDate(QDate(2020, 1, 2));
    // Moving the focus ends editing, a moment at which a pending date could be reported; the
    // program's date must not count as pending.
    p.other->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(p.picker->date(), QDate(2020, 1, 2));
    QCOMPARE(changes.count(), 0);
}

void TestEffDatePicker::aTypedDateIsReportedOnceWhenTheTypingEnds()
{
    Picker p;
    QSignalSpy changes(p.picker, &EffDatePicker::userChanged);
    // The day and the year typed over, one key at a time: each key may change the date.
    p.picker->setSelectedSection(QDateTimeEdit::DaySection);
    // The date goes from 15/03/2024 to 20/03/2024 here, and to 20/03/2023 after the year; the
    // month is left alone.
    QTest::keyClicks(p.picker, QStringLiteral("20"));
    p.picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(p.picker, QStringLiteral("2023"));
    QCOMPARE(p.picker->date(), QDate(2023, 3, 20));
    // The date has already changed, but the report waits for Return or for the focus to leave.
    QCOMPARE(changes.count(), 0);
    QTest::keyClick(p.picker, Qt::Key_Return);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toDate(), QDate(2023, 3, 20));
    // Leaving the box afterwards adds nothing.
    p.other->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 1);
}

void TestEffDatePicker::eachArrowStepIsReported()
{
    Picker p;
    QSignalSpy changes(p.picker, &EffDatePicker::userChanged);
    // Home puts the cursor in the day section, so the two Up keys step the day from 15 to 16 to
    // 17.
    QTest::keyClick(p.picker, Qt::Key_Home);
    QTest::keyClick(p.picker, Qt::Key_Up);
    QTest::keyClick(p.picker, Qt::Key_Up);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toDate(), QDate(2024, 3, 17));
    // Both steps are already reported, so ending the edit has nothing left to report.
    QTest::keyClick(p.picker, Qt::Key_Return);
    QCOMPARE(changes.count(), 2);
}

void TestEffDatePicker::aDatePickedInTheCalendarIsReportedOnce()
{
    Picker p;
    QSignalSpy changes(p.picker, &EffDatePicker::userChanged);
    QCalendarWidget* calendar = p.picker->calendarWidget();
    calendar->setSelectedDate(QDate(2024, 4, 2));
    // One pick reaches the picker as a changed selection and a click. The popup isn't opened, so
    // the click is emitted by hand, and the two signals together must give one report.
    emit calendar->clicked(QDate(2024, 4, 2));
    QCoreApplication::processEvents();
    QCOMPARE(p.picker->date(), QDate(2024, 4, 2));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toDate(), QDate(2024, 4, 2));
}

void TestEffDatePicker::leavingWithoutAChangeReportsNothing()
{
    Picker p;
    QSignalSpy changes(p.picker, &EffDatePicker::userChanged);
    // Home moves the cursor without touching the date, so neither losing the focus nor Return has
    // a change to report.
    QTest::keyClick(p.picker, Qt::Key_Home);
    p.other->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(p.picker, Qt::Key_Return);
    QCOMPARE(changes.count(), 0);
}

VEK_TEST_MAIN(TestEffDatePicker)
#include "tst_effdatepicker.moc"
