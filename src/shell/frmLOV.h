#pragma once

#include "platform/ui/FlexGrid.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class QueryStream;

// The texts of the pick list, in one place.
namespace lovtext {
inline const QString kCaption = QStringLiteral("List Of Values");
inline const QString kFindLabel = QStringLiteral("Find");
// The find box starts empty: the wildcard is never shown to the user.
inline const QString kFindStart;
inline const QString kFindButton = QStringLiteral("&Find");
inline const QString kOK = QStringLiteral("&OK");
inline const QString kCancel = QStringLiteral("&Cancel");
inline const QString kCancelTip = QStringLiteral("Click to Cancel the entry");
inline const QString kNoData = QStringLiteral("No Data Found for the given Criteria");
inline const QString kNoDataTitle = QStringLiteral("No Data Found");
} // namespace lovtext

// What a find text asks for: the grid column searched (0 = first, 1 = second) and the key that
// a cell must start with (without regard to case). A text without "%" is the start of the first
// column ("abc" as "abc%"; an empty text matches every row). Where a "%" is typed, the first one
// decides: "%abc" searches the second column for "abc", "abc%" the first for "abc", and anything
// else (a "%" alone, in the middle, or after blanks) the first column for the empty key, which
// every row matches. A later "%" is part of the key.
struct LOVFindKey
{
    int column = 0;
    QString key;
    bool operator==(const LOVFindKey&) const = default;
};
LOVFindKey ParseLOVFindText(const QString& typed);

// The first data row whose cell in the key's column starts with the key; -1 when none does.
int FindLOVRow(const FlexGrid* grid, const LOVFindKey& key);

// Paint the grid's current row as the selected row of the list (and remember it in gintLOVRow),
// and paint the remembered row back.
void HighlightLOVRow(FlexGrid* grid);
void UnhighlightLOVRow(FlexGrid* grid);

// The list control: a find box, the grid of the query's rows and the OK and Cancel buttons. It
// fills itself from gobjLOV when initialised and, when its window closes, writes the chosen
// value into gctlLOVTarget. Enter finds in the find box, chooses the highlighted row in the grid
// (as OK does) and presses OK or Cancel when that button has the focus. Down in the find box moves
// into the list and chooses its row there: the row painted as chosen (found or clicked), else the
// first.
class ListOfValues : public QWidget
{
    Q_OBJECT
public:
    explicit ListOfValues(QWidget* parent = nullptr);
    ~ListOfValues() override;

    QLabel* Label1;
    QLineEdit* txtFind;
    QPushButton* cmdFind;
    FlexGrid* msfLOV;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The opening: sets the caption of the host window, the header and fills the rows.
    void initialize();
    bool cancelled() const { return m_cancelled; }
    // True when the query could not be run (the error has been shown).
    bool failed() const { return m_failed; }
    // The value the list returns now: nothing when cancelled, without a query, or while no data
    // row is chosen.
    std::optional<QString> returnValue() const;
    // The texts of every column of the chosen row, under the same conditions.
    std::optional<QStringList> chosenRow() const;
    // Writes returnValue() into the target; returns it.
    std::optional<QString> writeBack();
    // Starts the find box with what was typed to open the list; the box keeps it when it first
    // takes the focus, with the cursor after it, so the next key typed goes on from it.
    void startFind(const QString& typed);

    // Long results arrive in slices after the list has shown; a find first takes the rest.
    bool isLoaded() const { return !m_stream; }
    void loadAll();

    static constexpr int kFirstRows = 1000;
    static constexpr int kSliceRows = 2000;
    // The rows of the first slice and of each later one (kFirstRows and kSliceRows unless set).
    static void setSliceRows(int firstRows, int sliceRows);
    // How long the list waits for more rows, in milliseconds, when none had arrived.
    static constexpr int kIdleLookMs = 5;

public slots:
    void cmdFind_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void DblClick();
    // The host window should close.
    void closeRequested();

private:
    void txtFind_Change();
    // The focus goes from the find box into the list, with a row chosen (none in an empty list).
    void enterList();
    void msfLOV_SelChange();
    void SetupListHeader();
    void FillList();
    // Adds up to `maxRows` of the next rows to the grid (with `arrivedOnly`, only those already
    // arrived; `taken` gets their number). False at the end of the rows.
    bool fetchRows(int maxRows, bool arrivedOnly = false, int* taken = nullptr);
    void continueLoading();
    void stopLoading();
    void resetFindMarks();

    std::unique_ptr<QueryStream> m_stream; // while rows are still arriving
    static inline int s_firstRows = kFirstRows;
    static inline int s_sliceRows = kSliceRows;
    int m_fields = 0;
    bool m_cancelled = false;
    bool m_failed = false;
    bool m_painting = false;
    bool m_active = false;
    bool m_typedStart = false;
};

// The pick-list window. Create it after SetupLOV and after pointing gctlLOVTarget at the text box
// that receives the pick, and show it modally (execDialog): when it closes the target holds the
// picked text. OK, Enter in the list, a double-click and the close box return the chosen row's
// value; Cancel and Esc leave the target as it was.
class frmLOV : public QDialog
{
    Q_OBJECT
public:
    explicit frmLOV(QWidget* owner = nullptr);

    ListOfValues* ListOfValues1 = nullptr;

    // What the closed list wrote into the target, if anything.
    const std::optional<QString>& picked() const { return m_picked; }
    // The texts of every column of the row picked (description and id, for lists of two).
    const std::optional<QStringList>& pickedRow() const { return m_pickedRow; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closed = false;
    std::optional<QString> m_picked;
    std::optional<QStringList> m_pickedRow;
};

// The whole protocol of a caller in one call: points gctlLOVTarget at `target`, shows the list
// (settings from SetupLOV) modally with `owner` as owner, and returns what was picked; nothing
// when the query fails (its error is shown and no list opens).
std::optional<QString> ShowLOV(QWidget* owner, QWidget* target);
// The same without a target: the texts of every column of the picked row. `find` starts the
// list's find box (what was typed to open it).
std::optional<QStringList> ShowLOVRow(QWidget* owner, const QString& find = {});

} // namespace vek
