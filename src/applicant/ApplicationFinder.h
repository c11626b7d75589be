#pragma once

#include "AppDetailTables.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vek {

class DetailGridSection;
class GridMenu;

// The boxes an application window's finder shows, all with the window's title and the critical
// icon except the question (Yes/No).
struct FinderTexts
{
    QString title;       // the title of every box
    QString noData;      // the pick list has no row
    QString listCaption; // the caption of the pick list
    QString discard;     // the question before unsaved changes are dropped
};

// The whole-file delete of a window's bound application: whether the window shows a stored file
// (its profile row as the window read it; the window may read what it has not read yet first), the
// delete itself (one transaction, checked against what the window read), what the window does
// after the commit and after a refusal for rows still referred to, and the two texts it answers.
struct FileDelete
{
    std::function<bool(const AppDetailKey&)> shown;
    std::function<bool(const AppDetailKey&, DbError*)> remove;
    std::function<void()> reload;  // after the commit, before texts.deleted
    std::function<void()> related; // the window's Cancel: after relatedRecords, and Yes to reading again
    QString deleted;
    QString relatedRecords;
};

// The look of the header row.
struct FinderLook
{
    QString refLabel = QStringLiteral("Reference No. :");
    QString refTip = QStringLiteral("Enter The Application ID or search for it using the search button");
    QString firmTip = QStringLiteral("Name of the Firm");
};

// The pick list of the reference box: a query whose first two columns are the reference and the
// name, its bound values (asked when the list opens) and the width of the reference column.
struct FinderList
{
    QString query;
    std::function<QVariantList()> values;
    int refWidth = 1500;
};

// The pick list of the applications open at the user's location, as an application window's
// search finds them (ApplicantDetailsStore::openApplicationsQuery), references `refWidth` twips wide.
FinderList openApplicationsList(int refWidth);

// The reference box, pick list, Search and firm name of an application window, and the
// application they bound. The window owns it (a child QObject) and keeps the search itself: its
// search reads `txtRefNo` and ends in settleSearch() (or calls bind() and, after its loads,
// setFound(true); on a refusal refused()). Every load, save and row delete of the window takes
// key(), never the text then in the reference box. The finder reads the database only through its
// pick list, the sections, the callbacks the window gives and, to search the bound application
// again, where that application is now (showApplicationAgain).
class ApplicationFinder : public QObject
{
    Q_OBJECT
public:
    ApplicationFinder(QWidget* window, FinderTexts texts);

    QLineEdit* txtRefNo = nullptr;
    QPushButton *cmdList = nullptr, *cmdSearch = nullptr;
    QLineEdit* txtFirmName = nullptr;

    // Adds the header row to `body` ("Reference No. :", txtRefNo, cmdList, cmdSearch, "&Name of
    // the Firm :", txtFirmName read-only) and connects cmdList and cmdSearch. The row is returned
    // so that a window can append its own boxes.
    QHBoxLayout* addHeaderRow(QVBoxLayout* body, const FinderLook& look = {});
    // The header's controls handed to the window's members of the same names.
    void handControls(QLineEdit** refNo, QPushButton** list, QPushButton** search,
                      QLineEdit** firmName) const;
    void setList(FinderList list) { m_list = std::move(list); }
    // `search` is the window's search: true when it found (and bound) the application. `pending`
    // tells whether unsaved changes would be lost by another search (entering and dirty); the
    // pick list and Search ask texts.discard first while it answers true (none: never asked).
    void setHooks(std::function<bool()> search, std::function<bool()> pending)
    {
        m_search = std::move(search);
        m_pending = std::move(pending);
    }
    // What empties the window's record (its header, tabs and grids, as New leaves them): run by
    // searchBound when the bound application is gone.
    void setClearing(std::function<void()> clearing) { m_clearing = std::move(clearing); }

    const AppDetailKey& key() const { return m_key; }
    // The key, for the grids' key sources.
    std::function<AppDetailKey()> keySource() const
    {
        return [this] { return m_key; };
    }
    bool found() const { return m_found; }
    void setFound(bool found) { m_found = found; }

    // Binds `key` and shows its reference in txtRefNo.
    void bind(const AppDetailKey& key);
    // A refused search: not found, and txtRefNo names the bound application again.
    void refused();
    // txtRefNo names the bound application again.
    void showBound();
    // Nothing bound, nothing found, the reference and the firm name empty (New).
    void clear();
    // The bound application searched again (Cancel, and reading the stored data again after a
    // refused save) where it is now, by its location, contractor and serial (showApplicationAgain):
    // under its new reference, which the box then shows and a box tells, when another user renamed
    // it. When it is gone, a box says so and nothing stays bound or shown (the clearing hook). False,
    // nothing done, when none is bound; false when it is gone or the search refuses it.
    bool searchBound();

    // cmdList: the pick list into txtRefNo, then the search of the row picked. No row:
    // texts.noData. A list closed without a pick changes nothing (nothing is searched). When a row
    // was picked while changes are pending, texts.discard is asked first: No gives the box back its
    // earlier text and searches nothing; after Yes a refused search acts as searchClicked's.
    void pickAndSearch();
    // cmdSearch: the search; while changes are pending texts.discard is asked first, and No makes
    // the box name the bound application again and searches nothing.
    // After Yes, a search that is refused shows the bound application again as stored (searched
    // anew): the changes the user let go are never left on screen under an application not found.
    void searchClicked();

    // Edit: refused with `notFound` (the window's message) unless `atLocation` finds the box's
    // reference at the user's location; otherwise `guard` enters editing while the search runs, and
    // the sections' cells open when it binds the application. A failed search returns to viewing.
    // True when editing.
    bool edit(EditGuard* guard, const std::function<bool(const QString&, DbError*)>& atLocation,
              const std::function<void()>& notFound, const QList<DetailGridSection*>& sections);
    // The end of the window's search: `error` shown (the box naming the bound application again),
    // or no application (`found` null) refused with `notFound`; otherwise `found` is bound and
    // found, then `show` shows its header and loads it. True when bound.
    bool settleSearch(const DbError& error, const AppDetailKey* found, const QString& notFound,
                      const std::function<void()>& show);
    // Each section's rows of key(), errors through ShowDbError; pending changes dropped and the
    // cells locked.
    void loadSections(const QList<DetailGridSection*>& sections) const;
    // Delete: the bound application's whole file, as `steps` says; "There are no records to
    // delete" without one, then "Do you want to delete this record?". A delete refused because
    // another user saved the file since the window read it is one box, the refusal and whether to
    // read the file again (the window's edit guard: its Cancel). Other errors through ShowDbError.
    // True when deleted.
    bool deleteBoundFile(const FileDelete& steps);

    // Each section's rows follow `mode` and key(), its errors go to ShowDbError, and `menu` (if
    // any) is its row menu.
    void wireSections(const QList<DetailGridSection*>& sections, std::function<EditMode()> mode,
                      GridMenu* menu) const;

private:
    enum class Discard
    {
        NothingPending,
        Kept,     // the user answered No: the changes stay, nothing is searched
        Discarded // the user answered Yes
    };
    // Asks texts.discard while changes are pending.
    Discard askDiscard();
    // The window's search; after a refusal that follows `Discarded`, the bound application searched
    // anew.
    void searchDiscarding(Discard discard);

    QWidget* m_window;
    FinderTexts m_texts;
    FinderList m_list;
    std::function<bool()> m_search;
    std::function<bool()> m_pending;
    std::function<void()> m_clearing;
    AppDetailKey m_key;
    bool m_found = false;
};

// Fixes the width of `box` to what `sample` needs (a header box of a known format beside the
// firm name, which takes the rest of the row).
void fitToText(QLineEdit* box, const QString& sample);

// The five record buttons New, Edit, Delete, Save and Cancel, for FormFrame::addCommandBar.
QList<Command>
recordCommands(const QString& deleteTip = QStringLiteral("Click to DELETE the current record"));

// The edit states of an application window over its buttons `nedsc` (New, Edit, Delete, Save,
// Cancel): viewing "11100", adding and editing "00011"; Cancel exempt from the grid check. The
// window refuses to close while Save is enabled (the refusal titled `title`). Starts in viewing.
EditGuard* makeRecordGuard(QWidget* window, const QList<QPushButton*>& nedsc, const QString& title,
                           EditGuard::Callbacks callbacks);

} // namespace vek
