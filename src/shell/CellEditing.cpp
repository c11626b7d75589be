/*
 * Moves text between a grid's current cell and one shared editor widget. place() opens the editor
 * and remembers its text; commit() compares against that text, checks numbers, writes the cell and
 * applies the window's format. Grid signals and the editor's focus loss drive both, so m_placed
 * and m_openedWith decide whether a given commit has anything to do.
 */
#include "CellEditing.h"
#include "platform/db/Amounts.h"
#include "platform/db/NumberText.h"

#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "shell/GridEditors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace vek {

namespace {

// The caption of a column of `grid`: the texts of its heading rows, each once.
QString columnCaption(const FlexGrid* grid, int col)
{
    // Two heading rows reading "Amount" and "Amount" give "Amount"; "Limit" above "Amount" gives
    // "Limit Amount".
    QStringList parts;
    for (int r = 0; r < grid->fixedRows(); ++r) {
        const QString text = grid->textMatrix(r, col).simplified();
        if (!text.isEmpty() && !parts.contains(text))
            parts << text;
    }
    return parts.join(u' ');
}

} // namespace

CellEditing::CellEditing(FlexGrid* grid, QWidget* editor, std::function<bool()> isEditing, QObject* parent)
    : QObject(parent ? parent : editor), m_grid(grid), m_editor(editor), m_isEditing(std::move(isEditing))
{
    editor->installEventFilter(this);
    // commit() formats the grid's current cell, so this relies on the signal arriving while the
    // cell being left is still current.
    connect(grid, &FlexGrid::leaveCell, this, [this] { commit(false); });
    connect(grid, &FlexGrid::enterCell, this, &CellEditing::place);
    connect(grid, &FlexGrid::scroll, this, [this] { commit(true); });
}

void CellEditing::setNumbers(const std::optional<NumberLimit>& limit)
{
    m_numbers = true;
    m_limit = limit;
}

void CellEditing::setDigitsOnly(const QString& messageTitle)
{
    m_numbers = true;
    m_digitsOnly = true;
    m_digitsTitle = messageTitle;
}

void CellEditing::place()
{
    if (!m_isEditing())
        return;
    m_placed = PlaceCellEditor(m_grid, m_editor);
    auto* line = qobject_cast<QLineEdit*>(m_editor);
    // An editor that is no line edit keeps what PlaceCellEditor() gave it. It has no remembered
    // text, so each commit writes it.
    if (!m_placed || !line)
        return;
    line->setText(editingText(m_grid->textMatrix(m_grid->row(), m_grid->col())));
    m_openedWith = line->text();
}

QString CellEditing::editingText(const QString& shown) const
{
    if (!m_numbers || !readTypedNumber(shown).isPlainNumber())
        return shown;
    QString text = shown.trimmed().remove(u',').remove(u' ');
    // A whole amount is typed in digits only: its zero cents are left out as well.
    static const QRegularExpression zeroCents(QStringLiteral("\\.0*$"));
    // "1,500.00" has become "1500.00" and now becomes "1500". "1500.50" keeps its decimals,
    // because only zeros may follow the point.
    if (m_digitsOnly)
        text.remove(zeroCents);
    return text;
}

bool CellEditing::numberTaken()
{
    auto* line = qobject_cast<QLineEdit*>(m_editor);
    if (!m_numbers || !line)
        return true;
    const QString typed = line->text();
    const QString caption = columnCaption(m_grid, m_grid->col());
    QString refusal;
    // A misplaced comma is judged first and gets its own wording. Digits-only cells pass no limit,
    // as their size is checked at Save.
    if (readTypedNumber(typed).shape == TypedNumber::Shape::BadComma)
        refusal = notANumberText(caption, typed);
    else
        refusal = numberStoredOtherwise(caption, typed, m_digitsOnly ? std::nullopt : m_limit);
    if (refusal.isEmpty())
        return true;
    // The cell's text goes back before the box opens. The box takes the focus, which triggers
    // another commit; that one finds the text unchanged and does not refuse a second time.
    line->setText(editingText(m_grid->textMatrix(m_grid->row(), m_grid->col())));
    m_openedWith = line->text();
    MsgBox(refusal, vb::Critical, m_digitsTitle.isEmpty() ? numbertext::kTitle : m_digitsTitle);
    return false;
}

bool CellEditing::commit(bool hide)
{
    // Nothing to write counts as success, so a save may call this without knowing whether an
    // editor is open.
    if (!m_placed || !m_isEditing())
        return true;
    // A cell left as its editor opened keeps what it holds, as it shows it.
    if (auto* line = qobject_cast<QLineEdit*>(m_editor); line && line->text() == m_openedWith) {
        if (hide)
            this->hide();
        return true;
    }
    if (!numberTaken()) {
        if (hide)
            this->hide();
        return false;
    }
    CommitCellEditor(m_grid, m_editor, false);
    if (m_format) {
        const int row = m_grid->row();
        const int col = m_grid->col();
        // The format works on what the grid now holds, after the editor's text has been written.
        m_grid->setTextMatrix(row, col, m_format(m_grid->textMatrix(row, col)));
    }
    if (hide)
        this->hide();
    return true;
}

void CellEditing::hide()
{
    // Cleared before the widget is hidden: hiding a focused editor sends a focus-out event, whose
    // commit would otherwise write the text meant to be dropped.
    m_placed = false;
    m_editor->hide();
}

bool CellEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusOut) {
            commit(false);
        } else if (event->type() == QEvent::KeyPress && m_digitsOnly) {
            // A shortcut (select all, copy, paste) is no typed character; a paste brings digits
            // and separators, or an amount as the cells show it ("1,500.00").
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool shortcut =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            static const QRegularExpression amount(QStringLiteral("^[0-9,]*(\\.0*)?$"));
            // A paste is judged by the whole clipboard: "1,500.00" passes, "1500.50" does not. A
            // typed point is refused, while Backspace gives no printable character and passes.
            const bool refused = key->matches(QKeySequence::Paste)
                                     ? !amount.match(QApplication::clipboard()->text().trimmed()).hasMatch()
                                     : !shortcut && !text.isEmpty() && text.at(0).isPrint() &&
                                           !text.at(0).isDigit() && text.at(0) != u',';
            if (refused) {
                MsgBox(celltext::kOnlyNumbers, vb::Critical, m_digitsTitle);
                // Returning true swallows the key, so the refused character or paste never reaches
                // the editor.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool amountCellsWithinLimit(FlexGrid* grid, int firstRow, const QList<int>& cols,
                            const std::function<QString(int row, int col)>& caption, const QString& title)
{
    // Goes row by row and stops at the first amount too large, so the user gets one message at a
    // time.
    for (int r = firstRow; r < grid->rows(); ++r)
        for (int c : cols) {
            if (!amountTooLarge(grid->textMatrix(r, c)))
                continue;
            grid->setCurrentCell(r, c);
            MsgBox(amountTooLargeText(caption(r, c)), vb::OKOnly | vb::Critical, title);
            return false;
        }
    return true;
}

} // namespace vek
