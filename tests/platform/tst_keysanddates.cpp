// The window kit's key columns and boxes, date box and window placement, each through the shared
// layer that every window uses.

#include "TestSupport.h"
#include "WindowDriver.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/Twips.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// Whether `text` shows whole in column `col` of `view`: the item delegate keeps the focus frame's
// margin and one pixel more free on each side, and the grid line takes one.
bool keysAndDatesFits(const QTableView* view, int col, const QString& text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = view->columnWidth(col) - 2 * margin - (view->showGrid() ? 1 : 0);
    // The text's exact width, fraction included: the delegate elides a text wider than its room.
    return QFontMetricsF(view->font()).horizontalAdvance(text) <= room;
}

} // namespace

class TestKeysAndDates : public QObject
{
    Q_OBJECT

private slots:
    void aKeyTextIsKnownByItsForm_data();
    void aKeyTextIsKnownByItsForm();
    void aFlexGridColumnOfKeysShowsTheLongestWhole_data();
    void aFlexGridColumnOfKeysShowsTheLongestWhole();
    void aFittedFlexGridSharesItsViewAndScrollsOnlyWhenKeysCannotFit_data();
    void aFittedFlexGridSharesItsViewAndScrollsOnlyWhenKeysCannotFit();
    void aReferenceBoxShowsTheLongestReferenceWhole();
    void aDateBoxTakesTypedSlashes_data();
    void aDateBoxTakesTypedSlashes();
    void aDateBoxHoldsTheDateTypedOrRefusesItByName_data();
    void aDateBoxHoldsTheDateTypedOrRefusesItByName();
    void aTypedTextThatIsNoDateKeepsAShortcutFromActing();
    void anOptionalDateBoxEmptiedHoldsNoDate();
    void aWindowOpensWithinTheAreaThatShowsIt_data();
    void aWindowOpensWithinTheAreaThatShowsIt();
};

void TestKeysAndDates::aKeyTextIsKnownByItsForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("a date") << "13/11/2016" << int(vek::KeyKind::Date);
    QTest::newRow("a date without leading zeros") << "1/2/2016" << int(vek::KeyKind::Date);
    QTest::newRow("a date and time") << "13/11/2016 09:05:00" << int(vek::KeyKind::DateTime);
    QTest::newRow("a reference") << "HQ/REG/2016/0001" << int(vek::KeyKind::Reference);
    QTest::newRow("a temporary registration") << "WHQ/REG/2028/888888/12/28" << int(vek::KeyKind::Reference);
    QTest::newRow("a number and its year") << "0001/2016" << int(vek::KeyKind::Reference);
    QTest::newRow("a name") << "Namesake Builders" << int(vek::KeyKind::None);
    QTest::newRow("words around a slash") << "Director/ShareHolder" << int(vek::KeyKind::None);
    QTest::newRow("a text with blanks and a slash") << "12 / 2016" << int(vek::KeyKind::None);
    QTest::newRow("a number") << "150000" << int(vek::KeyKind::None);
}

void TestKeysAndDates::aKeyTextIsKnownByItsForm()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(int(vek::keyKindOfText(text)), kind);
}

void TestKeysAndDates::aFlexGridColumnOfKeysShowsTheLongestWhole_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("appended"); // rows added in one step, or cell by cell
    QTest::addColumn<bool>("grown");    // the grid's font grows before a last key comes
    QTest::newRow("a reference, cell by cell") << "HQ/REG/2016/0001" << false << false;
    QTest::newRow("a reference, rows at once") << "HQ/REG/2016/0001" << true << false;
    QTest::newRow("a date, cell by cell") << "13/11/2016" << false << false;
    QTest::newRow("a date and time, rows at once") << "13/11/2016 09:05:00" << true << false;
    QTest::newRow("a reference, then a larger font") << "HQ/REG/2016/0001" << true << true;
    QTest::newRow("a date, then a larger font") << "13/11/2016" << false << true;
}

// A narrow column that comes to hold keys is widened to the longest value of their format, so a
// longer key of the same kind shows whole too; a column of names keeps its width, and a column set
// all but invisible to carry a value unseen stays so.
void TestKeysAndDates::aFlexGridColumnOfKeysShowsTheLongestWhole()
{
    QFETCH(QString, key);
    QFETCH(bool, appended);
    QFETCH(bool, grown);
    vek::FlexGrid grid;
    grid.setRows(1);
    grid.setCols(3);
    grid.setColWidth(0, 500);
    grid.setColWidth(1, 500);
    grid.setColWidth(2, 5);
    if (appended) {
        grid.appendRows({{key, QStringLiteral("Namesake Builders"), key}});
    } else {
        grid.setRows(2);
        grid.setTextMatrix(1, 0, key);
        grid.setTextMatrix(1, 1, QStringLiteral("Namesake Builders"));
        grid.setTextMatrix(1, 2, key);
    }
    if (grown) {
        // The keys that come next are measured in the font they are shown in.
        QFont larger = grid.font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        grid.setFont(larger);
        grid.appendRows({{key, QStringLiteral("Namesake Builders"), key}});
    }
    grid.show();
    QVERIFY2(keysAndDatesFits(&grid, 0, vek::longestKeyText(vek::keyKindOfText(key))),
             qPrintable(QString::number(grid.columnWidth(0))));
    QCOMPARE(grid.columnWidth(1), vek::twips(500, grid.font()));
    QCOMPARE(grid.colWidth(1), 500);
    QVERIFY(grid.columnWidth(2) < vek::kUnseenColumnWidth);
    // Setting the width again keeps the keys whole.
    grid.setColWidth(0, 300);
    QVERIFY(keysAndDatesFits(&grid, 0, key));
}

void TestKeysAndDates::aFittedFlexGridSharesItsViewAndScrollsOnlyWhenKeysCannotFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fits");
    QTest::newRow("wide: the columns grow to the edge") << 900 << true;
    QTest::newRow("as set") << 560 << true;
    QTest::newRow("narrow: the others give way to the keys") << 420 << true;
    QTest::newRow("too narrow for the keys: scrolls") << 150 << false;
}

// A grid whose columns fit its view: the widths set are shares, the columns end at the view's
// right edge whatever its width (a vertical scroll bar included), a column of keys never gets
// narrower than its longest key, a column all but invisible stays so, and only a view narrower
// than the keys need scrolls sideways.
void TestKeysAndDates::aFittedFlexGridSharesItsViewAndScrollsOnlyWhenKeysCannotFit()
{
    QFETCH(int, width);
    QFETCH(bool, fits);
    vek::FlexGrid grid;
    grid.setCols(4);
    grid.setColWidth(0, 3000);
    grid.setColWidth(1, 1500);
    grid.setColWidth(2, 3000);
    grid.setColWidth(3, 5);
    grid.setFitColumnsToView(true);
    QList<QStringList> rows;
    for (int r = 0; r < 60; ++r)
        rows.append({QStringLiteral("Namesake Builders %1").arg(r), QStringLiteral("HQ/REG/2016/%1").arg(r),
                     QStringLiteral("remark"), QStringLiteral("7")});
    grid.appendRows(rows);
    grid.resize(width, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, vek::test::kWaitMs));
    VEK_TRY_VERIFY(grid.verticalScrollBar()->isVisible());
    const int view = grid.viewport()->width();
    QVERIFY(keysAndDatesFits(&grid, 1, vek::longestKeyText(vek::KeyKind::Reference)));
    QVERIFY(grid.columnWidth(3) < vek::kUnseenColumnWidth);
    if (fits) {
        QCOMPARE(grid.horizontalHeader()->length(), view);
        QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
        // The columns that are no keys keep the proportion set between them.
        QVERIFY(qAbs(grid.columnWidth(0) - grid.columnWidth(2)) <= 1);
    } else {
        QVERIFY(grid.horizontalHeader()->length() > view);
        VEK_TRY_VERIFY(grid.horizontalScrollBar()->maximum() > 0);
    }
    // Resized, the columns follow the view.
    grid.resize(width + 200, 300);
    VEK_TRY_COMPARE(grid.horizontalHeader()->length(), grid.viewport()->width());
}

// The box keeps the width its window gives it when that is enough, and grows to the longest
// reference when it is not: the reference's first character is at the box's left edge while the
// cursor stands after its last.
void TestKeysAndDates::aReferenceBoxShowsTheLongestReferenceWhole()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* box = new QLineEdit(&host);
    layout->addWidget(box);
    vek::fitReferenceBox(box);
    // As narrow as a crowded layout may draw it: its least width, or without one a narrow box.
    box->setFixedWidth(box->minimumWidth() > 0 ? box->minimumWidth() : 60);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, vek::test::kWaitMs));
    box->setText(vek::keytext::kLongestReference);
    box->setCursorPosition(int(box->text().size()));
    box->repaint(); // a box scrolls its text to the cursor as it draws itself
    const int leftmost = box->cursorPositionAt(QPoint(box->contentsRect().left() + 3, box->height() / 2));
    QCOMPARE(leftmost, 0);
}

void TestKeysAndDates::aDateBoxTakesTypedSlashes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("taken");
    QTest::newRow("day and month of two digits") << "05/03/2021" << QDate(2021, 3, 5);
    QTest::newRow("day and month of one digit") << "5/3/2021" << QDate(2021, 3, 5);
    QTest::newRow("a day of two digits, a month of one") << "15/3/2021" << QDate(2021, 3, 15);
    QTest::newRow("digits only") << "31122020" << QDate(2020, 12, 31);
}

// A date box that holds a date takes a date typed over it as typed: a slash after a section the
// last digit completed is not a second move on.
void TestKeysAndDates::aDateBoxTakesTypedSlashes()
{
    QFETCH(QString, typed);
    QFETCH(QDate, taken);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    vek::DateBox* box = vek::makeDateBox(QStringLiteral("dtpDate"), QString(), &host);
    auto* other = new QLineEdit(&host);
    layout->addWidget(box);
    layout->addWidget(other);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host, vek::test::kWaitMs));
    QCOMPARE(box->date(), QDate::currentDate());
    QVERIFY(box->calendarPopup());
    box->setFocus();
    box->setCurrentSectionIndex(0);
    box->setSelectedSection(box->sectionAt(0));
    QTest::keyClicks(box, typed);
    other->setFocus();
    QCOMPARE(box->date(), taken);
}

namespace {

const QDate kHeld(2026, 12, 14);

// A window with a labelled date box holding kHeld and a text box to leave it for.
struct DateBoxHost
{
    QWidget host;
    vek::DateBox* box;
    QLineEdit* other;
    explicit DateBoxHost(vek::DateBox* made = nullptr)
    {
        auto* layout = new QVBoxLayout(&host);
        auto* label = new QLabel(QStringLiteral("Date of &Birth :"), &host);
        box = made ? made : vek::makeDateBox(QStringLiteral("dtpDOB"), QString(), &host);
        box->setParent(&host);
        label->setBuddy(box);
        other = new QLineEdit(&host);
        other->setObjectName(QStringLiteral("txtOther"));
        layout->addWidget(label);
        layout->addWidget(box);
        layout->addWidget(other);
        host.show();
        host.activateWindow();
        box->setDate(kHeld);
        box->setFocus();
    }
};

// Brings the box into the state `way` names, as the keys do: "select all" (Ctrl+A), "home" (the
// cursor before the day), "month" (the month selected with Shift+Right), "year double-clicked"
// (the year selected with the mouse), "year erased" (End and four Backspaces).
void startTyping(QWidget* box, const QString& way)
{
    if (way == QLatin1String("select all")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else if (way == QLatin1String("home")) {
        QTest::keyClick(box, Qt::Key_Home);
    } else if (way == QLatin1String("month")) {
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box, Qt::Key_Right);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    } else if (way == QLatin1String("year double-clicked")) {
        QVERIFY(vek::test::doubleClickDateSection(qobject_cast<QDateEdit*>(box), u'y'));
    } else if (way == QLatin1String("year erased")) {
        QTest::keyClick(box, Qt::Key_End);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
    }
}

} // namespace

// Whatever keys bring the typing in, a date box holds the date typed and shows it; a text that is
// no date (impossible, unfinished, outside the box's range, nothing) is refused when the box is
// left, in a message that names the box, and the box holds and shows the date it held before.
void TestKeysAndDates::aDateBoxHoldsTheDateTypedOrRefusesItByName_data()
{
    namespace t = vek::dateboxtext;
    const QString box = QStringLiteral("Date of Birth");
    const QString kept = QStringLiteral("14/12/2026");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("message");
    for (const char* way : {"select all", "home"}) {
        const QString w = QString::fromLatin1(way);
        auto row = [&w](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(w + QStringLiteral(": ") + name));
        };
        row("a whole date") << w << "02/02/1971" << QDate(1971, 2, 2) << QString();
        row("the first of January") << w << "01/01/1970" << QDate(1970, 1, 1) << QString();
        row("one-digit day and month") << w << "2/2/1971" << QDate(1971, 2, 2) << QString();
        row("digits only") << w << "02021971" << QDate(1971, 2, 2) << QString();
        row("the 31st of February") << w << "31/02/2026" << kHeld
                                    << t::kNotADate.arg(box, QStringLiteral("31/02/2026"), kept);
        row("noughts") << w << "00/00/0000" << kHeld
                       << t::kNotADate.arg(box, QStringLiteral("00/00/0000"), kept);
        row("a year before the box's first")
            << w << "01/01/1700" << kHeld
            << QString(t::kOutOfRange)
                   .arg(box, QStringLiteral("01/01/1700"), kept, QStringLiteral("14/09/1752"),
                        QStringLiteral("31/12/9999"));
    }
    QTest::newRow("select all: an unfinished date")
        << "select all"
        << "05/0" << kHeld << t::kNotADate.arg(box, QStringLiteral("05/0"), kept);
    QTest::newRow("the month alone") << "month"
                                     << "02" << QDate(2026, 2, 14) << QString();
    QTest::newRow("the month alone, one no month has")
        << "month"
        << "13" << kHeld << t::kNotADate.arg(box, QStringLiteral("14/13/2026"), kept);
    QTest::newRow("the year erased and typed") << "year erased"
                                               << "1999" << QDate(1999, 12, 14) << QString();
    QTest::newRow("the year erased and left")
        << "year erased"
        << "" << kHeld << t::kNotADate.arg(box, QStringLiteral("14/12/"), kept);
    // Typed over the selected year, a whole date is the date typed, never a year made of its
    // digits; a key past it is refused by name.
    QTest::newRow("the year double-clicked: a whole date")
        << "year double-clicked"
        << "20/11/1970" << QDate(1970, 11, 20) << QString();
    QTest::newRow("the month selected: a whole date") << "month"
                                                      << "20/11/1970" << QDate(1970, 11, 20) << QString();
    QTest::newRow("the year double-clicked: a digit past a whole date")
        << "year double-clicked"
        << "20/11/19705" << QDate(1970, 11, 20)
        << t::kNotTyped.arg(box, QStringLiteral("DD/MM/YYYY"), QStringLiteral("20/11/19705"));
    QTest::newRow("select all: erased") << "select all"
                                        << "\b" << kHeld << t::kEmpty.arg(box, kept);
}

void TestKeysAndDates::aDateBoxHoldsTheDateTypedOrRefusesItByName()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QDate, held);
    QFETCH(QString, message);
    vek::test::Messages messages;
    DateBoxHost h;
    QVERIFY(QTest::qWaitForWindowActive(&h.host, vek::test::kWaitMs));
    startTyping(h.box, way);
    if (typed == QLatin1String("\\b"))
        QTest::keyClick(h.box, Qt::Key_Backspace);
    else
        QTest::keyClicks(h.box, typed);
    const QString shot =
        QStringLiteral("datebox-") +
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    vek::test::shootWindow(&h.host, shot + QStringLiteral("-typed"));
    h.other->setFocus();
    vek::test::shootWindow(&h.host, shot + QStringLiteral("-left"));
    QCOMPARE(h.box->date(), held);
    QCOMPARE(h.box->text(), held.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// A shortcut pressed while the box shows a text that is no date does not act on the date the box
// held: the box refuses the text by name and the shortcut's button is not clicked.
void TestKeysAndDates::aTypedTextThatIsNoDateKeepsAShortcutFromActing()
{
    vek::test::Messages messages;
    DateBoxHost h;
    auto* save = new QPushButton(QStringLiteral("&Save"), &h.host);
    h.host.layout()->addWidget(save);
    save->show();
    int clicks = 0;
    QObject::connect(save, &QPushButton::clicked, [&clicks] { ++clicks; });
    QVERIFY(QTest::qWaitForWindowActive(&h.host, vek::test::kWaitMs));
    startTyping(h.box, QStringLiteral("select all"));
    QTest::keyClicks(h.box, QStringLiteral("31/02/2026"));
    QTest::keyClick(h.box, Qt::Key_S, Qt::AltModifier);
    // An access key presses its button at once and clicks it when the press is shown.
    QVERIFY(!save->isDown());
    QCOMPARE(clicks, 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(h.box->date(), kHeld);
    // A date typed is taken before the shortcut acts.
    startTyping(h.box, QStringLiteral("select all"));
    QTest::keyClicks(h.box, QStringLiteral("01/03/2020"));
    QTest::keyClick(h.box, Qt::Key_S, Qt::AltModifier);
    VEK_TRY_COMPARE(clicks, 1);
    QCOMPARE(h.box->date(), QDate(2020, 3, 1));
    QCOMPARE(messages.count(), 1);
}

// A box that may hold no date is emptied by erasing its text, without a word, and takes a date
// typed into it again.
void TestKeysAndDates::anOptionalDateBoxEmptiedHoldsNoDate()
{
    vek::test::Messages messages;
    DateBoxHost h(new vek::OptionalDateEdit(QStringLiteral("dd/MM/yyyy")));
    auto* box = static_cast<vek::OptionalDateEdit*>(h.box);
    QVERIFY(QTest::qWaitForWindowActive(&h.host, vek::test::kWaitMs));
    QCOMPARE(box->value(), kHeld);
    startTyping(box, QStringLiteral("select all"));
    QTest::keyClick(box, Qt::Key_Delete);
    h.other->setFocus();
    QCOMPARE(box->value(), QDate());
    QVERIFY(box->isBlank());
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("7/8/2001"));
    h.other->setFocus();
    QCOMPARE(box->value(), QDate(2001, 8, 7));
    QCOMPARE(messages.texts(), QStringList());
}

void TestKeysAndDates::aWindowOpensWithinTheAreaThatShowsIt_data()
{
    QTest::addColumn<bool>("workArea");
    QTest::newRow("a window of the work area") << true;
    QTest::newRow("a window of its own") << false;
}

// A window whose designer placed it beyond the area that shows it opens inside that area: its
// frame within the work area (or the screen's available area), as far as its size allows.
void TestKeysAndDates::aWindowOpensWithinTheAreaThatShowsIt()
{
    QFETCH(bool, workArea);
    auto* window = new QWidget;
    vek::FormFrame frame(window, QStringLiteral("frmWide"), QStringLiteral("Wide"),
                         vek::FormFrame::Style::Child);
    frame.addBody({}, 0)->addWidget(new QLabel(QStringLiteral("body"), window));
    frame.setSizeTwips(6000, 4500);
    std::unique_ptr<QWidget> top;
    QWidget* seen = window;
    QRect area = window->screen()->availableGeometry();
    if (workArea) {
        auto* mdi = new QMdiArea;
        top.reset(mdi);
        mdi->resize(700, 500);
        mdi->show();
        window->move(450, 300); // the designer's place, beyond the area's right and bottom edges
        QMdiSubWindow* sub = mdi->addSubWindow(window);
        seen = sub;
        area = mdi->viewport()->rect();
    } else {
        top.reset(window);
        window->move(area.right() - 100, area.bottom() - 100);
    }
    seen->show();
    QVERIFY(QTest::qWaitForWindowExposed(seen->window(), vek::test::kWaitMs));
    const QRect shown = workArea ? seen->geometry() : seen->frameGeometry();
    QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                  .arg(shown.x())
                                                  .arg(shown.y())
                                                  .arg(shown.width())
                                                  .arg(shown.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
}

VEK_TEST_MAIN(TestKeysAndDates)
#include "tst_keysanddates.moc"
