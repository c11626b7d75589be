/*
 * Lets a clerk answer a checklist in a grid of red group rows and numbered item rows, using one
 * date picker and one text field that are placed over the clicked cell. Stored answers become cell
 * texts through answerCells, and the cells become lines to save through checklistLine. A click
 * leads to open, which remembers the cell; commit later writes the editor's value back there, on
 * leaving the cell, scrolling, Enter or loss of focus. The calls build on each other: setup makes
 * the columns, showItems appends rows with their ids as row data, and showAnswers finds its rows
 * by those ids.
 */
#include "ChecklistAnswerGrid.h"

#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "shell/GridEditors.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace vek {

namespace {

const QColor kGroupColour(255, 0, 0);

// An empty cell is stored as "NA"; any other trimmed, so a cell of blanks only is stored as the
// empty text.
QString storedText(const QString& cell)
{
    return cell.isEmpty() ? answertext::kNotAnswered : cell.trimmed();
}

// The way back from storedText. The comparison ignores surrounding blanks but not case, so "NA "
// shows as an empty cell and "na" shows as it stands. An "NA" the clerk types himself therefore
// also comes back empty.
QString shownText(const QString& stored)
{
    return stored.trimmed() == answertext::kNotAnswered ? QString() : stored;
}

bool isYes(const QString& cell)
{
    return cell.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

} // namespace

AnswerCells answerCells(const ChecklistAnswer& answer)
{
    AnswerCells c;
    // Three states: an answer without a mark leaves the cell blank, which is not the same as "N"
    // on screen.
    if (answer.submitted)
        c.submitted = *answer.submitted ? QStringLiteral("Y") : QStringLiteral("N");
    if (answer.submitted.value_or(false))
        c.date = answer.subDate;
    c.details = shownText(answer.details);
    c.remarks = shownText(answer.remarks);
    return c;
}

// A blank mark and "N" both give submitted = false. The date is taken over only with a yes, so a
// date still standing in the cell after a change from Y to N is not passed on.
ChecklistLine checklistLine(qint64 itemId, qint64 groupId, const AnswerCells& cells)
{
    ChecklistLine l;
    l.itemId = itemId;
    l.groupId = groupId;
    l.submitted = isYes(cells.submitted);
    if (l.submitted)
        l.subDate = cells.date;
    l.details = storedText(cells.details);
    l.remarks = storedText(cells.remarks);
    return l;
}

ChecklistAnswerGrid::ChecklistAnswerGrid(FlexGrid* grid, QDateEdit* dtpHidden, QLineEdit* txtHidden,
                                         std::function<bool()> isEditing, QObject* parent)
    : QObject(parent), m_grid(grid), m_date(dtpHidden), m_text(txtHidden), m_isEditing(std::move(isEditing))
{
    m_date->installEventFilter(this);
    m_text->installEventFilter(this);
    connect(m_grid, &FlexGrid::click, this, &ChecklistAnswerGrid::cellClicked);
    connect(m_grid, &FlexGrid::leaveCell, this, [this] { commit(true); });
    // Scrolling moves the cells away from under an open editor, so its value is written and the
    // editor hidden first.
    connect(m_grid, &FlexGrid::scroll, this, [this] {
        commit(true);
        m_grid->setFocus();
    });
    m_grid->viewport()->installEventFilter(this);
    // Y and N answer the Submitted cell of an item row while editing (Space toggles it as a click
    // does).
    takeYesNoKeys(
        m_grid, [this] { return m_grid->col() == kSubmitted && m_isEditing() && isItemRow(m_grid->row()); },
        [this](const QString& mark) {
            // An editor may still be open on another cell; its value is written before the mark
            // changes.
            commit(true);
            m_grid->setTextMatrix(m_grid->row(), kSubmitted, mark);
        });
}

// Runs from setup and on every resize of the viewport. A resize can come before setup has made the
// answer columns, hence the early return.
void ChecklistAnswerGrid::fitColumns()
{
    // Details and Remarks give up width first, down to a third of theirs, so that the grid does
    // not scroll sideways while the clerk answers and the item names stay whole.
    if (m_grid->viewport()->width() <= 0 || m_grid->cols() < kAnswerColumns)
        return;
    // The room the other columns leave, as they show (a heading may widen one), in twips at the
    // grid's font, as the widths are set.
    int left = m_grid->viewport()->width();
    for (int c = 0; c < m_grid->cols(); ++c)
        if (c != kDetails && c != kRemarks)
            left -= m_grid->columnWidth(c);
    // Pixels are halved in whole numbers, then turned into twips: 301 pixels left give 150 for
    // each column.
    const int half = int(std::floor((left / 2) * double(kTwipsPerPixel) / twipsScale(m_grid->font())));
    // If the full width were 3000 twips, a half of 500 would be raised to 1000, 1700 kept and 4000
    // cut to 3000. A negative remainder also ends at the lower limit.
    const int each = std::clamp(half, kAnswerWidths[kDetails] / 3, kAnswerWidths[kDetails]);
    m_grid->setColWidth(kDetails, each);
    m_grid->setColWidth(kRemarks, each);
}

// Discards an open entry without writing it and keeps only the heading row. The hidden columns
// follow the answer columns with width 0.
void ChecklistAnswerGrid::setup(const QStringList& hiddenHeaders)
{
    hideEditors();
    m_grid->setRows(1);
    m_grid->setCols(kAnswerColumns + int(hiddenHeaders.size()));
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    for (int c = 0; c < kAnswerColumns; ++c) {
        m_grid->setTextMatrix(0, c, answertext::kHeaders.at(c));
        m_grid->setColWidth(c, kAnswerWidths[c]);
    }
    m_grid->setColAlignment(kSNo, Qt::AlignCenter);
    for (int i = 0; i < hiddenHeaders.size(); ++i) {
        m_grid->setTextMatrix(0, kAnswerColumns + i, hiddenHeaders.at(i));
        m_grid->setColWidth(kAnswerColumns + i, 0);
    }
    fitColumns();
}

void ChecklistAnswerGrid::clearRows()
{
    hideEditors();
    // Colour and bold are reset while the rows still exist, so that the next list does not start
    // with the look of old group rows. Row 0 keeps its format.
    for (int r : m_grid->formattedRows())
        for (int c = 0; c < m_grid->cols(); ++c)
            if (r > 0) {
                m_grid->setCellForeColor(r, c, QColor());
                m_grid->setCellFontBold(r, c, false);
            }
    m_grid->setRows(1);
}

// Items must arrive sorted by group, because a group row is added whenever the group id changes.
// Groups 5, 5, 7 give a group row, items 1 and 2, a group row and item 1. Rows are added below
// those present, so clearRows comes first for a new list.
void ChecklistAnswerGrid::showItems(const QList<ChecklistItem>& items)
{
    QList<QStringList> rows;
    QList<QVariantList> data;
    const int cols = m_grid->cols();
    qint64 group = -1;
    int number = 0;
    for (const ChecklistItem& item : items) {
        if (item.groupId != group) {
            group = item.groupId;
            number = 1;
            QStringList row(cols);
            row[kItem] = item.groupName;
            rows << row;
            // Row data is item flag, item id, group id; isItemRow, itemId and groupId read it by
            // these positions.
            data << QVariantList{false, 0, item.groupId};
        }
        QStringList row(cols);
        row[kSNo] = QString::number(number++);
        row[kItem] = item.itemText;
        rows << row;
        data << QVariantList{true, item.itemId, item.groupId};
    }
    // Taken before appending, as the row count is then the index of the first new row: 1 when only
    // the heading row exists.
    const int first = m_grid->rows();
    m_grid->appendRows(rows);
    for (int i = 0; i < data.size(); ++i) {
        const int r = first + i;
        m_grid->setRowData(r, data.at(i));
        if (!data.at(i).at(0).toBool()) {
            m_grid->setCellForeColor(r, kItem, kGroupColour);
            m_grid->setCellFontBold(r, kItem, true);
        }
    }
}

void ChecklistAnswerGrid::showAnswers(const QList<ChecklistAnswer>& answers)
{
    // Holds pointers into `answers`, valid for this call only. With two answers for one item the
    // later one wins; items without an answer keep their cells.
    QHash<qint64, const ChecklistAnswer*> byItem;
    for (const ChecklistAnswer& a : answers)
        byItem.insert(a.itemId, &a);
    for (int r = 1; r < m_grid->rows(); ++r) {
        if (!isItemRow(r))
            continue;
        if (const ChecklistAnswer* a = byItem.value(itemId(r)))
            setCells(r, answerCells(*a));
    }
}

bool ChecklistAnswerGrid::isItemRow(int row) const
{
    const QVariantList d = m_grid->rowData(row).toList();
    return row > 0 && !d.isEmpty() && d.at(0).toBool();
}

qint64 ChecklistAnswerGrid::itemId(int row) const
{
    const QVariantList d = m_grid->rowData(row).toList();
    return d.size() > 1 ? d.at(1).toLongLong() : 0;
}

qint64 ChecklistAnswerGrid::groupId(int row) const
{
    const QVariantList d = m_grid->rowData(row).toList();
    return d.size() > 2 ? d.at(2).toLongLong() : 0;
}

AnswerCells ChecklistAnswerGrid::cells(int row) const
{
    return {m_grid->textMatrix(row, kSubmitted), CellDate(m_grid, row, kDate),
            m_grid->textMatrix(row, kDetails), m_grid->textMatrix(row, kRemarks)};
}

void ChecklistAnswerGrid::setCells(int row, const AnswerCells& cells)
{
    m_grid->setTextMatrix(row, kSubmitted, cells.submitted);
    SetCellDate(m_grid, row, kDate, cells.date);
    m_grid->setTextMatrix(row, kDetails, cells.details);
    m_grid->setTextMatrix(row, kRemarks, cells.remarks);
}

int ChecklistAnswerGrid::itemCount() const
{
    int n = 0;
    for (int r = 1; r < m_grid->rows(); ++r)
        n += isItemRow(r) ? 1 : 0;
    return n;
}

// Reads the cells only: a value still in an open editor is missing until commitEditor has run.
QList<ChecklistLine> ChecklistAnswerGrid::lines() const
{
    QList<ChecklistLine> out;
    for (int r = 1; r < m_grid->rows(); ++r)
        if (isItemRow(r))
            out << checklistLine(itemId(r), groupId(r), cells(r));
    return out;
}

// 0 can mean "none" because row 0 is the heading row.
int ChecklistAnswerGrid::firstUndatedRow() const
{
    for (int r = 1; r < m_grid->rows(); ++r)
        if (isItemRow(r) && isYes(m_grid->textMatrix(r, kSubmitted)) &&
            m_grid->textMatrix(r, kDate).trimmed().isEmpty())
            return r;
    return 0;
}

bool ChecklistAnswerGrid::ValidateChecklistEntry()
{
    // Without this, a date just picked but not yet written would count as missing.
    commitEditor();
    if (firstUndatedRow() == 0)
        return true;
    MsgBox(answertext::kDateEmpty, vb::Critical, answertext::kSystemTitle);
    return false;
}

void ChecklistAnswerGrid::cellClicked()
{
    const int row = m_grid->row();
    const int col = m_grid->col();
    if (!m_isEditing() || !isItemRow(row))
        return;
    const QString submitted = m_grid->textMatrix(row, kSubmitted).trimmed();
    switch (col) {
    // A blank or "N" turns to "Y" and "Y" to "N", so clicking does not bring back a blank.
    case kSubmitted:
        commit(true);
        if (submitted == QLatin1String("Y"))
            m_grid->setTextMatrix(row, col, QStringLiteral("N"));
        else if (submitted.isEmpty() || submitted == QLatin1String("N"))
            m_grid->setTextMatrix(row, col, QStringLiteral("Y"));
        break;
    case kDate:
        if (submitted == QLatin1String("Y")) {
            open(m_date);
        } else {
            // Commit comes before clearing; an editor left open on this cell would otherwise write
            // its value back afterwards.
            commit(true);
            m_grid->setTextMatrix(row, kDate, QString());
        }
        break;
    case kDetails:
    case kRemarks:
        // Details and remarks need a mark, yes or no; without one both are emptied.
        if (!submitted.isEmpty()) {
            open(m_text);
        } else {
            commit(true);
            m_grid->setTextMatrix(row, kDetails, QString());
            m_grid->setTextMatrix(row, kRemarks, QString());
        }
        break;
    default:
        break;
    }
}

void ChecklistAnswerGrid::open(QWidget* editor)
{
    // Opening the same editor on the same cell again keeps the entry going; any other target first
    // writes the old one to its cell.
    if (m_open && (m_open != editor || m_openRow != m_grid->row() || m_openCol != m_grid->col()))
        commit(true);
    if (!PlaceCellEditor(m_grid, editor))
        return;
    m_open = editor;
    m_openRow = m_grid->row();
    m_openCol = m_grid->col();
}

void ChecklistAnswerGrid::commit(bool hide)
{
    if (!m_open)
        return;
    // Writes to the remembered cell, not the current one, and skips a row that no longer exists.
    if (m_openRow < m_grid->rows()) {
        if (m_open == m_date)
            SetCellDate(m_grid, m_openRow, m_openCol, CellEditorDate(m_date));
        else
            m_grid->setTextMatrix(m_openRow, m_openCol, m_text->text());
    }
    if (hide)
        hideEditors();
}

void ChecklistAnswerGrid::commitEditor()
{
    commit(true);
}

void ChecklistAnswerGrid::hideEditors()
{
    // Cleared before hiding: hiding a focused editor sends a FocusOut, and eventFilter would
    // otherwise commit again from within.
    m_open = nullptr;
    m_openRow = m_openCol = -1;
    m_date->hide();
    m_text->hide();
}

bool ChecklistAnswerGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        fitColumns();
    if (event->type() == QEvent::KeyPress && watched == m_open) {
        // Enter ends the answer typed or picked: it goes into its cell, and the clerk is back in
        // the grid on that cell.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commit(true);
            m_grid->setFocus(Qt::OtherFocusReason);
            // The key is consumed here, so Enter does not travel on to the editor.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == m_open) {
        // The calendar pop-up of the picker takes the focus without ending the entry.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            commit(true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vek
