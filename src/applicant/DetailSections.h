#pragma once

#include "AppDetailTables.h"
#include "ApplicantDetailsStore.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vek {

// Texts of the company-profile grids.
namespace sectiontext {
inline const QString kCheckTitle = detailgridtext::kCheckTitle;
inline const QString kBankNameBlank = QStringLiteral("Bank Name cannot be blank");
inline const QString kBankAdd1Blank = QStringLiteral("Bank Address1 cannot be blank");
inline const QString kLocationBlank = QStringLiteral("Location Name cannot be blank");
inline const QString kLocAdd1Blank = QStringLiteral("Location Address1 cannot be blank");
inline const QString kRegionTwice = QStringLiteral("A place of business in this region is already entered");
inline const QString kQualification = QStringLiteral("Select proper qualification");
inline const QString kCountry = QStringLiteral("Select proper Country");
inline const QString kSharesCell = QStringLiteral("% of Shares should be greater than or equal to zero");
inline const QString kSharesRow = QStringLiteral("% of Shares should be greaterthan or equal to zero");
inline const QString kTechDir = QStringLiteral("Technical Director should be Y/N");
inline const QString kRegionList = QStringLiteral("Select the Region");
inline const QString kQualificationList = QStringLiteral("Qualification");
inline const QString kCountryList = QStringLiteral("Country");
inline const QString kNameTitle = QStringLiteral("Name");
inline const QString kNoAddress = QStringLiteral("NA");
// The technical-director notice.
inline QString techDirNotice(const QString& surname, const QString& firm)
{
    return QStringLiteral("Share Holder/Partner ") + surname +
           QStringLiteral("\r\nis a Technical Director of \r\n") + firm;
}
} // namespace sectiontext

// What a window wants of a detail section: the checks, the pick lists and the row menu on or off,
// the menu's and the lists' messages (the grid policy), and where the key of its rows comes from.
struct SectionPolicy
{
    bool checks = true;
    bool pickLists = true;
    EditableDetailGrid::Policy grid;
};

// One detail grid of an application over one detail table: its rows (a Recordset read by the
// application's key in serial order), its row model and view, and the changes a save writes. The
// row menu deletes a stored row at once, by its serial, in its own transaction.
class DetailGridSection : public QObject
{
    Q_OBJECT
public:
    using KeySource = std::function<AppDetailKey()>;

    DetailGridSection(Connection& connection, DetailTable table, const QString& gridName, QWidget* parent);
    ~DetailGridSection() override;

    DetailTable table() const { return m_table; }
    Recordset* recordset() const { return m_rs.get(); }
    EditableDetailGrid* model() const { return m_model; }
    DetailGridView* view() const { return m_view; }

    // The columns read beside the table's own (descriptions by outer join).
    void setExtraQuery(const DetailQuery& query) { m_extra = query; }
    void setKeySource(KeySource source) { m_key = std::move(source); }
    // Blank values of these fields are written as this text (the banker's address lines).
    void setBlankAs(const QStringList& fields, const QString& text);

    // Reads the rows of `key` (none for an invalid key); pending changes are dropped.
    bool load(const AppDetailKey& key, DbError* error = nullptr);
    // The new, changed and deleted rows as the detail tables take them.
    DetailChanges changes() const;
    bool hasChanges() const { return m_rs->hasChanges(); }

private:
    Connection& m_cn;
    DetailTable m_table;
    std::unique_ptr<Recordset> m_rs;
    EditableDetailGrid* m_model;
    DetailGridView* m_view;
    DetailQuery m_extra;
    KeySource m_key;
    QStringList m_blankFields;
    QString m_blankText;
};

// The three grids of the company profile, configured for a window by its policy. The shell's pick
// lists serve their button cells.
DetailGridSection* makeBankersSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
DetailGridSection* makePlacesSection(Connection& connection, QWidget* parent, const SectionPolicy& policy);
// `totalShares` gives the text of the firm's total of shares; `notice` shows the technical-director
// notice for the names of a row whose flag became Y.
DetailGridSection* makeShareholdersSection(Connection& connection, QWidget* parent,
                                           const SectionPolicy& policy, std::function<QString()> totalShares,
                                           std::function<void(int row)> notice);

} // namespace vek
