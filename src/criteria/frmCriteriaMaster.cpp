/*
 * Edits the criteria groups in the main grid and, below it, the points of one group's
 * distribution, opened by a double click. m_shownGroup and m_shownName tell whose rows m_dist
 * holds; together with the visibility of frCritDist they decide whether the points are checked,
 * written and read again. The points are locked until cmdEdit_Click() enters the editing state,
 * and locked again after a save or when the stored rows are read again. writeChanges() stores
 * points and groups in one transaction.
 */
#include "frmCriteriaMaster.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/VEKDatEnv.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace vek {

namespace {

const QString kChkLst = QStringLiteral("cChkLstGrp");
const QString kDistFlag = QStringLiteral("cDistCrit");
// Both tables use this column name: in regCritGrpMstr it is the group's marks, in regCritDist the
// points of one distribution row.
const QString kPoints = QStringLiteral("fMarks");

bool isFlag(const QString& field)
{
    return field.compare(kChkLst, Qt::CaseInsensitive) == 0 ||
           field.compare(kDistFlag, Qt::CaseInsensitive) == 0;
}

// Ignores case and outer spaces, so " y " passes. Null and blank values become an empty string and
// fail.
bool isYesNo(const QVariant& value)
{
    const QString flag = value.toString().trimmed().toUpper();
    return flag == QLatin1String("Y") || flag == QLatin1String("N");
}

// Tells why a row's points were refused; true when they pass.
bool pointsAccepted(PointsCheck check)
{
    switch (check) {
    case PointsCheck::Ok:
        return true;
    case PointsCheck::Blank:
        MsgBox(gridmaster::blankMessage(critmaster::kPointsLabel), vb::Critical);
        return false;
    case PointsCheck::NotNumber:
        MsgBox(critmaster::kOnlyNumbers, vb::Critical, gridmaster::kSystemTitle);
        return false;
    case PointsCheck::Negative:
        MsgBox(critmaster::kNegativePoints, vb::Critical, gridmaster::kSystemTitle);
        return false;
    }
    // Reached only by a value outside the listed cases, which counts as refused.
    return false;
}

} // namespace

// Built on the first call and then shared, so the base class can receive it before this window's
// own members are constructed.
const GridMasterConfig& frmCriteriaMaster::settings()
{
    static const GridMasterConfig c = [] {
        GridMasterConfig c;
        c.name = QStringLiteral("frmCriteriaMaster");
        c.caption = critmaster::kCaption;
        c.heading = critmaster::kHeading;
        c.sizeTwips = {9345, 6315};
        c.gridName = QStringLiteral("dgdCriteriaMaster");
        c.gridToolTip = QStringLiteral("Criteria Group Names");
        c.gridTwips = {9255, 2655};
        c.toolTips[0] = QStringLiteral("Click to Add a record");
        c.table = QStringLiteral("regCritGrpMstr");
        c.keyColumn = QStringLiteral("npCritGrpId");
        c.sql = QStringLiteral("select * from regCritGrpMstr order by vCritGrpName, npCritGrpId");
        using Column = GridMasterConfig::Column;
        c.columns = {Column{QStringLiteral("vCritGrpName"), QStringLiteral("Criteria Group Names"), 3495},
                     Column{kChkLst, QStringLiteral("Check List Item (Y/N)"), 1590},
                     Column{kDistFlag, QStringLiteral("Criteria Distribution(Y/N)"), 1905},
                     Column{QStringLiteral("fMarks"), QStringLiteral("Marks"), 1515}};
        c.descField = QStringLiteral("vCritGrpName");
        c.descCellBlankLabel = QStringLiteral("Criteria Group Names");
        c.duplicateMessage = critmaster::kDuplicate;
        c.duplicateTitle = gridmaster::kSystemTitle;
        c.cannotBeBlank = critmaster::kCannotBeBlank;
        c.locField = QStringLiteral("cpLocCode");
        c.userField = QStringLiteral("vfkUserId");
        c.dateField = QStringLiteral("dLast_Update_date");
        return c;
    }();
    return c;
}

frmCriteriaMaster::frmCriteriaMaster(QWidget* parent)
    : frmGridMaster(settings(), parent), dgdCriteriaMaster(grid()),
      m_dist(std::make_unique<Recordset>(cnVEK()))
{
    // The marks are the sum of the distribution's points: never typed.
    m_model->setColumnReadOnly(QStringLiteral("fMarks"), true);
    m_rs->setDerivedColumns({kPoints});
    buildDistribution();
    connect(dgdCriteriaMaster, &QAbstractItemView::doubleClicked, this,
            [this] { dgdCriteriaMaster_DblClick(); });
    load();
}

frmCriteriaMaster::~frmCriteriaMaster() = default;

// Sets up the lower grid hidden and locked, on a recordset that is not open yet;
// showDistribution() opens it and reveals the frame. npSno gets no caption because it serves as
// the row key, not as something to read or type.
void frmCriteriaMaster::buildDistribution()
{
    frCritDist = new QGroupBox(critmaster::kDistCaption, this);
    frCritDist->setObjectName(QStringLiteral("frCritDist"));
    QPalette title = frCritDist->palette();
    title.setColor(QPalette::WindowText, QColor(0, 0, 128));
    frCritDist->setPalette(title);
    auto* layout = new QVBoxLayout(frCritDist);
    dgdCritDist = new DataGrid(frCritDist);
    dgdCritDist->setObjectName(QStringLiteral("dgdCritDist"));
    dgdCritDist->setToolTip(QStringLiteral("Criteria Distribution Details"));
    layout->addWidget(dgdCritDist);
    m_distModel = new GridModel(this);
    m_distModel->setLocked(true);
    m_distModel->setCaptionedOnly(true);
    m_distModel->setKeyField(QStringLiteral("npSno"));
    m_distModel->setCaption(QStringLiteral("vDistDesc"), QStringLiteral("Description"));
    m_distModel->setColumnWidthTwips(QStringLiteral("vDistDesc"), 6930);
    m_distModel->setColumnReadOnly(QStringLiteral("vDistDesc"), true);
    m_distModel->setCaption(kPoints, QStringLiteral("Points"));
    m_distModel->setColumnWidthTwips(kPoints, 1365);
    // Checks the points and lets other fields through. An accepted entry is replaced by its
    // number, so the recordset holds a double and not the typed text.
    m_distModel->setCellCheck([](int, const QString& field, QVariant& value) {
        if (field.compare(kPoints, Qt::CaseInsensitive) != 0)
            return true;
        double points = 0;
        if (!pointsAccepted(checkPoints(value, &points)))
            return false;
        value = points;
        return true;
    });
    m_distModel->setRecordset(m_dist.get());
    dgdCritDist->setGridModel(m_distModel);
    frCritDist->hide();
    frCritDist->setMinimumHeight(twips(0, 1800).height());
    insertBelowGrid(frCritDist);
}

// Reopens m_dist for the given group, which replaces whatever points were typed there. The shown
// group and name change only after the open succeeds, and on failure the error is shown and the
// frame keeps its title and visibility. The optimistic batch lock goes with holding typed points
// in memory until writeChanges() stores them.
bool frmCriteriaMaster::showDistribution(qint64 groupId, const QString& name)
{
    DbError e;
    if (!m_dist->open(
            QStringLiteral("select npSno, vDistDesc, fMarks from regCritDist where nfkCritGrpId = ? "
                           "order by npSno"),
            {groupId}, Recordset::Lock::BatchOptimistic, &e)) {
        ShowDbError(e);
        return false;
    }
    m_shownGroup = groupId;
    m_shownName = name;
    frCritDist->setTitle(critmaster::kDistCaptionFor + name);
    frCritDist->show();
    return true;
}

void frmCriteriaMaster::dgdCriteriaMaster_DblClick()
{
    const int row = dgdCriteriaMaster->currentRecord();
    if (row < 0)
        return;
    // A group not stored yet has no distribution.
    const QVariant key = m_model->storedKey(row);
    if (key.isNull())
        return;
    showDistribution(key.toLongLong(), m_rs->valueAt(row, QStringLiteral("vCritGrpName")).toString());
}

void frmCriteriaMaster::cmdNew_Click()
{
    frmGridMaster::cmdNew_Click();
    // The state is tested because the base class may not have entered adding. Hiding the frame
    // also takes the distribution out of the save: checkBeforeSave() and writeChanges() skip it
    // while it is not visible.
    if (state() == State::Adding)
        frCritDist->hide();
}

void frmCriteriaMaster::cmdEdit_Click()
{
    frmGridMaster::cmdEdit_Click();
    // Unlocks the points only if the base class really went into editing; otherwise they could be
    // typed outside an edit.
    if (state() == State::Editing)
        m_distModel->setLocked(false);
}

// Fixed groups are turned away before the base class deletes anything. A missing or unsaved row
// has no stored key, so it cannot be a fixed group and is left to the base class.
void frmCriteriaMaster::cmdDelete_Click()
{
    if (!leaveGrid())
        return;
    const int row = dgdCriteriaMaster->currentRecord();
    const QVariant key = row >= 0 ? m_model->storedKey(row) : QVariant();
    if (!key.isNull() && criteria::kFixedGroupIds.contains(key.toLongLong())) {
        MsgBox(critmaster::kFixedGroup, vb::Critical, gridmaster::kSystemTitle);
        return;
    }
    frmGridMaster::cmdDelete_Click();
}

void frmCriteriaMaster::readStoredAgain()
{
    // The open cell is dropped first, so its text cannot end up in rows that are about to be read
    // again.
    dgdCritDist->discardEdit();
    frmGridMaster::readStoredAgain();
    m_distModel->setLocked(true);
    // The shown distribution is read again, so no typed points survive the Cancel.
    if (m_shownGroup != 0 && frCritDist->isVisible())
        showDistribution(m_shownGroup, m_shownName);
}

// Handles the two flag columns here and leaves the others to the base class. A flag is stored
// trimmed and in capitals, so "y" becomes "Y".
bool frmCriteriaMaster::checkCell(int row, const QString& field, QVariant& value)
{
    if (isFlag(field)) {
        if (!isYesNo(value)) {
            MsgBox(gridmaster::kOnlyYN, vb::Critical, gridmaster::kSystemTitle);
            return false;
        }
        value = value.toString().trimmed().toUpper();
        return true;
    }
    return frmGridMaster::checkCell(row, field, value);
}

// Checks the flags again for the whole row, because a cell that was never entered has not passed
// through checkCell(). A blank check-list flag gets its own message; with "Y" there and a blank
// distribution flag, the row is refused with the Y/N message instead.
bool frmCriteriaMaster::checkRow(int row)
{
    const QVariant chk = m_rs->valueAt(row, kChkLst);
    if (chk.toString().trimmed().isEmpty()) {
        MsgBox(gridmaster::blankMessage(QStringLiteral("Check List Item")), vb::Critical);
        return false;
    }
    if (!isYesNo(chk) || !isYesNo(m_rs->valueAt(row, kDistFlag))) {
        MsgBox(gridmaster::kOnlyYN, vb::Critical, gridmaster::kSystemTitle);
        return false;
    }
    return true;
}

// Commits the open cell before the loop, so the value being typed is among those checked. The loop
// covers every row, including points that were stored earlier and not touched in this edit. A
// hidden distribution is not checked, as it is not written either.
bool frmCriteriaMaster::checkBeforeSave()
{
    if (m_shownGroup == 0 || !frCritDist->isVisible())
        return true;
    // A typed cell the check refuses has shown its message already.
    if (!dgdCritDist->commitEdit())
        return false;
    for (int r = 0; r < m_dist->recordCount(); ++r)
        if (!pointsAccepted(checkPoints(m_dist->valueAt(r, kPoints)))) {
            // Takes the user to the first refused value; later rows are not looked at until the
            // next attempt.
            dgdCritDist->setCurrentIndex(m_distModel->index(r, m_distModel->columnOfField(kPoints)));
            dgdCritDist->setFocus();
            return false;
        }
    return true;
}

bool frmCriteriaMaster::writeChanges(DbError* error)
{
    // Only a distribution flag entered stamps the row.
    for (int row : changedRows()) {
        const int flag = m_rs->fieldIndex(kDistFlag);
        // A new row counts when its flag is not empty, a stored row when its flag differs from the
        // one read. Changing "N" to "Y" stamps the row; changing only the name does not.
        const bool entered = m_rs->status(row) == Recordset::RowStatus::New
                                 ? !m_rs->valueAt(row, flag).toString().isEmpty()
                                 : m_rs->valueAt(row, flag) != m_rs->originalValueAt(row, flag);
        if (entered)
            stampRow(row);
    }
    // Opened before the first write and committed after the last, so the points and the group rows
    // are stored together. Any return in between leaves the transaction uncommitted.
    Transaction tx(cnVEK());
    if (!tx)
        return setError(error, tx.error());
    if (m_shownGroup != 0 && frCritDist->isVisible()) {
        if (!dgdCritDist->commitEdit())
            return setError(error, DbError::make(DbErrorKind::Invalid, critmaster::kOnlyNumbers));
        // Passes on all rows of the distribution, changed or not, together with the rows as they
        // were read.
        QList<DistributionRow> rows;
        for (int r = 0; r < m_dist->recordCount(); ++r)
            rows.append({m_dist->valueAt(r, QStringLiteral("npSno")).toLongLong(),
                         m_dist->valueAt(r, QStringLiteral("vDistDesc")).toString(),
                         m_dist->valueAt(r, kPoints)});
        if (!CriteriaGroupStore(cnVEK()).writeDistribution(m_shownGroup, m_shownName, m_dist->rowsAsRead(),
                                                           rows, error))
            return false;
    }
    // The commit runs only if the group rows were written, as && stops at the first failure.
    return m_rs->updateBatch(error) && tx.commit(error);
}

// Reads the shown distribution again before the base class reports, so the grid shows the stored
// points and the next save starts from them.
void frmCriteriaMaster::reportSaved()
{
    m_distModel->setLocked(true);
    if (m_shownGroup != 0 && frCritDist->isVisible())
        showDistribution(m_shownGroup, m_shownName);
    frmGridMaster::reportSaved();
}

} // namespace vek
