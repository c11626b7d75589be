/*
 * Builds the widgets shared by the board windows and carries a pending list from the database into
 * their grid. A search reads the list, splits it by location, puts the signed-in location's
 * applications in the grid and reduces the others to counts on a label. Rows take their
 * application key along as row data, so a window can turn them back into store input. After a save
 * the outcome is told to the user here, and the returned flag tells the window whether to go on.
 */
#include "BoardWindow.h"
#include "platform/ui/FormFrame.h"

#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include "platform/ui/OptionalDateEdit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace vek::boardwindow {

FlexGrid* makeGrid(QWidget* parent, const QString& toolTip, const QStringList& headings,
                   const QList<int>& widths)
{
    auto* grid = new FlexGrid(parent);
    grid->setObjectName(QStringLiteral("msfGrid"));
    grid->setToolTip(toolTip);
    grid->setCols(int(headings.size()));
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    for (int c = 0; c < headings.size(); ++c) {
        grid->setTextMatrix(0, c, headings.at(c));
        grid->setColWidth(c, widths.value(c, FlexGrid::kDefaultColWidth));
    }
    grid->setFitColumnsToView(true);
    return grid;
}

void clearGrid(FlexGrid* grid)
{
    grid->setRows(1);
}

// Appends below the rows already there, so the grid has to be emptied first for a fresh list, as
// search does. The grid needs at least four columns, since cells 0 to 3 are assigned unchecked;
// cells past those start empty for the window's own entry columns.
void fillGrid(FlexGrid* grid, PendingList list, const QList<PendingApplication>& rows)
{
    const bool decision = isDecisionList(list);
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const PendingApplication& a : rows) {
        QStringList r(grid->cols());
        r[0] = a.appName;
        r[1] = decision ? a.typeText : a.refNo;
        r[2] = a.classAppliedText;
        r[3] = a.classApprovedText;
        // The width test keeps a decision list in a narrower grid from indexing `r` past its end.
        if (decision && grid->cols() >= 8) {
            r[6] = QString::number(a.key.regProcId);
            r[7] = QString::number(a.key.ctrId);
        }
        cells.append(r);
    }
    // The count before appending is the index of the first new row: with the heading row alone it
    // is 1, so application i lands on row 1 + i.
    const int first = grid->rows();
    grid->appendRows(cells);
    for (int i = 0; i < rows.size(); ++i) {
        const PendingApplication& a = rows.at(i);
        grid->setRowData(first + i, QVariantList{a.key.ctrId, a.key.regProcId, a.refNo});
        if (a.classApproved)
            grid->setCellData(first + i, 3, *a.classApproved);
    }
}

QLabel* makeOtherLocationsLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("lblOtherLocations"));
    line->setWordWrap(true);
    line->hide();
    return line;
}

// Codes are compared without regard to case. With `locCode` "BR1" and applications at BR1, br2,
// BR2 and BR3, the BR1 one is returned and `elsewhere` becomes "BR2 (2), BR3 (1)". `elsewhere` is
// overwritten, even with nothing to name, and must not be null.
QList<PendingApplication> atLocation(const QList<PendingApplication>& all, const QString& locCode,
                                     QString* elsewhere, const QSet<std::pair<qint64, qint64>>& skip)
{
    QList<PendingApplication> here;
    QMap<QString, int> others;
    for (const PendingApplication& a : all) {
        // The location is tested before `skip`, so a skipped application is dropped without being
        // counted as waiting elsewhere.
        if (a.locCode.compare(locCode.trimmed(), Qt::CaseInsensitive) != 0)
            ++others[a.locCode.toUpper()];
        else if (!skip.contains({a.key.ctrId, a.key.regProcId}))
            here << a;
    }
    QStringList counts;
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        counts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    *elsewhere = counts.join(QStringLiteral(", "));
    return here;
}

void showOtherLocations(QLabel* line, PendingList list, const QString& elsewhere)
{
    using namespace xtext::board;
    const bool board = list == PendingList::BoardSubmission || list == PendingList::BoardDecision;
    const QString& text = isDecisionList(list) ? kOtherLocationsWaiting : kOtherLocationsToSubmit;
    line->setText(elsewhere.isEmpty() ? QString() : text.arg(board ? kBoard : kManagement, elsewhere));
    line->setVisible(!elsewhere.isEmpty());
}

namespace {

// Reads the pending list and shows on the line where the other locations' applications wait; the
// location's own applications go to *here. False, with the error shown, when the list is not read.
bool readPending(QLabel* line, PendingList list, QList<PendingApplication>* here)
{
    QList<PendingApplication> rows;
    DbError e;
    if (!listPending(cnVEK(), list, &rows, &e)) {
        ShowDbError(e);
        return false;
    }
    QString elsewhere;
    *here = atLocation(rows, gstrLocCode, &elsewhere);
    showOtherLocations(line, list, elsewhere);
    return true;
}

} // namespace

void search(FlexGrid* grid, QLabel* line, PendingList list, bool sayEmpty)
{
    // Grid and line are emptied before the read, so that a database error does not leave an
    // earlier list standing as if it were the current one.
    clearGrid(grid);
    showOtherLocations(line, list, QString());
    QList<PendingApplication> here;
    if (!readPending(line, list, &here))
        return;
    // The line is already set at this point, so a location with nothing to list still sees where
    // applications of other locations wait.
    if (here.isEmpty()) {
        if (sayEmpty)
            MsgBox(emptyListMessage(list), vb::Critical, xtext::board::kCheckTitle);
        return;
    }
    fillGrid(grid, list, here);
}

void refreshOtherLocations(QLabel* line, PendingList list)
{
    // This location's applications are read along and dropped. On a database error the line keeps
    // its former text.
    QList<PendingApplication> here;
    readPending(line, list, &here);
}

AppKey rowKey(const FlexGrid* grid, int row)
{
    // Row data holds the contractor id and then the serial, as fillGrid stores them. The hidden
    // columns have them the other way round, contractor id in 7 and serial in 6; text that is not
    // a number gives 0.
    const QVariantList key = grid->rowData(row).toList();
    if (key.size() >= 2)
        return {key.at(0).toLongLong(), key.at(1).toLongLong()};
    return {grid->textMatrix(row, 7).trimmed().toLongLong(), grid->textMatrix(row, 6).trimmed().toLongLong()};
}

QDateEdit* makeDatePicker(QWidget* parent, const QString& toolTip)
{
    return makeDateBox(QStringLiteral("DtpFmDate"), toolTip, parent);
}

QGroupBox* makeBodyFrame(QWidget* parent, const QString& caption, const QString& mgmtTip,
                         const QString& boardTip, QRadioButton** optMgmt, QRadioButton** optBoard)
{
    // The frame is the parent of both options, which makes them exclude each other without
    // affecting radio buttons elsewhere in the window.
    auto* frame = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(frame);
    *optMgmt = new QRadioButton(QStringLiteral("&Management"), frame);
    (*optMgmt)->setObjectName(QStringLiteral("optMgmt"));
    (*optMgmt)->setToolTip(mgmtTip);
    (*optMgmt)->setChecked(true);
    *optBoard = new QRadioButton(QStringLiteral("&Board"), frame);
    (*optBoard)->setObjectName(QStringLiteral("optBoard"));
    (*optBoard)->setToolTip(boardTip);
    row->addWidget(*optMgmt);
    row->addWidget(*optBoard);
    return frame;
}

EditGuard* makeGuard(QWidget* window, const QList<QPushButton*>& buttons, const QString& viewing,
                     const QString& entering)
{
    auto* guard = new EditGuard(window);
    guard->setButtons(buttons);
    guard->setButtonStates(EditMode::Viewing, viewing);
    guard->setButtonStates(EditMode::Adding, entering);
    guard->setButtonStates(EditMode::Editing, entering);
    // Positions 3 and 4 are taken as Save and Cancel, so `buttons` needs five entries in the
    // agreed order.
    guard->setSaveButton(buttons.at(3));
    guard->exempt(buttons.at(4));
    guard->setCloseRefusal(editguardtext::kCloseRefused, xtext::board::kCheckTitle);
    guard->setMode(EditMode::Viewing);
    return guard;
}

QPushButton* makeSearchButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("cmdSearch"));
    button->setIcon(searchIcon());
    button->setToolTip(QStringLiteral("Click to select the applicant(s)"));
    button->setAutoDefault(false);
    return button;
}

// True means committed, not complete: applications may still have been left out, and a window that
// treats their rows differently has to look into the outcome's lists itself.
bool report(const BoardSaveOutcome& outcome, const DbError& error, const QString& otherLocationText)
{
    using namespace xtext::board;
    if (outcome.result == BoardSaveOutcome::Failed) {
        ShowDbError(error);
        return false;
    }
    if (outcome.result == BoardSaveOutcome::Refused) {
        if (!outcome.undecided.isEmpty())
            MsgBox(kUndecided.arg(outcome.undecided.join(QStringLiteral("\n"))), vb::Critical, kCheckTitle);
        if (!outcome.backdated.isEmpty())
            MsgBox(kBackdated.arg(outcome.backdated.join(QStringLiteral(", "))), vb::Critical, kCheckTitle);
        return false;
    }
    // The save is committed from here on. Each list that is not empty gets its own box ahead of
    // the success message: a save that met one rename and nothing else shows the rename first,
    // then `kSaved`.
    if (!outcome.otherLocation.isEmpty())
        MsgBox(otherLocationText.arg(outcome.otherLocation.join(QStringLiteral(", "))), vb::Exclamation,
               kCheckTitle);
    if (!outcome.alreadyMoved.isEmpty())
        MsgBox(kAlreadyMoved.arg(outcome.alreadyMoved.join(QStringLiteral(", "))), vb::Exclamation,
               kCheckTitle);
    if (!outcome.undecided.isEmpty())
        MsgBox(kUndecided.arg(outcome.undecided.join(QStringLiteral("\n"))), vb::Exclamation, kCheckTitle);
    if (!outcome.approvedWithoutClass.isEmpty())
        MsgBox(kApprovedWithoutClass.arg(outcome.approvedWithoutClass.join(QStringLiteral("\n"))),
               vb::Exclamation, kCheckTitle);
    if (!outcome.renamed.isEmpty())
        MsgBox(kRenamedMeanwhile.arg(outcome.renamed.join(QStringLiteral("\n"))), vb::Information,
               kCheckTitle);
    MsgBox(kSaved, vb::Information);
    return true;
}

} // namespace vek::boardwindow
