/*
 * Applies a window's entry rules to a grid of detail rows: which cells have buttons, what a cell
 * or row may hold, and when rows can be added or deleted. Rules, pickers and policy are supplied
 * from outside, and the mode is asked for through m_mode at each use. The installed cell check
 * runs the entry rule and then the cell rule, while pressButton() writes what a picker returns.
 * The entry methods share the lock and the new-row line: the grid starts locked, enterEditing(),
 * openNewRow() and a successful menuDelete() unlock it, and endEntry() locks it again.
 */
#include "EditableDetailGrid.h"

#include "DbErrorBox.h"

namespace vek {

void showRefusal(const Refusal& refusal)
{
    MsgBox(refusal.text, vb::OKOnly | refusal.icon, refusal.title);
}

EditableDetailGrid::EditableDetailGrid(QObject* parent) : GridModel(parent)
{
    setLocked(true);
    // The default handler for a failed delete; menuDelete() tests it for null before the call.
    m_report = [](const DbError& e) { showDbErrorBox(e); };
}

// ---- columns -------------------------------------------------------------------------------

void EditableDetailGrid::setDetailColumns(const QList<Column>& columns)
{
    m_columns = columns;
    QStringList fields;
    QStringList captions;
    for (const Column& c : columns) {
        fields << c.field;
        captions << (c.caption.isEmpty() ? c.field : c.caption);
        setColumnWidthTwips(c.field, c.twips);
        setColumnHidden(c.field, c.hidden);
        // A button cell takes its value from its picker only.
        setColumnReadOnly(c.field, c.readOnly || c.button == ButtonKind::PickList);
        if (c.format)
            setFormat(c.field, c.format);
    }
    setColumns(fields, captions);
}

// Field names match without regard to case. The pointer leads into m_columns, so it must not be
// kept across setDetailColumns() or setButtonCell(), which change that list.
const EditableDetailGrid::Column* EditableDetailGrid::columnOf(const QString& field) const
{
    for (const Column& c : m_columns) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

EditableDetailGrid::ButtonKind EditableDetailGrid::buttonKind(int column) const
{
    // The index is that of a grid column, not a place in m_columns: setButtonCell() moves its
    // entry to the end, so the two are joined by field name.
    const Column* c = columnOf(fieldOfColumn(column));
    return c ? c->button : ButtonKind::None;
}

void EditableDetailGrid::setPicker(const QString& field, Picker picker)
{
    // The key is in lower case because pressButton() looks the picker up the same way.
    m_pickers.insert(field.toLower(), std::move(picker));
}

void EditableDetailGrid::setButtonCell(const QString& field, ButtonKind kind, const QString& idField)
{
    // The new entry replaces an earlier one for the field as a whole, so format, caption and width
    // in m_columns fall back to their defaults. The columns already given to the grid are not set
    // again.
    Column c;
    c.field = field;
    c.button = kind;
    c.idField = idField;
    m_columns.removeIf([&](const Column& o) { return o.field.compare(field, Qt::CaseInsensitive) == 0; });
    m_columns << c;
    if (kind == ButtonKind::PickList)
        setColumnReadOnly(field, true);
}

// ---- policy and mode ----------------------------------------------------------------------

bool EditableDetailGrid::isEntering() const
{
    // Without a mode function the grid counts as not entering, and the row menu adds and deletes
    // nothing.
    if (!m_mode)
        return false;
    const EditMode mode = m_mode();
    return mode == EditMode::Adding || mode == EditMode::Editing;
}

// ---- checks --------------------------------------------------------------------------------

void EditableDetailGrid::setCellRule(CellRule rule)
{
    m_cellRule = std::move(rule);
    installCellCheck();
}

void EditableDetailGrid::setEntryRule(CellRule rule)
{
    m_entryRule = std::move(rule);
    installCellCheck();
}

void EditableDetailGrid::installCellCheck()
{
    // One check serves both rules and looks them up when it runs, so they can be set in either
    // order and replaced later.
    setCellCheck([this](int row, const QString& field, QVariant& value) {
        if (const auto refusal = ruleOfCell(row, field, value)) {
            showRefusal(*refusal);
            return false;
        }
        return true;
    });
}

std::optional<Refusal> EditableDetailGrid::ruleOfCell(int row, const QString& field, QVariant& value) const
{
    // The entry rule applies even when the policy turns the checks off, and if it refuses, the
    // cell rule is not asked.
    if (m_entryRule) {
        if (auto refusal = m_entryRule(row, field, value))
            return refusal;
    }
    if (!m_cellRule || !m_policy.checks)
        return std::nullopt;
    return m_cellRule(row, field, value);
}

void EditableDetailGrid::setRowRule(RowRule rule)
{
    m_rowRule = std::move(rule);
    setRowCheck([this](int row) {
        if (const auto refusal = rowRefusal(row)) {
            showRefusal(*refusal);
            return false;
        }
        return true;
    });
}

// Shows nothing itself, so it can serve both the row check, which adds the box, and the silent
// search in firstRefusedRow(). Rows that are neither new nor modified pass unchecked.
std::optional<Refusal> EditableDetailGrid::rowRefusal(int row) const
{
    if (!m_rowRule || !m_policy.checks || !recordset() || row < 0 || row >= recordset()->recordCount())
        return std::nullopt;
    const auto status = rowStatus(row);
    if (status != Recordset::RowStatus::New && status != Recordset::RowStatus::Modified)
        return std::nullopt;
    return m_rowRule(row);
}

// Returns the row without a message, or -1 when none is refused; `refusal` may be null and is left
// as it was in the -1 case.
int EditableDetailGrid::firstRefusedRow(Refusal* refusal) const
{
    for (int row : changedRows()) {
        if (const auto r = rowRefusal(row)) {
            if (refusal)
                *refusal = *r;
            return row;
        }
    }
    return -1;
}

// ---- entry states --------------------------------------------------------------------------

void EditableDetailGrid::enterEditing()
{
    // Existing rows open for editing, but the new-row line stays off until openNewRow() turns it
    // on.
    setAllowAddNew(false);
    setLocked(false);
}

void EditableDetailGrid::endEntry()
{
    setAllowAddNew(false);
    setLocked(true);
}

// ---- button cells and the row menu ---------------------------------------------------------

bool EditableDetailGrid::pressButton(int row, const QString& field, QWidget* owner, const QPoint& globalPos,
                                     const QString& typed)
{
    const Column* column = columnOf(field);
    if (!column || column->button == ButtonKind::None)
        return false;
    // A press outside entry is refused, with a box only when the policy has a text for it. If the
    // policy allows such presses the picker opens, and the lock tested below decides whether its
    // choice is taken.
    if (!isEntering() && !m_policy.buttonsOutsideEntry) {
        if (!m_policy.buttonOutsideEntry.text.isEmpty())
            showRefusal(m_policy.buttonOutsideEntry);
        return false;
    }
    const Picker picker = m_pickers.value(field.toLower());
    if (!picker || !recordset() || isCellLocked(row, column->field))
        return false;
    // The new-row line has no stored value yet: with 3 records, rows 0 to 2 pass their value to
    // the picker and row 3 passes an empty one.
    const bool stored = row >= 0 && row < recordset()->recordCount();
    const std::optional<Pick> pick =
        picker({row, column->field, stored ? recordset()->valueAt(row, column->field) : QVariant(), owner,
                globalPos, typed});
    // A locked grid (a list opened while viewing) shows the list but takes nothing from it.
    if (!pick || isLocked())
        return false;
    // A calendar's choice comes in the id and goes into the field itself. Other buttons without an
    // id field write only the text.
    if (column->button == ButtonKind::Calendar || column->idField.isEmpty()) {
        if (!writeValue(row, column->field, column->button == ButtonKind::Calendar ? pick->id : pick->text))
            return false;
    } else if (!writeValue(row, column->idField, pick->id) || !writeValue(row, column->field, pick->text)) {
        // The id first: a refused id (a region already entered) leaves no row behind on the
        // new-row line, which the id's write turns into a row.
        return false;
    }
    // The extra cells follow the main value, in the order the picker gave them, up to the first
    // refused one.
    for (const auto& [cellField, value] : pick->cells)
        if (!writeValue(row, cellField, value))
            return false;
    return true;
}

bool EditableDetailGrid::menuAdd()
{
    if (!m_policy.menu)
        return false;
    if (!isEntering()) {
        showRefusal(m_policy.addOutsideEntry);
        return false;
    }
    if (m_policy.menuRefusal) {
        if (const auto refusal = m_policy.menuRefusal()) {
            showRefusal(*refusal);
            return false;
        }
    }
    openNewRow();
    return true;
}

void EditableDetailGrid::openNewRow(const QString& field)
{
    // The new-row line has to be there and unlocked before the signal asks for it. Its index is
    // the record count: with 3 records, row 3.
    setAllowAddNew(true);
    setLocked(false);
    if (recordset())
        emit currentRowRequested(recordset()->recordCount(), field);
}

bool EditableDetailGrid::menuDelete(int row)
{
    if (!m_policy.menu)
        return false;
    if (!isEntering()) {
        if (m_policy.refuseDeleteOutsideEntry)
            showRefusal(m_policy.addOutsideEntry);
        return false;
    }
    if (m_policy.menuRefusal) {
        if (const auto refusal = m_policy.menuRefusal()) {
            showRefusal(*refusal);
            return false;
        }
    }
    // The new-row line is not a record either, so a delete on it gets the same refusal as an empty
    // grid.
    if (!recordset() || row < 0 || row >= recordset()->recordCount()) {
        showRefusal(m_policy.noRows);
        return false;
    }
    // A row with status New is not treated as deleted at once, so it gets the plain question even
    // in a grid that deletes at once.
    const bool atOnce =
        deleteKind() == DeleteKind::AtOnce && recordset()->status(row) != Recordset::RowStatus::New;
    const QString named = detailgridtext::confirmDeleteOf(m_policy.confirmDelete, rowName(row));
    const QString question = atOnce ? detailgridtext::confirmDeleteAtOnce(named) : named;
    if (MsgBox(question, vb::YesNo | vb::Question) != vb::Yes)
        return false;
    DbError e;
    // After a failed delete the lock stays as it was; only a successful one unlocks the grid.
    if (!deleteRecord(row, &e)) {
        if (m_report)
            m_report(e);
        return false;
    }
    setLocked(false);
    return true;
}

QString EditableDetailGrid::rowName(int row) const
{
    if (!recordset() || row < 0 || row >= recordset()->recordCount())
        return {};
    // Gives "Region: North" for a header Region and a cell North. simplified() turns line breaks
    // inside a cell into spaces, so each column stays on one line of the question.
    const auto named = [&](int column) {
        const QString text = data(index(row, column), Qt::DisplayRole).toString().simplified();
        if (text.isEmpty())
            return QString();
        return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().simplified() +
               QStringLiteral(": ") + text;
    };
    QStringList lines;
    QList<int> shown;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            shown << c;
    // Without name fields in the policy the first visible column names the row. Fields the policy
    // does name are used even if their column is hidden.
    const QStringList fields = m_policy.nameFields.isEmpty() && !shown.isEmpty()
                                   ? QStringList{fieldOfColumn(shown.constFirst())}
                                   : m_policy.nameFields;
    for (const QString& field : fields) {
        const int column = columnOfField(field);
        if (column >= 0)
            if (const QString line = named(column); !line.isEmpty())
                lines << line;
    }
    // Reached with no lines when the chosen fields are blank or unknown: the first visible column
    // with a text is taken instead. If all are blank, the name stays empty.
    for (int i = 0; lines.isEmpty() && i < shown.size(); ++i)
        if (const QString line = named(shown.at(i)); !line.isEmpty())
            lines << line;
    return lines.join(u'\n');
}

} // namespace vek
