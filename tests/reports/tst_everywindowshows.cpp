// What every window the program opens shows the user: keys (references, registration numbers,
// dates) whole in every grid, list and reference box with the longest value their format allows;
// one date box; one icon for each meaning of the buttons beside a key box.

#include "EveryWindow.h"
#include "TestSupport.h"

#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/KeyText.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "platform/ui/Twips.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QtTest>
#include <memory>

namespace {

// The room a cell of `view` `width` pixels wide leaves its text: the item delegate keeps the focus
// frame's margin and one pixel more free on each side, and the grid line takes one.
int everyKeyTextRoom(const QTableView* view, int width)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return width - 2 * margin - (view->showGrid() ? 1 : 0);
}

// Whether `text` shows whole in a cell `width` pixels wide of `view`.
bool everyKeyFits(const QTableView* view, int width, const QString& text)
{
    // The text's exact width, fraction included: the delegate elides a text wider than its room.
    return QFontMetricsF(view->font()).horizontalAdvance(text) <= everyKeyTextRoom(view, width);
}

// A column caption or field name that names a key.
bool everyKeyNamesAKey(const QString& name)
{
    static const QRegularExpression key(
        QStringLiteral("ref\\.? ?no|reg\\.? ?no|refno|regno|date|(^|[^a-z])dt|^d[A-Z_]|status on|^year"),
        QRegularExpression::CaseInsensitiveOption);
    return key.match(name).hasMatch();
}

// The longest value of the key a caption or field names: a date where it names one, else a
// reference.
QString everyKeyLongestFor(const QString& name)
{
    static const QRegularExpression date(QStringLiteral("date|(^|[^a-z])dt|^d[A-Z_]|status on"),
                                         QRegularExpression::CaseInsensitiveOption);
    return date.match(name).hasMatch() ? vek::longestKeyText(vek::KeyKind::Date)
                                       : vek::longestKeyText(vek::KeyKind::Reference);
}

} // namespace

class TestEveryWindowShows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { vek::test::addEngines(); }
    void init()
    {
        vek::test::useFreshDatabase();
        vek::test::signIn();
    }

    void everyKeyCellShowsItsLongestValueWhole();
    void everyReferenceBoxShowsTheLongestReferenceWhole();
    void thePickListShowsItsKeysWhole_data();
    void thePickListShowsItsKeysWhole();
    void everyDateBoxWithACalendarIsTheSharedOne();
    void everyDateBoxIsNamedByTheLabelTheClerkSees();
    void everyButtonBesideAKeyShowsTheIconOfItsMeaning();
};

// Each flex grid and data grid of every window, its key columns (by caption or field) given the
// longest reference or date: every such cell is at least as wide as its text in the grid's font.
void TestEveryWindowShows::everyKeyCellShowsItsLongestValueWhole()
{
    vek::test::Messages boxes;
    vek::test::Dialogs dialogs;
    QStringList cut;
    int checked = 0;
    vek::test::forEveryWindow(true, [&]([[maybe_unused]] const QString& name, QWidget* w) {
        for (vek::FlexGrid* grid : w->findChildren<vek::FlexGrid*>()) {
            if (grid->fixedRows() < 1)
                continue;
            const int row = grid->rows();
            grid->setRows(row + 1);
            for (int c = 0; c < grid->cols(); ++c) {
                const QString caption = grid->textMatrix(0, c);
                if (grid->isColumnHidden(c) || grid->columnWidth(c) < vek::kUnseenColumnWidth ||
                    !everyKeyNamesAKey(caption))
                    continue;
                const QString value = everyKeyLongestFor(caption);
                grid->setTextMatrix(row, c, value);
                ++checked;
                if (!everyKeyFits(grid, grid->columnWidth(c), value))
                    cut << QStringLiteral("%1 %2 \"%3\": %4 px")
                               .arg(name, grid->objectName(), caption)
                               .arg(grid->columnWidth(c));
            }
        }
        for (vek::DataGrid* grid : w->findChildren<vek::DataGrid*>()) {
            vek::GridModel* model = grid->gridModel();
            vek::Recordset* rs = model ? model->recordset() : nullptr;
            if (!rs || !rs->isOpen())
                continue;
            QList<int> keyColumns;
            for (int c = 0; c < model->columnCount(); ++c)
                if (!grid->isColumnHidden(c) && grid->columnWidth(c) >= vek::kUnseenColumnWidth &&
                    everyKeyNamesAKey(model->fieldOfColumn(c)))
                    keyColumns << c;
            if (keyColumns.isEmpty() || !rs->addNew())
                continue;
            for (int c : keyColumns) {
                const QString field = model->fieldOfColumn(c);
                const QString value = everyKeyLongestFor(field);
                rs->setValue(field, value == vek::longestKeyText(vek::KeyKind::Date)
                                        ? QVariant(vek::keytext::kLongestDate)
                                        : QVariant(value));
                const QString shown = model->index(rs->recordCount() - 1, c).data().toString();
                ++checked;
                if (!everyKeyFits(grid, grid->columnWidth(c), shown))
                    cut << QStringLiteral("%1 %2 {%3} \"%4\": %5 px")
                               .arg(name, grid->objectName(), field, shown)
                               .arg(grid->columnWidth(c));
            }
        }
    });
    QVERIFY2(checked >= 20, qPrintable(QString::number(checked)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

// Each box of every window that takes a reference or registration number, given the longest one:
// its first character stands at the box's left edge while the cursor stands after its last, so
// the whole reference is in view.
void TestEveryWindowShows::everyReferenceBoxShowsTheLongestReferenceWhole()
{
    vek::test::Messages boxes;
    vek::test::Dialogs dialogs;
    static const QRegularExpression refBox(QStringLiteral("(RefNo|RegNo)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList cut;
    int checked = 0;
    vek::test::forEveryWindow(true, [&]([[maybe_unused]] const QString& name, QWidget* w) {
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (!refBox.match(box->objectName()).hasMatch() || box->isHidden() ||
                box->echoMode() != QLineEdit::Normal)
                continue;
            box->setText(vek::keytext::kLongestReference);
            box->setCursorPosition(int(box->text().size()));
            box->grab(); // a box scrolls its text to the cursor as it draws itself, shown or not
            const int leftmost =
                box->cursorPositionAt(QPoint(box->contentsRect().left() + 3, box->height() / 2));
            ++checked;
            if (leftmost != 0 || box->text() != vek::keytext::kLongestReference)
                cut << QStringLiteral("%1 %2: %3 px, first character shown %4")
                           .arg(name, box->objectName())
                           .arg(box->width())
                           .arg(leftmost);
        }
    });
    QVERIFY2(checked >= 8, qPrintable(QString::number(checked)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void TestEveryWindowShows::thePickListShowsItsKeysWhole_data()
{
    QTest::addColumn<int>("width1");
    QTest::addColumn<int>("width2");
    QTest::newRow("references at the narrowest width a list gives them") << 1000 << 3000;
    QTest::newRow("references at the widest") << 2000 << 2500;
    QTest::newRow("a name beside its reference") << 3000 << 1500;
}

// The pick list with five namesakes: their references and receipt dates read whole, whatever the
// widths its caller gives; the name column keeps its width.
void TestEveryWindowShows::thePickListShowsItsKeysWhole()
{
    QFETCH(int, width1);
    QFETCH(int, width2);
    vek::test::createTable(
        QStringLiteral("CREATE TABLE keyNamesakes (npId BIGINT PRIMARY KEY, vRefNo {{CITEXT}}, "
                       "vName {{CITEXT}}, dRecd {{CITEXT}})"));
    QStringList refs;
    for (int i = 0; i < 5; ++i) {
        const QString ref = QStringLiteral("WHQ/REG/2028/88888%1/12/28").arg(i);
        refs << ref;
        QVERIFY(vek::cnVEK().exec(
            QStringLiteral("INSERT INTO keyNamesakes VALUES (?, ?, ?, ?)"),
            {i + 1, ref, QStringLiteral("Namesake Builders"), QStringLiteral("28/09/2028")}));
    }
    vek::SetupLOV(QStringLiteral("SELECT vRefNo, vName, dRecd FROM keyNamesakes ORDER BY npId"),
                  QStringLiteral("Select the Contractor"), QStringLiteral("Ref.No."), QStringLiteral("Name"),
                  width1, width2, 3, 1);
    vek::frmLOV lov;
    lov.show();
    vek::FlexGrid* grid = lov.ListOfValues1->msfLOV;
    QCOMPARE(grid->rows(), 6);
    for (int r = 1; r < grid->rows(); ++r)
        QCOMPARE(grid->textMatrix(r, 0), refs.at(r - 1));
    QVERIFY2(everyKeyFits(grid, grid->columnWidth(0), vek::keytext::kLongestReference),
             qPrintable(QString::number(grid->columnWidth(0))));
    QVERIFY2(everyKeyFits(grid, grid->columnWidth(2), QStringLiteral("28/09/2028")),
             qPrintable(QString::number(grid->columnWidth(2))));
    // The name is no key: its column keeps the width the caller gave, or takes what its names
    // need to read whole when that is more.
    QCOMPARE(grid->columnWidth(1), std::max(vek::twips(width2, grid->font()),
                                            vek::cellTextWidth(grid, QStringLiteral("Namesake Builders"))));
}

// Every date box with a calendar in every window is the window kit's: typed slashes are taken,
// and a blank one opens its calendar at today.
void TestEveryWindowShows::everyDateBoxWithACalendarIsTheSharedOne()
{
    vek::test::Messages boxes;
    vek::test::Dialogs dialogs;
    QStringList copies;
    int checked = 0;
    vek::test::forEveryWindow(false, [&]([[maybe_unused]] const QString& name, QWidget* w) {
        for (QDateEdit* box : w->findChildren<QDateEdit*>()) {
            if (!box->calendarPopup())
                continue;
            ++checked;
            if (!qobject_cast<vek::DateBox*>(box))
                copies << name + QLatin1Char(' ') + box->objectName();
        }
    });
    QVERIFY2(checked >= 15, qPrintable(QString::number(checked)));
    QVERIFY2(copies.isEmpty(), qPrintable(copies.join(u'\n')));
}

// A date box that refuses what was typed names itself: by the label beside it (or whose buddy it
// is), as the clerk sees it, never by its object name. (A cell editor, hidden until it is laid over
// a grid's cell, is named by its column's heading: see the grid editors' tests.)
void TestEveryWindowShows::everyDateBoxIsNamedByTheLabelTheClerkSees()
{
    vek::test::Messages boxes;
    vek::test::Dialogs dialogs;
    QStringList unnamed;
    int checked = 0;
    vek::test::forEveryWindow(true, [&](const QString& name, QWidget* w) {
        for (vek::DateBox* box : w->findChildren<vek::DateBox*>()) {
            if (box->isHidden())
                continue;
            ++checked;
            const QLabel* label = vek::labelOf(box);
            const QString caption = vek::captionOf(box);
            if (!label || caption.isEmpty() || caption == box->objectName())
                unnamed << QStringLiteral("%1 %2: \"%3\"").arg(name, box->objectName(), caption);
        }
    });
    QVERIFY2(checked >= 15, qPrintable(QString::number(checked)));
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
}

// A button beside a key box means one thing in every window and shows it with the window kit's
// icon for it: "cmdList..." opens a pick list, "cmdSearch" searches for what is typed.
void TestEveryWindowShows::everyButtonBesideAKeyShowsTheIconOfItsMeaning()
{
    vek::test::Messages boxes;
    vek::test::Dialogs dialogs;
    const qint64 list = vek::pickListIcon().cacheKey();
    const qint64 search = vek::searchIcon().cacheKey();
    QVERIFY(list != search);
    QStringList wrong;
    int checked = 0;
    vek::test::forEveryWindow(false, [&]([[maybe_unused]] const QString& name, QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            const bool isList = b->objectName().startsWith(QLatin1String("cmdList"));
            const bool isSearch = b->objectName() == QLatin1String("cmdSearch");
            if ((!isList && !isSearch) || b->icon().isNull())
                continue;
            ++checked;
            if (b->icon().cacheKey() != (isList ? list : search))
                wrong << name + QLatin1Char(' ') + b->objectName();
        }
    });
    QVERIFY2(checked >= 8, qPrintable(QString::number(checked)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

VEK_TEST_MAIN(TestEveryWindowShows)
#include "tst_everywindowshows.moc"
