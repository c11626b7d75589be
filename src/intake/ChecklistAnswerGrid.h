#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace vek {

class FlexGrid;

// The texts of the answer grid of the two checklist entry windows.
namespace answertext {
inline const QString kSystemTitle = QStringLiteral("VEK Registration System");
inline const QString kDateEmpty = QStringLiteral("Date of Submition cannot be empty");
inline const QString kNotAnswered = QStringLiteral("NA");
inline const QStringList kHeaders = {QStringLiteral("SNo."),           QStringLiteral("Checklist Item Name"),
                                     QStringLiteral("Submitted(Y/N)"), QStringLiteral("Date of Submission"),
                                     QStringLiteral("Details"),        QStringLiteral("Remarks")};
} // namespace answertext

// One checklist item as the entry windows list it: the item and the group it is listed under.
struct ChecklistItem
{
    qint64 groupId = 0;
    QString groupName;
    qint64 itemId = 0;
    QString itemText;
};

// An answer line as the answer tables store it.
struct ChecklistAnswer
{
    qint64 itemId = 0;
    std::optional<bool> submitted; // bSubmitted; none when Null
    QDate subDate;                 // dSub_Date
    QString details;               // vDetails
    QString remarks;               // vRemarks
};

// The four answer cells of an item row.
struct AnswerCells
{
    QString submitted; // "Y", "N" or empty
    QDate date;        // the Date of Submission cell
    QString details;
    QString remarks;
    friend bool operator==(const AnswerCells&, const AnswerCells&) = default;
};

// A line to write for one item row: what the cells say, in the stored form.
struct ChecklistLine
{
    qint64 itemId = 0;
    qint64 groupId = 0;
    bool submitted = false; // bSubmitted 1 when the Submitted cell is "Y"
    QDate subDate;          // written only when submitted; an unsubmitted line keeps its stored date
    QString details;        // trimmed; "NA" when the cell is empty (blanks only: the empty text)
    QString remarks;        // trimmed; "NA" when the cell is empty (blanks only: the empty text)
    friend bool operator==(const ChecklistLine&, const ChecklistLine&) = default;
};

// The mapping between a stored answer and the cells: Submitted "Y" for true, "N" for false, empty
// for none; the date only for a submitted answer; "NA" (and nothing) shows empty.
AnswerCells answerCells(const ChecklistAnswer& answer);
// The other way: submitted when the trimmed Submitted cell is "Y" (any case); the date only then;
// Details and Remarks trimmed, "NA" for an empty cell (a cell of blanks only gives the empty text).
ChecklistLine checklistLine(qint64 itemId, qint64 groupId, const AnswerCells& cells);

// The answer grid of the checklist entry windows on a flex grid with its two hidden editors, the
// date picker dtpHidden and the text box txtHidden.
//
// Columns: "SNo.", "Checklist Item Name", "Submitted(Y/N)", "Date of Submission", "Details",
// "Remarks", and any hidden columns a window adds after them. Rows: the header row, then for each
// group a group row (its name in red and bold, the SNo. empty) followed by its item rows numbered
// from 1. Every row keeps its kind, its item id and its group id, so nothing is found again by its
// text. Dates stay dates in their cells.
//
// While the window is editing, a click on an item row:
//   Submitted: "Y" becomes "N"; empty or "N" becomes "Y"; other texts stay;
//   Date of Submission: the picker opens over the cell when the row is "Y", else the cell empties;
//   Details, Remarks: the text box opens over the cell when Submitted is not empty, else both
//   cells empty.
// The keyboard does the same: Space on a cell is a click on it, and Y and N set the Submitted cell
// to "Y" or "N".
// An open editor writes its value into the cell it was opened on when it loses the focus, when
// the current cell moves away and when the grid scrolls (and is then hidden); Enter in it does so
// too and gives the grid the focus on that cell. Outside editing and on group rows a click or a key
// changes nothing.
class ChecklistAnswerGrid : public QObject
{
    Q_OBJECT
public:
    enum Column
    {
        kSNo = 0,
        kItem = 1,
        kSubmitted = 2,
        kDate = 3,
        kDetails = 4,
        kRemarks = 5,
        kAnswerColumns = 6
    };

    ChecklistAnswerGrid(FlexGrid* grid, QDateEdit* dtpHidden, QLineEdit* txtHidden,
                        std::function<bool()> isEditing, QObject* parent);

    FlexGrid* grid() const { return m_grid; }

    // Lays the grid out: the six columns with their headers, widths and alignment, then a hidden
    // column for each of `hiddenHeaders`; the header row only.
    void setup(const QStringList& hiddenHeaders = {});
    // Cuts the grid back to its header row and hides the editors.
    void clearRows();
    // Appends the items in the order given, a group row before each run of one group's items.
    void showItems(const QList<ChecklistItem>& items);
    // Fills the answer cells of the item rows whose item has an answer; other rows stay empty.
    void showAnswers(const QList<ChecklistAnswer>& answers);

    bool isItemRow(int row) const;
    qint64 itemId(int row) const;
    qint64 groupId(int row) const;
    AnswerCells cells(int row) const;
    void setCells(int row, const AnswerCells& cells);
    // The number of item rows.
    int itemCount() const;

    // The lines of every item row, in grid order.
    QList<ChecklistLine> lines() const;

    // The first item row marked "Y" without a date, 0 when there is none.
    int firstUndatedRow() const;
    // The check before saving: "Date of Submition cannot be empty" for the first undated "Y" row.
    bool ValidateChecklistEntry();

    // The click on the grid's current cell (the rules above).
    void cellClicked();
    // Writes an open editor's value into its cell and hides it.
    void commitEditor();
    void hideEditors();
    // The editor open over a cell, or nullptr.
    QWidget* openEditor() const { return m_open; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The designed widths of the answer columns, in twips.
    static constexpr int kAnswerWidths[kAnswerColumns] = {500, 3000, 1250, 1500, 3000, 3000};
    void open(QWidget* editor);
    void commit(bool hide);
    // Narrows Details and Remarks (to a third at most) so that the columns fit the grid's width.
    void fitColumns();

    FlexGrid* m_grid;
    QDateEdit* m_date;
    QLineEdit* m_text;
    std::function<bool()> m_isEditing;
    QPointer<QWidget> m_open;
    int m_openRow = -1;
    int m_openCol = -1;
};

} // namespace vek
