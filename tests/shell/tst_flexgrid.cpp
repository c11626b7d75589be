#include "TestSupport.h"

#include "platform/ui/FlexGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <cstdlib>

using namespace vek;

namespace {

// A grid of `rows` rows (the header included) and 3 columns, cell (r, c) holding "r.c".
void fill(FlexGrid& grid, int rows)
{
    grid.setRows(rows);
    grid.setCols(3);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
}

QPoint viewportPoint(const FlexGrid& grid, int row, int col)
{
    return grid.cellRect(row, col).center() - grid.viewport()->pos();
}

} // namespace

namespace {

// Arial of `pixels` pixels high: 11 is the font the grids' twips were designed for.
QFont flexGridFontOfPixels(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

} // namespace

class TestFlexGrid : public QObject
{
    Q_OBJECT

private slots:
    void startsAsTheClassicGrid();
    void firstFixedRowIsTheColumnHeader();
    void withoutFixedRowsRowZeroIsData();
    void fixedCellsLookFixed();
    void textAndValuesOfCells();
    void addRemoveAndAppendRows();
    void clearEmptiesEveryCellAndKeepsTheShape();
    void codeMovesTheCurrentCellWithEvents();
    void userMovesTheCurrentCellWithEvents();
    void shrinkingKeepsTheCurrentCellInside();
    void widthsAndHeightsInTwips_data();
    void widthsAndHeightsInTwips();
    void rowsHeadingAndColumnsFollowTheFont_data();
    void rowsHeadingAndColumnsFollowTheFont();
    void cellColoursAndFormattedRows();
    void cellRectFollowsScrolling();
    void fixedColumnsStayAtTheLeftWhenScrolledSideways();
    void highLightModeDecidesWhetherTheSelectionShows_data();
    void highLightModeDecidesWhetherTheSelectionShows();
};

void TestFlexGrid::startsAsTheClassicGrid()
{
    FlexGrid grid;
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cols(), 2);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(grid.fixedCols(), 1);
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.col(), 1);
    QCOMPARE(grid.colWidth(0), FlexGrid::kDefaultColWidth);
    QCOMPARE(grid.highLight(), FlexGrid::HighLight::Always);
}

void TestFlexGrid::firstFixedRowIsTheColumnHeader()
{
    FlexGrid grid;
    fill(grid, 4);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("0.1"));
    QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("1.2"));
    QVERIFY(!grid.horizontalHeader()->isHidden());
    grid.setTextMatrix(0, 1, QStringLiteral("Name"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // The header row is no model row: it has no index and no editor can sit in it.
    QVERIFY(!grid.indexOfCell(0, 1).isValid());
    QCOMPARE(grid.rowOfIndex(grid.indexOfCell(3, 0)), 3);
    // A second fixed row is an ordinary row drawn as fixed.
    grid.setFixedRows(2);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
             grid.palette().color(QPalette::Button));
    QVERIFY(!grid.model()->index(1, 2).data(Qt::BackgroundRole).isValid());
}

void TestFlexGrid::withoutFixedRowsRowZeroIsData()
{
    FlexGrid grid;
    fill(grid, 3);
    grid.setFixedRows(0);
    QVERIFY(grid.horizontalHeader()->isHidden());
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("0.0"));
    QVERIFY(grid.indexOfCell(0, 0).isValid());
    QCOMPARE(grid.textMatrix(2, 2), QStringLiteral("2.2"));
    // Back to a header: the same cells, row 0 on top again.
    grid.setFixedRows(1);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("0.2"));
}

void TestFlexGrid::fixedCellsLookFixed()
{
    FlexGrid grid;
    fill(grid, 3);
    const QColor fixed = grid.palette().color(QPalette::Button);
    QCOMPARE(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), fixed);
    QVERIFY(!grid.model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    grid.setFixedCols(2);
    QCOMPARE(grid.model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), fixed);
    grid.setFixedCols(9); // never more than the columns
    QCOMPARE(grid.fixedCols(), 3);
}

void TestFlexGrid::textAndValuesOfCells()
{
    FlexGrid grid;
    fill(grid, 3);
    grid.setCell(1, 1, QStringLiteral("Metre"), qint64(7));
    QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("Metre"));
    QCOMPARE(grid.cellData(1, 1).toLongLong(), 7);
    QCOMPARE(grid.model()->index(0, 1).data(Qt::UserRole).toLongLong(), 7);
    // Setting the text alone forgets the value: a text typed over an id is no longer that id.
    grid.setTextMatrix(1, 1, QStringLiteral("typed"));
    QVERIFY(grid.cellData(1, 1).isNull());
    grid.setRowData(2, 42);
    QCOMPARE(grid.rowData(2).toInt(), 42);
    // Outside the grid nothing is read or written.
    grid.setTextMatrix(3, 0, QStringLiteral("x"));
    grid.setTextMatrix(0, 3, QStringLiteral("x"));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cols(), 3);
    QCOMPARE(grid.textMatrix(3, 0), QString());
    QCOMPARE(grid.textMatrix(-1, 0), QString());
    QVERIFY(grid.rowData(7).isNull());
    // The current cell's text.
    grid.setCurrentCell(2, 2);
    grid.setText(QStringLiteral("here"));
    QCOMPARE(grid.textMatrix(2, 2), QStringLiteral("here"));
    QCOMPARE(grid.text(), QStringLiteral("here"));
    // Numbers stand right, texts left.
    grid.setTextMatrix(1, 0, QStringLiteral("text"));
    QCOMPARE(grid.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    grid.setTextMatrix(1, 2, QStringLiteral(" 12.5"));
    QCOMPARE(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    grid.setColAlignment(2, Qt::AlignCenter);
    QCOMPARE(grid.colAlignment(2), Qt::AlignCenter);
    QCOMPARE(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void TestFlexGrid::addRemoveAndAppendRows()
{
    FlexGrid grid;
    fill(grid, 3);
    QVERIFY(grid.addItem(QStringLiteral("a\tb\tc\td"))); // a fourth part has no column
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.textMatrix(3, 2), QStringLiteral("c"));
    QVERIFY(grid.addItem(QStringLiteral("first"), 1));
    QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("first"));
    QCOMPARE(grid.textMatrix(1, 1), QString());
    QCOMPARE(grid.textMatrix(2, 0), QStringLiteral("1.0"));
    QVERIFY(!grid.addItem(QStringLiteral("x"), 0)); // not before the header
    QVERIFY(!grid.addItem(QStringLiteral("x"), 9));
    QVERIFY(!grid.removeItem(0)); // a fixed row stays
    QVERIFY(grid.removeItem(1));
    QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("1.0"));
    QCOMPARE(grid.rows(), 4);
    grid.appendRows({{QStringLiteral("p"), QStringLiteral("q")}, {}, {QStringLiteral("s")}});
    QCOMPARE(grid.rows(), 7);
    QCOMPARE(grid.model()->rowCount(), 6);
    QCOMPARE(grid.textMatrix(4, 1), QStringLiteral("q"));
    QCOMPARE(grid.textMatrix(5, 0), QString());
    QCOMPARE(grid.textMatrix(6, 0), QStringLiteral("s"));
    // Shrinking drops rows and columns at the end.
    grid.setRows(2);
    grid.setCols(1);
    QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("1.0"));
    QCOMPARE(grid.textMatrix(1, 1), QString());
    grid.setCols(3);
    QCOMPARE(grid.textMatrix(1, 2), QString()); // a column dropped and added again is empty
}

void TestFlexGrid::clearEmptiesEveryCellAndKeepsTheShape()
{
    FlexGrid grid;
    fill(grid, 4);
    grid.setCellBackColor(2, 1, Qt::red);
    grid.setCellData(2, 2, 5);
    grid.clear();
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.cols(), 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.textMatrix(r, c), QString());
    QCOMPARE(grid.cellBackColor(2, 1), QColor());
    QVERIFY(grid.cellData(2, 2).isNull());
    QVERIFY(grid.formattedRows().isEmpty());
}

void TestFlexGrid::codeMovesTheCurrentCellWithEvents()
{
    FlexGrid grid;
    fill(grid, 5);
    QStringList events;
    connect(&grid, &FlexGrid::leaveCell,
            [&] { events << QStringLiteral("leave %1,%2").arg(grid.row()).arg(grid.col()); });
    connect(&grid, &FlexGrid::enterCell,
            [&] { events << QStringLiteral("enter %1,%2").arg(grid.row()).arg(grid.col()); });
    connect(&grid, &FlexGrid::rowColChange, [&] { events << QStringLiteral("rowcol"); });
    connect(&grid, &FlexGrid::selChange, [&] { events << QStringLiteral("sel"); });
    grid.setRow(3);
    QCOMPARE(events, (QStringList{"leave 1,1", "enter 3,1", "rowcol", "sel"}));
    QCOMPARE(grid.currentIndex(), grid.indexOfCell(3, 1));
    events.clear();
    grid.setRow(3); // no move, no event
    QVERIFY(events.isEmpty());
    grid.setRowSel(4);
    grid.setColSel(2);
    QCOMPARE(events, (QStringList{"sel", "sel"}));
    QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 4); // rows 3-4, columns 1-2
    // Moving the current cell makes it the whole selection again.
    grid.setCol(0);
    QCOMPARE(grid.rowSel(), 3);
    QCOMPARE(grid.colSel(), 0);
    QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{grid.indexOfCell(3, 0)});
    // The header row can be the current row (nothing chosen); the view then has no current index.
    grid.setRow(0);
    QCOMPARE(grid.row(), 0);
    QVERIFY(!grid.currentIndex().isValid());
    grid.setRow(9); // outside: ignored
    QCOMPARE(grid.row(), 0);
}

void TestFlexGrid::userMovesTheCurrentCellWithEvents()
{
    FlexGrid grid;
    fill(grid, 5);
    grid.resize(400, 200);
    grid.show();
    QSignalSpy enter(&grid, &FlexGrid::enterCell);
    QSignalSpy click(&grid, &FlexGrid::click);
    QSignalSpy dblClick(&grid, &FlexGrid::dblClick);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, viewportPoint(grid, 2, 2));
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 2);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(click.count(), 1);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    QCOMPARE(grid.row(), 3);
    QCOMPARE(enter.count(), 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, viewportPoint(grid, 4, 1));
    QCOMPARE(dblClick.count(), 1);
    QCOMPARE(grid.row(), 4);
    // A click below the last row is no click on a cell.
    const int clicks = click.count();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 2));
    QCOMPARE(click.count(), clicks);
    QCOMPARE(grid.row(), 4);
}

void TestFlexGrid::shrinkingKeepsTheCurrentCellInside()
{
    FlexGrid grid;
    fill(grid, 6);
    grid.setCurrentCell(5, 2);
    grid.setRows(3);
    grid.setCols(2);
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 1);
    grid.setRows(1);
    QCOMPARE(grid.row(), 0);
    QVERIFY(!grid.currentIndex().isValid());
}

void TestFlexGrid::widthsAndHeightsInTwips_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("readBack"); // a row's height: its whole pixels in twips
    QTest::newRow("1500 twips") << 1500 << 100 << 1500;
    QTest::newRow("rounded to whole pixels") << 1000 << 67 << 1005;
    QTest::newRow("5 twips: all but invisible") << 5 << 1 << 15;
    QTest::newRow("0 hides") << 0 << 0 << 0;
    QTest::newRow("-1 is the default") << -1 << 64 << FlexGrid::kDefaultColWidth;
}

void TestFlexGrid::widthsAndHeightsInTwips()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QFETCH(int, readBack);
    FlexGrid grid;
    grid.setFont(flexGridFontOfPixels(11)); // the designed font: twips as designed
    fill(grid, 3);
    grid.setColWidth(1, twips);
    QCOMPARE(grid.isColumnHidden(1), pixels == 0);
    if (pixels > 0)
        QCOMPARE(grid.columnWidth(1), pixels);
    // A column's width reads back as set (the default as the default).
    QCOMPARE(grid.colWidth(1), twips < 0 ? FlexGrid::kDefaultColWidth : twips);
    if (twips > 0) {
        grid.setRowHeight(2, twips);
        QCOMPARE(grid.QTableView::rowHeight(1), pixels);
        QCOMPARE(grid.rowHeight(2), readBack);
    }
}

void TestFlexGrid::rowsHeadingAndColumnsFollowTheFont_data()
{
    QTest::addColumn<int>("pixels"); // the font's height in pixels
    QTest::addColumn<int>("row");    // a standard row, the heading and a standard column in pixels
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("column");
    QTest::newRow("the designed font: as designed") << 11 << 17 << 19 << 64;
    QTest::newRow("half as large again") << 18 << 28 << 30 << 105;
    QTest::newRow("twice") << 22 << 34 << 36 << 128;
}

// Rows, the heading row and columns keep their designed proportion to the grid's font, whether the
// grid is made in it or given it later; a row of its own height keeps its proportion, and what the
// grid reads back is what was set.
void TestFlexGrid::rowsHeadingAndColumnsFollowTheFont()
{
    QFETCH(int, pixels);
    QFETCH(int, row);
    QFETCH(int, heading);
    QFETCH(int, column);
    for (const bool later : {false, true}) {
        QWidget parent;
        parent.setFont(flexGridFontOfPixels(later ? 11 : pixels));
        FlexGrid grid(&parent);
        fill(grid, 4);
        grid.setRowHeight(3, 510); // two standard rows
        grid.setColWidth(1, 1500);
        if (later)
            grid.setFont(flexGridFontOfPixels(pixels));
        const QString when = later ? QStringLiteral("given later") : QStringLiteral("made in it");
        QCOMPARE(grid.QTableView::rowHeight(0), row);
        QCOMPARE(grid.QTableView::rowHeight(2), 2 * row);
        QCOMPARE(grid.horizontalHeader()->height(), heading);
        QCOMPARE(grid.columnWidth(0), column);
        QVERIFY2(std::abs(grid.columnWidth(1) - 100 * pixels / 11) <= 1, qPrintable(when));
        QCOMPARE(grid.colWidth(1), 1500);
        QVERIFY(std::abs(grid.rowHeight(3) - 510) <= 15);
        // The text of a row and of the heading fits.
        QVERIFY2(row >= grid.fontMetrics().height(), qPrintable(when));
    }
}

void TestFlexGrid::cellColoursAndFormattedRows()
{
    FlexGrid grid;
    fill(grid, 6);
    grid.setCellBackColor(2, 1, QColor(0, 0, 255));
    grid.setCellForeColor(4, 2, Qt::white);
    grid.setCellFontBold(0, 1, true);
    QCOMPARE(grid.cellBackColor(2, 1), QColor(0, 0, 255));
    QCOMPARE(grid.model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    QCOMPARE(grid.model()->index(3, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    QVERIFY(grid.model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(grid.formattedRows(), (QList<int>{0, 2, 4}));
    // The current cell's colour, and the standard colour (invalid) that ends a row's formatting.
    grid.setCurrentCell(4, 2);
    QCOMPARE(grid.cellForeColor(), QColor(Qt::white));
    grid.setCellForeColor(QColor());
    QCOMPARE(grid.formattedRows(), (QList<int>{0, 2}));
    QCOMPARE(grid.cellBackColor(3, 3), QColor()); // outside
}

void TestFlexGrid::cellRectFollowsScrolling()
{
    FlexGrid grid;
    fill(grid, 200);
    grid.resize(300, 200);
    grid.show();
    const QRect before = grid.cellRect(50, 1);
    QVERIFY(!grid.rowIsVisible(50));
    grid.setTopRow(50);
    QCOMPARE(grid.topRow(), 50);
    QVERIFY(grid.rowIsVisible(50));
    const QRect after = grid.cellRect(50, 1);
    QCOMPARE(after.top(), grid.viewport()->pos().y());
    QCOMPARE(after.left(), before.left());
    QVERIFY(before.top() > after.top());
    QCOMPARE(grid.cellTop(), grid.cellRect(1, 1).top() * FlexGrid::kTwipsPerPixel);
    // Setting the top row never scrolls sideways, nor does moving the current cell in code.
    grid.setColWidth(2, 6000);
    grid.setCurrentCell(60, 2);
    QCOMPARE(grid.horizontalScrollBar()->value(), 0);
    grid.setTopRow(120);
    QCOMPARE(grid.horizontalScrollBar()->value(), 0);
    // The header cell sits in the header, above the rows.
    QCOMPARE(grid.cellRect(0, 1).bottom(), grid.horizontalHeader()->geometry().bottom());
    QVERIFY(grid.cellRect(5, 9).isEmpty());
}

void TestFlexGrid::fixedColumnsStayAtTheLeftWhenScrolledSideways()
{
    FlexGrid grid;
    grid.setRows(40);
    grid.setCols(12);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 12; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    for (int c = 0; c < 12; ++c)
        grid.setColWidth(c, 1500);
    const QColor fixedMark(0, 160, 0);
    grid.setCellBackColor(3, 0, fixedMark);
    grid.resize(420, 260);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid, test::kWaitMs));

    const QRect cell = grid.cellRect(3, 0);
    const QRect header = grid.cellRect(0, 0);
    QCOMPARE(cell.left(), grid.viewport()->x());
    // At the left edge the fixed columns are in their own place: no second view is made for them
    // (a grid that is never scrolled sideways never pays for one).
    QVERIFY(!grid.findChild<QTableView*>(QStringLiteral("fixedColumns")));
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QVERIFY(grid.horizontalScrollBar()->value() > 0);
    // Where the grid says the fixed cells are, and what the screen shows there.
    QCOMPARE(grid.cellRect(3, 0), cell);
    QCOMPARE(grid.cellRect(0, 0), header);
    const QImage shown = grid.grab().toImage();
    QCOMPARE(shown.pixelColor(cell.left() + 3, cell.center().y()), fixedMark);
    // The last column is fully in view beside them.
    QVERIFY(grid.cellRect(3, 11).right() <= grid.viewport()->geometry().right());
    QVERIFY(grid.cellRect(3, 11).left() >= cell.right());

    // A click on a fixed cell moves the current cell there, as on any cell.
    auto* fixed = grid.findChild<QTableView*>(QStringLiteral("fixedColumns"));
    QVERIFY(fixed);
    QSignalSpy clicks(&grid, &FlexGrid::click);
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                      grid.cellRect(5, 0).center() - fixed->pos() - fixed->viewport()->pos());
    QCOMPARE(grid.row(), 5);
    QCOMPARE(grid.col(), 0);
    VEK_TRY_COMPARE(clicks.count(), 1);

    // Bringing a cell into view never leaves it under the fixed columns.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.scrollTo(grid.indexOfCell(8, 2));
    QVERIFY(grid.cellRect(8, 2).left() >= cell.right());
    // The rows of both scroll together.
    grid.setTopRow(30);
    QCOMPARE(grid.cellRect(30, 0).top(), grid.cellRect(30, 1).top());

    // Without fixed columns nothing lies over the cells.
    grid.setFixedCols(0);
    QVERIFY(fixed->isHidden());
}

void TestFlexGrid::highLightModeDecidesWhetherTheSelectionShows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("shows");
    QTest::newRow("never") << int(FlexGrid::HighLight::Never) << true << false;
    QTest::newRow("always, without focus") << int(FlexGrid::HighLight::Always) << false << true;
    QTest::newRow("with focus, without it") << int(FlexGrid::HighLight::WithFocus) << false << false;
    QTest::newRow("with focus, focused") << int(FlexGrid::HighLight::WithFocus) << true << true;
}

void TestFlexGrid::highLightModeDecidesWhetherTheSelectionShows()
{
    QFETCH(int, mode);
    QFETCH(bool, focused);
    QFETCH(bool, shows);
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* grid = new FlexGrid(&window);
    grid->setGeometry(0, 30, 300, 150);
    fill(*grid, 4);
    // Rows 1-3 of column 1 selected, row 1 current. The cells are empty, so only their
    // backgrounds show: rows 1 and 2 blue, row 3 the grid's own.
    grid->setTextMatrix(2, 1, QString());
    grid->setTextMatrix(3, 1, QString());
    grid->setCellBackColor(2, 1, QColor(0, 0, 255));
    grid->setCellBackColor(1, 1, QColor(0, 0, 255));
    grid->setTextMatrix(1, 1, QString());
    grid->setCurrentCell(1, 1);
    grid->setRowSel(3);
    grid->setHighLight(FlexGrid::HighLight(mode));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, test::kWaitMs));
    (focused ? static_cast<QWidget*>(grid) : other)->setFocus();
    QCOMPARE(grid->hasFocus(), focused);
    const QImage image = grid->grab().toImage();
    auto isBlue = [&](int row) {
        // The focus frame may tint the current cell a little; the selection colour is far from blue.
        const QColor pixel = image.pixelColor(grid->cellRect(row, 1).center() + QPoint(10, 0));
        return pixel.red() + pixel.green() + (255 - pixel.blue()) < 60;
    };
    QVERIFY(isBlue(2) != shows);
    QVERIFY(isBlue(1)); // the current cell shows its own colour
    const QColor plain = image.pixelColor(grid->cellRect(3, 1).center());
    QCOMPARE(plain != grid->palette().color(QPalette::Base), shows);
}

VEK_TEST_MAIN(TestFlexGrid)
#include "tst_flexgrid.moc"
