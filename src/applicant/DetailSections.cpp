/*
 * Builds the editable detail grids of an application (bankers, places of business, shareholders)
 * and carries their rows from the database to the changes a save writes. A section joins a
 * Recordset, which holds the rows and their originals, to a model with the rules and to a view. A
 * factory sets the columns and rules, then applyPolicy adapts them to the window, and load fills
 * the rows. Before a save, typed descriptions are resolved to codes, the rows are checked and
 * sectionChanges collects the result. Codes must be resolved before that, or the id columns still
 * hold the earlier ones.
 */
#include "DetailSections.h"

#include "ApplicantRules.h"
#include "platform/db/SqlValues.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/GridPickers.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace vek {

namespace codelists {

CodeList regions()
{
    // Column 0 is the text shown and matched, column 1 the code stored; resolveTypedCodes reads
    // the list by these positions. The order also settles equal names: a region name used under
    // two countries, when typed, takes the row with the lower country_code.
    return {QStringLiteral("SELECT Region_Name, Region_Code FROM Region "
                           "ORDER BY country_code, Region_Name, Region_Code"),
            {},
            [] { return sectiontext::kNoRegions; }};
}

CodeList countries()
{
    // The code comes last in the order so that the choice among equal names is the same at every
    // reading.
    return {QStringLiteral("SELECT CountryName, CountryCode FROM Country ORDER BY CountryName, CountryCode"),
            {},
            [] { return sectiontext::kNoCountries; }};
}

CodeList qualifications()
{
    return {QStringLiteral("SELECT vProf_Qualify_Name, npProf_Qualify_Code FROM regProfessional_Qualif "
                           "ORDER BY vProf_Qualify_Name, npProf_Qualify_Code"),
            {},
            [] { return sectiontext::kNoQualifications; }};
}

CodeList activeClasses()
{
    return {QStringLiteral("SELECT vClassDesc, npClassId FROM regContrClass WHERE bActive = 'Y' "
                           "ORDER BY npClassId"),
            {}};
}

CodeList items(int group, std::function<QVariant()> mainType)
{
    // Entries without a type are offered for any main type. When mainType is absent or gives null,
    // `nfkTypeID = ?` is true for no row, so just the untyped entries remain.
    const QString sql = QStringLiteral("SELECT vCritDetlDesc, npCritDtlID FROM regCritGrpDtl "
                                       "WHERE nfkCritGrpId = ? AND (nfkTypeID = ? OR nfkTypeID IS NULL) "
                                       "ORDER BY vCritDetlDesc, npCritDtlID");
    const QHash<int, QString> what{{34, QStringLiteral("positions in the company")},
                                   {35, QStringLiteral("names of the equipment")},
                                   {37, QStringLiteral("names of the safety gear")},
                                   {39, QStringLiteral("establishments")}};
    // mainType is called when the values are asked for, not when the list is made, so a type
    // chosen later is followed.
    return {sql,
            [group, mainType] {
                return QVariantList{group, mainType ? mainType() : QVariant()};
            },
            [group, what = what.value(group, QStringLiteral("entries"))] {
                // The group's name is looked up only when the hint is wanted. The error is not
                // shown: whatever leaves the name blank, the group's number stands in for it.
                DbError e;
                const QString name =
                    cnVEK()
                        .scalar(
                            QStringLiteral("SELECT vCritGrpName FROM regCritGrpMstr WHERE npCritGrpId = ?"),
                            {group}, &e)
                        .toString()
                        .trimmed();
                return sectiontext::noItems(what, name.isEmpty() ? QString::number(group) : name);
            }};
}

} // namespace codelists

namespace sections {

bool blank(const QVariant& v)
{
    // Null, empty and blanks-only text count alike. A number 0 is not blank, since its text is
    // "0".
    return v.isNull() || v.toString().trimmed().isEmpty();
}

std::optional<Refusal> refuse(const QString& text)
{
    return Refusal{text, sectiontext::kCheckTitle};
}

std::optional<Refusal> dateCell(QVariant& v)
{
    bool readable = true;
    const std::optional<QDate> d = CellValueDate(v, &readable);
    if (!readable)
        return refuse(sectiontext::kDateOnly);
    // No date becomes a null that still has the QDate type, so the cell does not change its type
    // when it is emptied. A refusal above leaves `v` as it was typed.
    v = d ? QVariant(*d) : QVariant(QMetaType(QMetaType::QDate));
    return std::nullopt;
}

} // namespace sections

namespace {

using Column = EditableDetailGrid::Column;
using Button = EditableDetailGrid::ButtonKind;

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

using sections::blank;
using sections::refuse;

// A refusal naming the grid, as the window's policy asks.
std::function<std::optional<Refusal>(const QString&)> refuser(const SectionPolicy& policy)
{
    // The place is copied into the closure, because the closure is kept by the grid's rules and
    // outlives the policy passed by reference.
    const QString place = policy.place;
    return [place](const QString& text) { return refuse(text + place); };
}

// The % Shares of every shareholder of `rs` but the one of `row` (the new-row line is none).
double sharesPercentOfOthers(const Recordset* rs, int row)
{
    double sum = 0;
    for (int r = 0; r < rs->recordCount(); ++r)
        if (r != row)
            sum += leadingNumber(rs->valueAt(r, QStringLiteral("nPerShares")).toString());
    return sum;
}

// What a sum of percentages may pass 100 by and still be 100: thirds of the shares, each shown
// with 15 digits, add up to a little more.
constexpr double kPercentSlack = 1e-9;

// The field that tells a stored row apart: its serial, or the one item column of a table
// without serials.
QString rowKeyField(const DetailTableSpec& spec)
{
    return spec.serialColumn.isEmpty() ? spec.itemColumns.value(0) : spec.serialColumn;
}

} // namespace

// The section is a child of `parent` and the model a child of the section, while the record set
// belongs to the section alone through its unique_ptr. The rules that the factories install
// capture the section as a plain pointer, which holds because the model that keeps them is its
// child.
DetailGridSection::DetailGridSection(Connection& connection, DetailTable table, const QString& gridName,
                                     QWidget* parent)
    : QObject(parent), m_cn(connection), m_table(table), m_rs(std::make_unique<Recordset>(connection)),
      m_model(new EditableDetailGrid(this)), m_view(new DetailGridView(parent))
{
    setObjectName(gridName + QStringLiteral("Section"));
    m_view->setObjectName(gridName);
    m_view->setCheckOnRowChange(true);
    m_view->setCheckOnLeaving(true);
    m_view->setDetailModel(m_model);
    m_model->setKeyField(rowKeyField(AppDetailTables::spec(table)));
    // This is the starting kind; applyPolicy replaces it when the policy names another.
    m_model->setDeleteKind(GridModel::DeleteKind::AtOnce);
    // The row goes only while it is stored as the grid read it.
    m_model->setDeleter([this](int row, const QVariant& stored, DbError* e) {
        // key() is asked at the moment of the delete, so the row is taken from the application
        // bound then. `stored` is the row's value in the key field set above, passed on as an
        // integer, so that field has to be numeric.
        return ApplicantDetailsStore(m_cn).deleteRow(m_table, key(), stored.toLongLong(), e, rowAsRead(row));
    });
}

DetailGridSection::~DetailGridSection() = default;

void DetailGridSection::setBlankAs(const QStringList& fields, const QString& text)
{
    // The rule acts in changes(), not in the grid: a blank address line goes on showing blank
    // while `text` is what the save receives.
    for (const QString& f : fields)
        setStoreRule(f, [text](const QVariant& v) { return blank(v) ? QVariant(text) : v; });
}

void DetailGridSection::setStoreRule(const QString& field, StoreRule rule)
{
    // Lower-case keys let changes() find the rule whatever the case of the field name. A second
    // rule for the same field replaces the first, including one set by setBlankAs.
    m_storeRules.insert(field.toLower(), std::move(rule));
}

bool DetailGridSection::load(const AppDetailKey& key, DbError* error)
{
    QString sql;
    QVariantList values;
    // A query that cannot be built returns here, leaving the rows and m_read of the previous load
    // as they were.
    if (!ApplicantDetailsStore(m_cn).gridQuery(m_table, key, m_extra, &sql, &values, error))
        return false;
    const bool ok = m_rs->open(sql, values, Recordset::Lock::BatchOptimistic, error);
    m_read = ok;
    // The same Recordset object serves every load, so the model is attached once and later loads
    // find it already there. This happens even when the open failed.
    if (m_model->recordset() != m_rs.get())
        m_model->setRecordset(m_rs.get());
    return ok;
}

DetailAsRead DetailGridSection::asRead() const
{
    // Without a successful read an empty set is handed over, so rows left in the record set are
    // not taken for what the window read.
    return DetailAsRead{m_table, m_extra, m_read ? m_rs->rowsAsRead() : SetAsRead()};
}

QList<DetailAsRead> sectionsAsRead(const QList<DetailGridSection*>& sections)
{
    QList<DetailAsRead> out;
    for (const DetailGridSection* s : sections)
        out << s->asRead();
    return out;
}

void DetailGridSection::clearRows(const AppDetailKey& key)
{
    // Dropped first: from here on asRead() reports nothing as read.
    m_read = false;
    QString sql;
    QVariantList values;
    // A query that cannot be built is no obstacle here; the statement is emptied and the rows are
    // dropped all the same.
    if (!ApplicantDetailsStore(m_cn).gridQuery(m_table, key, m_extra, &sql, &values))
        sql.clear();
    // Reopened on none of the rows it holds: the columns stay as last read.
    const auto none = [](int) { return false; };
    m_rs->openFrom(*m_rs, none, sql, values, Recordset::Lock::BatchOptimistic);
    if (m_model->recordset() != m_rs.get())
        m_model->setRecordset(m_rs.get());
}

// Reads the rows of several sections with one query and shares them out by tag. The sections must
// be over the same table with the same joins, since the first one's are used for all, and each
// must carry its value of `field` as the first value of its extra query. Sections tagged 1, 2 and
// 3 give `t.field IN (?, ?, ?)`.
bool DetailGridSection::loadTogether(const QList<DetailGridSection*>& sections, const QString& field,
                                     const AppDetailKey& key, DbError* error)
{
    if (sections.isEmpty())
        return true;
    DetailGridSection* first = sections.constFirst();
    DetailQuery all = first->m_extra;
    QStringList marks;
    all.values.clear();
    for (const DetailGridSection* s : sections) {
        marks << QStringLiteral("?");
        all.values << s->m_extra.values.value(0);
    }
    all.where = QStringLiteral("t.%1 IN (%2)").arg(field, marks.join(QStringLiteral(", ")));
    ApplicantDetailsStore store(first->m_cn);
    QString sql;
    QVariantList values;
    if (!store.gridQuery(first->m_table, key, all, &sql, &values, error))
        return false;
    Recordset read(first->m_cn);
    // A failed read does not return at once. The loop still reopens the sections, with no rows and
    // m_read false, so they do not go on showing rows of the application loaded before.
    const bool ok = read.open(sql, values, Recordset::Lock::ReadOnly, error);
    const int column = read.fieldIndex(field);
    for (DetailGridSection* s : sections) {
        QString own;
        QVariantList ownValues;
        if (!store.gridQuery(s->m_table, key, s->m_extra, &own, &ownValues, error))
            return false;
        const QVariant tag = s->m_extra.values.value(0);
        // Tags are compared as text, so a tag held as an int matches the same number read from the
        // database as another integer type.
        s->m_rs->openFrom(
            read, [&](int row) { return ok && read.storeValue(row, column).toString() == tag.toString(); },
            own, ownValues, Recordset::Lock::BatchOptimistic);
        s->m_read = ok;
        if (s->m_model->recordset() != s->m_rs.get())
            s->m_model->setRecordset(s->m_rs.get());
    }
    return ok;
}

void DetailGridSection::applyPolicy(const SectionPolicy& policy)
{
    // Every caption reads whole: long ones break at blanks, and a column narrower than a word of
    // its caption grows to it.
    m_view->setWrappedHeader();
    m_view->setWidenToCaptions(true);
    // policy.checks stands apart from policy.grid and overrides the checks set there.
    EditableDetailGrid::Policy grid = policy.grid;
    grid.checks = policy.checks;
    m_model->setPolicy(grid);
    if (policy.deleteKind)
        m_model->setDeleteKind(*policy.deleteKind);
    if (!policy.toolTip.isEmpty())
        m_view->setToolTip(policy.toolTip);
    // Columns given by the policy replace the factory's before the loop below, so withoutColumns
    // and typedCodes act on them too.
    if (!policy.columns.isEmpty())
        m_model->setDetailColumns(policy.columns);
    QList<EditableDetailGrid::Column> kept;
    for (EditableDetailGrid::Column c : m_model->detailColumns()) {
        if (policy.withoutColumns.contains(c.field, Qt::CaseInsensitive))
            continue;
        // With typed codes a button column becomes a plain text cell, and what the button did is
        // taken over elsewhere. Calendar fields are noted for the entry rule; a field with an id
        // field is noted for resolveTypedCodes, so CountryName remembers that its code goes to
        // nfkCountryId.
        if (policy.typedCodes && c.button != Button::None) {
            if (c.button == Button::Calendar)
                m_dateFields << c.field;
            else if (!c.idField.isEmpty())
                m_codeIds.insert(c.field.toLower(), c.idField);
            c.button = Button::None;
            c.readOnly = false;
        }
        kept << c;
    }
    m_typed = policy.typedCodes;
    if (!policy.withoutColumns.isEmpty() || policy.typedCodes)
        m_model->setDetailColumns(kept);
    // Comes after the loop because the entry rule depends on m_typed and m_dateFields.
    // setLimitRule installs it again, so the limit can be set before or after the policy.
    installEntryRule();
}

void DetailGridSection::setLimitRule(EditableDetailGrid::CellRule rule)
{
    m_limitRule = std::move(rule);
    installEntryRule();
}

void DetailGridSection::installEntryRule()
{
    const bool dates = m_typed && !m_dateFields.isEmpty();
    // With neither date fields nor a limit there is nothing to install, and the model keeps the
    // entry rule it has.
    if (!dates && !m_limitRule)
        return;
    // A typed date cell holds its date (or none); a text that is no date is refused as it is typed.
    const QStringList dateFields = dates ? m_dateFields : QStringList();
    // The closure works on copies, so a change of m_limitRule or m_dateFields takes effect only
    // through another call of this method.
    const EditableDetailGrid::CellRule limit = m_limitRule;
    m_model->setEntryRule(
        [dateFields, limit](int row, const QString& field, QVariant& v) -> std::optional<Refusal> {
            // A date field is settled by dateCell alone and does not reach the limit rule.
            if (dateFields.contains(field, Qt::CaseInsensitive))
                return sections::dateCell(v);
            return limit ? limit(row, field, v) : std::nullopt;
        });
}

void DetailGridSection::setCodeCell(const QString& field, const CodeList& list, const SectionPolicy& policy,
                                    const QString& caption, const QString& title, int widthTwips)
{
    // The list is kept whichever way codes are entered: the picker takes it when pick lists are
    // on, and resolveTypedCodes looks it up by this lower-case name when the codes are typed.
    m_codeLists.insert(field.toLower(), list);
    if (policy.pickLists && !policy.typedCodes)
        m_model->setPicker(field,
                           listPicker(list.query, caption, title, widthTwips, list.values, list.emptyHint));
}

// Writes the id behind each typed description into its id column, row by row, and stops at the
// first text that is not in its list. An empty result means either that all was resolved or that
// the database failed; the caller has to look at `error` to tell the two apart, as
// resolveTypedSections does.
std::optional<TypedRefusal> DetailGridSection::resolveTypedCodes(DbError* error)
{
    if (!m_typed)
        return std::nullopt;
    const auto columnOf = [this](const QString& field) {
        for (const EditableDetailGrid::Column& c : m_model->detailColumns())
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                return c.caption.isEmpty() ? c.field : c.caption;
        return field;
    };
    // Each list is read once, when a typed cell first needs it: description (trimmed, lower case)
    // to id, the first in the list's order winning.
    QHash<QString, QHash<QString, QVariant>> lists;
    // The reference points into `lists`, and reading another list inserts there and may move the
    // entries. The result must therefore be used up before the next call.
    const auto listOf = [&](const QString& field, bool* ok) -> const QHash<QString, QVariant>& {
        const QString lower = field.toLower();
        if (!lists.contains(lower)) {
            QHash<QString, QVariant>& ids = lists[lower];
            const CodeList list = m_codeLists.value(lower);
            QSqlQuery q(m_cn.database());
            if (!m_cn.exec(q, list.query, list.values ? list.values() : QVariantList(), error)) {
                *ok = false;
                return ids;
            }
            while (q.next()) {
                const QString text = q.value(0).toString().trimmed().toLower();
                if (!ids.contains(text))
                    ids.insert(text, q.value(1));
            }
        }
        return lists[lower];
    };
    for (int row : m_model->changedRows()) {
        for (auto it = m_codeIds.constBegin(); it != m_codeIds.constEnd(); ++it) {
            const int col = m_rs->fieldIndex(it.key());
            const int idCol = m_rs->fieldIndex(it.value());
            // Passes over a code field whose text or id column is not in the record set, or that
            // was given no list by setCodeCell.
            if (col < 0 || idCol < 0 || !m_codeLists.contains(it.key()))
                continue;
            const QString typed = m_rs->valueAt(row, col).toString().trimmed();
            // An unchanged description in a stored row keeps its stored id and is not looked up. A
            // row whose description has since left the list can thus still be saved when another
            // of its cells changes. A new row has no stored text to rely on and is looked up.
            if (m_rs->status(row) != Recordset::RowStatus::New &&
                typed == m_rs->originalValueAt(row, col).toString().trimmed())
                continue;
            // For an emptied cell no list is read: the id stays empty and is written so, which
            // clears the earlier code instead of leaving it beside a blank description.
            QVariant id;
            if (!typed.isEmpty()) {
                bool ok = true;
                const QHash<QString, QVariant>& ids = listOf(it.key(), &ok);
                if (!ok)
                    return std::nullopt;
                const auto found = ids.constFind(typed.toLower());
                if (found == ids.constEnd()) {
                    const QString field = m_rs->fieldName(col);
                    return TypedRefusal{row, field, columnOf(field), sectiontext::notInList(typed)};
                }
                id = found.value();
            }
            // Ids are written as the loop goes, so a refusal further down leaves the earlier rows
            // resolved. Running the method again after the correction looks the changed texts up
            // anew and writes the same ids.
            if (!m_rs->setValueAt(row, idCol, id, error))
                return std::nullopt;
        }
        // The section's own rule runs when the row's codes have been written, so it can test the
        // id columns. A refusal without a caption gets that of its field.
        if (m_typedRule) {
            if (auto refusal = m_typedRule(row)) {
                if (refusal->column.isEmpty())
                    refusal->column = columnOf(refusal->field);
                return refusal;
            }
        }
    }
    return std::nullopt;
}

QVariantMap DetailGridSection::readOf(QVariantMap row) const
{
    // Columns the section never writes (another window's, such as the inspection's findings) may
    // change meanwhile without refusing the save, and so may the user and time that window stamps.
    const DetailTableSpec& spec = AppDetailTables::spec(m_table);
    row.removeIf([&](const auto& it) {
        return m_untouched.contains(it.key(), Qt::CaseInsensitive) ||
               it.key().compare(spec.userColumn, Qt::CaseInsensitive) == 0 ||
               it.key().compare(spec.stampColumn, Qt::CaseInsensitive) == 0;
    });
    return row;
}

// Collects new, changed and deleted rows in the form the store saves. Changed and deleted rows
// also carry what was read, so that the save can tell whether another user altered them meanwhile.
DetailChanges DetailGridSection::changes() const
{
    const DetailTableSpec& spec = AppDetailTables::spec(m_table);
    const QString keyField = rowKeyField(spec);
    DetailChanges out{m_table, {}};
    QStringList fields = spec.itemColumns + spec.columns;
    if (!spec.serialColumn.isEmpty())
        fields << spec.serialColumn;
    for (int row : m_model->changedRows()) {
        DetailRow r;
        const bool isNew = m_model->rowStatus(row) == Recordset::RowStatus::New;
        r.state = isNew ? DetailRowState::New : DetailRowState::Changed;
        for (const QString& f : std::as_const(fields)) {
            // A column the grid's query lacks, or one the section must not write, is left out of
            // the values altogether rather than passed on as null.
            if (m_rs->fieldIndex(f) < 0 || m_untouched.contains(f, Qt::CaseInsensitive))
                continue;
            QVariant v = m_rs->valueAt(row, f);
            // Compared before the store rule runs. Otherwise a blank address line that the rule
            // turns into its replacement text would count as typed by the user in a row where
            // nobody touched it.
            if (!isNew && typedOver(v, m_rs->originalValueAt(row, m_rs->fieldIndex(f))))
                r.typed << f;
            if (const StoreRule rule = m_storeRules.value(f.toLower()))
                v = rule(v);
            r.values.insert(f, v);
        }
        if (isNew) {
            // These come after the cells and replace a cell value of the same name. Changed rows
            // do not get them, so they are fixed once, at the insert.
            for (auto it = m_insertValues.constBegin(); it != m_insertValues.constEnd(); ++it)
                r.values.insert(it.key(), it.value());
        }
        // The key as stored replaces whatever the serial cell holds. A table without serials is
        // keyed by its item column, which the user may have changed: a row turned from item 5 to
        // item 7 carries 7 in its values and 5 in storedItem, so the stored row can still be
        // found.
        if (!spec.serialColumn.isEmpty())
            r.values.insert(spec.serialColumn, m_model->storedKey(row));
        else if (!isNew)
            r.storedItem = {m_model->storedKey(row)};
        if (!isNew)
            r.read = RowAsRead::of(readOf(m_rs->originalRow(row)));
        out.rows << r;
    }
    const QVariantList deletedKeys = m_model->deletedKeys();
    const QList<QVariantMap> deletedRows = m_rs->deletedRows();
    // Keys and rows are paired by position, so both lists must keep the same order. A key with no
    // row beside it goes out without its values as read.
    for (int i = 0; i < deletedKeys.size(); ++i) {
        const QVariant& stored = deletedKeys.at(i);
        DetailRow r;
        r.state = DetailRowState::Deleted;
        r.values.insert(keyField, stored);
        r.storedItem = {stored};
        if (i < deletedRows.size())
            r.read = RowAsRead::of(readOf(deletedRows.at(i)));
        out.rows << r;
    }
    return out;
}

DetailGridSection* makeBankersSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    // A policy may put this grid over another table; the columns and rules below go by name, so
    // that table needs the same columns.
    auto* s = new DetailGridSection(connection, policy.table.value_or(DetailTable::Bankers),
                                    QStringLiteral("dgdBank"), parent);
    s->view()->setToolTip(QStringLiteral("Bank Details"));
    s->model()->setDetailColumns({Column{QStringLiteral("npBankID"), QStringLiteral("BankID"), 0, true},
                                  Column{QStringLiteral("vBankName"), QStringLiteral("Bank Name"), 1800},
                                  Column{QStringLiteral("vBankAdd1"), QStringLiteral("Address1"), 1500},
                                  Column{QStringLiteral("vBankAdd2"), QStringLiteral("Address2"), 1200},
                                  Column{QStringLiteral("vBankAdd3"), QStringLiteral("Address3"), 1200},
                                  Column{QStringLiteral("vBankAdd4"), QStringLiteral("Address4"), 1200}});
    if (policy.blankAddressAsNA)
        s->setBlankAs({QStringLiteral("vBankAdd2"), QStringLiteral("vBankAdd3"), QStringLiteral("vBankAdd4")},
                      sectiontext::kNoAddress);
    const auto fail = refuser(policy);
    s->model()->setCellRule([fail](int, const QString& field, QVariant& v) -> std::optional<Refusal> {
        if (same(field, "vBankName") && blank(v))
            return fail(sectiontext::kBankNameBlank);
        if (same(field, "vBankAdd1") && blank(v))
            return fail(sectiontext::kBankAdd1Blank);
        return std::nullopt;
    });
    const bool everyCell = policy.rowChecksEveryCell;
    // The cell rule judges a value as it is entered, while this one reads the record set and so
    // also covers a cell that was never edited. The address is tested in any case, the bank name
    // only where the policy asks for it.
    s->model()->setRowRule([s, fail, everyCell](int row) -> std::optional<Refusal> {
        if (everyCell && blank(s->recordset()->valueAt(row, QStringLiteral("vBankName"))))
            return fail(sectiontext::kBankNameBlank);
        if (blank(s->recordset()->valueAt(row, QStringLiteral("vBankAdd1"))))
            return fail(sectiontext::kBankAdd1Blank);
        return std::nullopt;
    });
    // Applied after the columns are set, because it filters and rewrites the columns the model
    // then has.
    s->applyPolicy(policy);
    return s;
}

namespace {

// Another row of the grid already has this region.
bool regionTaken(const Recordset* rs, int row, const QVariant& region)
{
    // toLongLong() reads an empty region as 0, so without this test two rows that both lack a
    // region would count as doubled.
    if (blank(region))
        return false;
    for (int r = 0; r < rs->recordCount(); ++r) {
        if (r != row && rs->valueAt(r, QStringLiteral("nLocId")).toLongLong() == region.toLongLong())
            return true;
    }
    return false;
}

} // namespace

DetailGridSection* makePlacesSection(Connection& connection, QWidget* parent, const SectionPolicy& policy)
{
    auto* s = new DetailGridSection(connection, DetailTable::Places, QStringLiteral("dgdLocDtls"), parent);
    s->view()->setToolTip(QStringLiteral("Place of Business Details"));
    // The left join keeps a place whose region code has no row in Region; its name is then null.
    s->setExtraQuery({{QStringLiteral("r.Region_Name")},
                      QStringLiteral("LEFT JOIN Region r ON r.Region_Code = t.nLocId"),
                      {},
                      {}});
    s->model()->setDetailColumns({Column{QStringLiteral("npSno"), QStringLiteral("Sno"), 0, true},
                                  Column{QStringLiteral("nLocId"), QStringLiteral("LocId"), 0, true},
                                  Column{QStringLiteral("Region_Name"),
                                         QStringLiteral("Location"),
                                         1800,
                                         false,
                                         false,
                                         {},
                                         Button::PickList,
                                         QStringLiteral("nLocId")},
                                  Column{QStringLiteral("vLocAdd1"), QStringLiteral("Address Line1"), 1500},
                                  Column{QStringLiteral("vLocAdd2"), QStringLiteral("Address Line2"), 1200},
                                  Column{QStringLiteral("vLocAdd3"), QStringLiteral("Address Line3"), 1200},
                                  Column{QStringLiteral("vLocAdd4"), QStringLiteral("Address Line4"), 1200}});
    // Holds whatever policy.blankAddressAsNA says, unlike in the bankers' grid.
    s->setBlankAs({QStringLiteral("vLocAdd2"), QStringLiteral("vLocAdd3"), QStringLiteral("vLocAdd4")},
                  sectiontext::kNoAddress);
    s->model()->setCellRule([s](int row, const QString& field, QVariant& v) -> std::optional<Refusal> {
        if (same(field, "Region_Name") && blank(v))
            return refuse(sectiontext::kLocationBlank);
        if (same(field, "nLocId") && regionTaken(s->recordset(), row, v))
            return refuse(sectiontext::kRegionTwice);
        if (same(field, "vLocAdd1") && blank(v))
            return refuse(sectiontext::kLocAdd1Blank);
        return std::nullopt;
    });
    s->model()->setRowRule([s](int row) -> std::optional<Refusal> {
        const Recordset* rs = s->recordset();
        if (blank(rs->valueAt(row, QStringLiteral("nLocId"))))
            return refuse(sectiontext::kLocationBlank);
        if (blank(rs->valueAt(row, QStringLiteral("vLocAdd1"))))
            return refuse(sectiontext::kLocAdd1Blank);
        // Looked for here as well as in the cell rule, because resolveTypedCodes writes nLocId
        // straight into the record set, past the cell rule.
        if (regionTaken(rs, row, rs->valueAt(row, QStringLiteral("nLocId"))))
            return refuse(sectiontext::kRegionTwice);
        return std::nullopt;
    });
    s->setCodeCell(QStringLiteral("Region_Name"), codelists::regions(), policy, sectiontext::kRegionList,
                   sectiontext::kNameTitle);
    // A copy, so that the option can be set for this grid without touching the caller's policy.
    SectionPolicy own = policy;
    own.grid.buttonsOutsideEntry = true;
    s->applyPolicy(own);
    return s;
}

// `totalShares` and `notice` may both be empty. Without the first, a number of shares is neither
// limited nor turned into a percentage; without the second, a 'Y' is simply accepted. Both are
// copied into the grid's rules and called while the user works, so whatever they capture has to
// last as long as the section.
DetailGridSection* makeShareholdersSection(Connection& connection, QWidget* parent,
                                           const SectionPolicy& policy, std::function<QString()> totalShares,
                                           std::function<void(int row)> notice)
{
    auto* s = new DetailGridSection(connection, policy.table.value_or(DetailTable::Shareholders),
                                    QStringLiteral("dgdShrHldrPrntr"), parent);
    s->view()->setToolTip(QStringLiteral("Shareholders/Partners details"));
    // Left joins keep a holder whose qualification or country code has no row in its list, with a
    // null name.
    s->setExtraQuery(
        {{QStringLiteral("q.vProf_Qualify_Name"), QStringLiteral("c.CountryName")},
         QStringLiteral("LEFT JOIN regProfessional_Qualif q ON q.npProf_Qualify_Code = t.nfkQualifId "
                        "LEFT JOIN Country c ON c.CountryCode = t.nfkCountryId"),
         {},
         {}});
    s->model()->setDetailColumns(
        {Column{QStringLiteral("vFname"), QStringLiteral("First Name"), 1200},
         Column{QStringLiteral("vMname"), QStringLiteral("Middle Name"), 1200},
         Column{QStringLiteral("vSurName"), QStringLiteral("Last Name"), 1200},
         Column{QStringLiteral("nfkQualifId"), QStringLiteral("nQualifId"), 0, true},
         Column{QStringLiteral("vProf_Qualify_Name"),
                QStringLiteral("Qualification"),
                1600,
                false,
                false,
                {},
                Button::PickList,
                QStringLiteral("nfkQualifId")},
         Column{QStringLiteral("nfkCountryId"), QStringLiteral("nfkCountryId"), 0, true},
         Column{QStringLiteral("CountryName"),
                QStringLiteral("Nationality"),
                1300,
                false,
                false,
                {},
                Button::PickList,
                QStringLiteral("nfkCountryId")},
         Column{QStringLiteral("nPerShares"), QStringLiteral("% Shares"), 900},
         Column{QStringLiteral("cTechDir"), QStringLiteral("TechDir(Y/N)"), 1000},
         Column{QStringLiteral("nApplTypeID"), QStringLiteral("ApplId"), 0, true},
         Column{QStringLiteral("npSno"), QStringLiteral("Sno"), 0, true},
         Column{QStringLiteral("nNoOfShares"), QStringLiteral("No.Of Shares"), 1100}});
    const auto fail = refuser(policy);
    const bool aboveZero = policy.sharesAboveZero;
    // The policy decides about 0 alone: it is refused when sharesAboveZero is set and accepted
    // otherwise. A negative percentage is refused either way.
    const auto sharesRefused = [aboveZero](double shares) { return aboveZero ? shares <= 0 : shares < 0; };
    const QString sharesCell =
        policy.sharesRefusal.isEmpty() ? sectiontext::kSharesCell : policy.sharesRefusal;
    const QString sharesRow = policy.sharesRefusal.isEmpty() ? sectiontext::kSharesRow : policy.sharesRefusal;
    s->model()->setCellRule([notice, fail, sharesRefused, sharesCell](int row, const QString& field,
                                                                      QVariant& v) -> std::optional<Refusal> {
        if (same(field, "vProf_Qualify_Name") && blank(v))
            return fail(sectiontext::kQualification);
        if (same(field, "CountryName") && blank(v))
            return fail(sectiontext::kCountry);
        if (same(field, "nPerShares")) {
            v = leadingNumber(v.toString());
            if (sharesRefused(v.toDouble()))
                return fail(sharesCell);
        }
        if (same(field, "cTechDir")) {
            const auto flag = applicantrules::techDirFlag(v.toString());
            if (!flag)
                return fail(sectiontext::kTechDir);
            // The accepted flag is written back in its plain form, so " y " becomes "Y". The
            // notice runs after that and cannot refuse the cell.
            v = QString(*flag);
            if (*flag == QLatin1Char('Y') && notice)
                notice(row);
        }
        // The text is replaced by the number read from it, so "1,250" is stored as 1250.
        if (same(field, "nNoOfShares"))
            v = leadingNumber(v.toString());
        return std::nullopt;
    });
    // The limits hold in every window, its checks on or off: no one holds more than all the
    // shares, and together the holders hold no more than 100 %.
    s->setLimitRule([s, fail, totalShares](int row, const QString& field,
                                           QVariant& v) -> std::optional<Refusal> {
        if (!same(field, "nPerShares") && !same(field, "nNoOfShares"))
            return std::nullopt;
        // An empty cell claims no shares, so no limit applies to it.
        if (blank(v))
            return std::nullopt;
        const double typed = leadingNumber(v.toString());
        double percent = typed;
        if (same(field, "nNoOfShares")) {
            if (!totalShares)
                return std::nullopt;
            const QString total = totalShares();
            const double all = leadingNumber(total.trimmed());
            // Without a total above 0 a number of shares cannot be measured, and the typed number
            // passes.
            if (!(all > 0))
                return std::nullopt;
            // Tested in shares before the percentage is formed, so the message can name the two
            // numbers the user knows.
            if (typed > all)
                return fail(sectiontext::kSharesAboveTotal.arg(fullNumberText(typed), fullNumberText(all)));
            percent = typed / all * 100.0;
        } else if (percent > 100.0) {
            return fail(sectiontext::kSharesAboveAll);
        }
        // Either column ends in a percentage added to those of the other holders. With a total of
        // 1,000 and 70 % held by others, 300 shares make 30 and the sum 100 passes; 400 shares
        // make 40 and the sum 110 is refused.
        const double sum = sharesPercentOfOthers(s->recordset(), row) + percent;
        // Six holders of a sixth each, at 16.6666666666667, add up to 100.0000000000002, which the
        // slack lets through; 100.01 is refused.
        if (sum > 100.0 + kPercentSlack)
            return fail(sectiontext::kSharesPastAll.arg(fullNumberText(sum)));
        return std::nullopt;
    });
    // The percentage follows the number of shares where the window gives the firm's total; without
    // a total above 0 the percentage stands as it is.
    s->model()->setCellFollower([s, totalShares](int row, const QString& field) {
        if (!same(field, "nNoOfShares") || !totalShares)
            return;
        const QString shares = s->recordset()->valueAt(row, field).toString();
        const std::optional<QString> percent = applicantrules::percentOfShares(shares, totalShares());
        // Written straight into the record set, past the cell rule for nPerShares; the row rule
        // judges the percentage afterwards. Of 1,000 shares, 250 put 25 here.
        if (percent)
            s->recordset()->setValueAt(row, s->recordset()->fieldIndex(QStringLiteral("nPerShares")),
                                       percent->toDouble());
    });
    s->model()->setRowRule([s, fail, sharesRefused, sharesRow](int row) -> std::optional<Refusal> {
        const Recordset* rs = s->recordset();
        // The codes are tested, not the names beside them. In a new row a name that was typed but
        // not yet resolved counts as missing, so with typed codes resolveTypedCodes has to run
        // before the rows are checked.
        if (blank(rs->valueAt(row, QStringLiteral("nfkQualifId"))))
            return fail(sectiontext::kQualification);
        if (blank(rs->valueAt(row, QStringLiteral("nfkCountryId"))))
            return fail(sectiontext::kCountry);
        if (sharesRefused(leadingNumber(rs->valueAt(row, QStringLiteral("nPerShares")).toString())))
            return fail(sharesRow);
        // The sum is taken anew from the cells, since other rows may have changed after this one's
        // percentage was entered.
        const double sum = sharesPercentOfOthers(rs, row) +
                           leadingNumber(rs->valueAt(row, QStringLiteral("nPerShares")).toString());
        if (sum > 100.0 + kPercentSlack)
            return fail(sectiontext::kSharesPastAll.arg(fullNumberText(sum)));
        if (!applicantrules::techDirFlag(rs->valueAt(row, QStringLiteral("cTechDir")).toString()))
            return fail(sectiontext::kTechDir);
        return std::nullopt;
    });
    s->setCodeCell(QStringLiteral("vProf_Qualify_Name"), codelists::qualifications(), policy,
                   sectiontext::kQualificationList, sectiontext::kNameTitle, 3000);
    s->setCodeCell(QStringLiteral("CountryName"), codelists::countries(), policy, sectiontext::kCountryList,
                   sectiontext::kNameTitle);
    SectionPolicy own = policy;
    // Without pick lists the option stays as the policy has it.
    if (policy.pickLists)
        own.grid.buttonsOutsideEntry = true;
    // A shareholder is named by his names in the Delete question.
    if (own.grid.nameFields.isEmpty())
        own.grid.nameFields =
            QStringList{QStringLiteral("vFname"), QStringLiteral("vMname"), QStringLiteral("vSurName")};
    s->applyPolicy(own);
    return s;
}

bool checkSectionRows(const QList<DetailGridSection*>& sections, const BringForward& bringForward)
{
    for (DetailGridSection* s : sections) {
        // An editor still open holds text the record set does not have yet; without this the check
        // would judge the cell's earlier value.
        s->view()->commitEdit();
        Refusal refusal;
        const int row = s->model()->firstRefusedRow(&refusal);
        if (row < 0)
            continue;
        // The first refused row ends the check, so the user gets one message at a time and later
        // sections wait for the next attempt. bringForward runs before the focus is set, so the
        // grid can be in view when it receives it.
        showRefusal(refusal);
        if (bringForward)
            bringForward(s, row);
        s->view()->setCurrentIndex(s->model()->index(row, 0));
        s->view()->setFocus();
        return false;
    }
    return true;
}

bool resolveTypedSections(const QList<DetailGridSection*>& sections,
                          const std::function<SectionPlace(DetailGridSection*)>& placeOf,
                          const BringForward& bringForward)
{
    for (DetailGridSection* s : sections) {
        // Commits the open editor first, so that the text just typed is among those resolved.
        s->view()->commitEdit();
        DbError e;
        const std::optional<TypedRefusal> refused = s->resolveTypedCodes(&e);
        if (e) {
            ShowDbError(e);
            return false;
        }
        if (!refused)
            continue;
        // Without placeOf the message is built with a default place.
        const SectionPlace place = placeOf ? placeOf(s) : SectionPlace{};
        // Rows are counted from 0 inside and from 1 for the user, so row 0 is told as row 1.
        showRefusal(
            {sectiontext::refusedAt(refused->text, place.tab, place.grid, refused->row + 1, refused->column),
             sectiontext::kCheckTitle});
        if (bringForward)
            bringForward(s, refused->row);
        // A field that is not among the grid's columns can give a negative index; the first column
        // is then selected, so the row is still shown.
        const int column = s->model()->columnOfField(refused->field);
        s->view()->setCurrentIndex(s->model()->index(refused->row, std::max(column, 0)));
        s->view()->setFocus();
        return false;
    }
    return true;
}

QWidget* gridTab(QWidget* tab, const QList<std::pair<QString, QWidget*>>& grids)
{
    // The layout is installed on `tab` itself, so the widget must come without one.
    auto* column = new QVBoxLayout(tab);
    for (const auto& [caption, grid] : grids) {
        auto* label = new QLabel(caption, tab);
        label->setBuddy(grid);
        column->addWidget(label);
        // Equal stretch lets the grids share the height, while the labels above them keep their
        // own.
        column->addWidget(grid, 1);
    }
    return tab;
}

QList<DetailChanges> sectionChanges(const QList<DetailGridSection*>& sections)
{
    QList<DetailChanges> out;
    // A section without changes still adds its entry, with no rows in it, so the result matches
    // `sections` position by position.
    for (DetailGridSection* s : sections)
        out << s->changes();
    return out;
}

} // namespace vek
