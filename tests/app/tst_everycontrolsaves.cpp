// Every save a clerk makes lands, over every window that saves, on an office filled by vekgen and,
// on PostgreSQL, with the program signed in as a clerk of the office (a login role with the
// registration right alone): each control and each grid cell the window lets him change in Edit,
// found by going through the window's widgets and the grids' columns, is changed alone to another
// valid value and saved; each row a grid lets him add (Add Row, the row menu's Add) is added and
// saved, then removed and saved. No save is refused, each control shows after its Save what it was
// changed to, and the record opened again in a fresh window shows what the window showed. The rows
// changed were saved last by another user on an earlier day and, in the masters every location
// shares, at another location, so that every stamp a save writes over them is a change. A
// refusal names the window, the control and the words of the box (the server's, where it refused).
// On the server every right the list proves by a window's changes is used by them. The records a
// window is opened on are one of each kind of record its save treats apart, as the program tells
// them apart (RecordKinds.h): a kind no record opens fails the window's row, naming the kind.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "RecordKinds.h"
#include "RightsRecord.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "WindowsThatSave.h"
#include "WriteWatcher.h"

#include "biodata/BiodataWindow.h"
#include "platform/db/NumberText.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/UserRights.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/OptionalDateEdit.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"
#include "shell/frmdtpMonthView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

// Each step of the property, for one who looks into a failing row: QT_LOGGING_RULES="vek.controls=true".
Q_LOGGING_CATEGORY(controlsTrace, "vek.controls", QtWarningMsg)

// ---- what the windows' own rules ask ----------------------------------------------------------------

// A control (by object name; a grid's column as "grid:field" for a data grid, "grid:column" for a
// flex grid) that the property does not change, and why.
struct Unchanged
{
    const char* window;
    const char* control;
    const char* why;
};

// Controls the clerk can change in Edit that choose what the window shows rather than change the
// record, or that a rule keeps from being changed alone.
const QList<Unchanged>& unchangedControls()
{
    static const char* const kTypeShown = "chooses the contractor type whose rows the window shows";
    static const char* const kGroupShown = "chooses the criteria group whose items the window shows";
    static const char* const kReference =
        "the reference searched for: Save writes the application the search bound and shows its reference "
        "again (Change of Basic Info renames)";
    static const char* const kRepicked =
        "another contractor picked over a stored event records an event of his and keeps the stored one: "
        "the row added covers it";
    static const QList<Unchanged> list{
        {"frmCriteriaDetails", "cmbType", kTypeShown},
        {"frmCriteriaDetails", "cmbCrtGroup", kGroupShown},
        {"frmAfterInspMaster", "cmbCrtGroup", kGroupShown},
        {"frmExpReq", "cmbContType", kTypeShown},
        {"frmFinReq", "cmbContType", kTypeShown},
        {"frmCntrctDRS", "cmbTransType", "chooses the kind of the events shown"},
        {"frmCntrctDRS", "dtpCtrStatusDt", "chooses the date whose events the window shows"},
        {"frmCntrctDRS", "dgdCtrStatus:vCtrName", kRepicked},
        {"frmTempRegCtrDel", "dgdCtrStatus:vCtrName", kRepicked},
        {"frmTempRegCtrDel", "cmbTransType", "chooses the kind of the events shown"},
        {"frmTempRegCtrDel", "dtpCtrStatusDt", "chooses the date whose events the window shows"},
        {"frmFileMovementReg", "dcbDocName", "chooses the document whose movements the window shows"},
        {"frmRegContDet", "txtRefNo", kReference},
        {"frmFstRegUpgrdApplicantDetails", "txtRefNo", kReference},
        {"frmTempRegApplicantDetails", "txtRefNo", kReference},
        {"frmInspectionDetails", "txtRefNo", kReference},
        {"frmMgmtBoardApproval", "optMgmt", "chooses whether the management's or the board's meetings show"},
        {"frmMgmtBoardApproval", "DtpFmDate", "chooses the date whose meetings the window shows"},
        {"frmMBSub", "optMgmt", "chooses whether the submissions to the management or to the board show"},
        {"frmMBSub", "DtpFmDate", "chooses the date whose submissions the window shows"},
        {"frmRegCriteriaWeights", "dcbContractorType",
         "chooses, with the class and the group, the set shown"},
        {"frmRegCriteriaWeights", "dcbContrClass", "chooses, with the type and the group, the set shown"},
        {"frmRegCriteriaWeights", "dcbCriteriaGroup", "chooses, with the type and the class, the set shown"},
        {"frmRegCriteriaWeights", "dtpEffDate",
         "the date of the set shown: another date saves a set of that date, which the walk drives"},
        {"frmMinTechQlfDirector", "dtpEffDate", "chooses the date whose list the window shows"},
        {"frmChecklistGroupDetail", "dcbApplType",
         "chooses, with the category and the group, the list shown"},
        {"frmChecklistGroupDetail", "dcbContCat",
         "chooses, with the application type and the group, the list shown"},
        {"frmChecklistGroupDetail", "cbGrpName",
         "chooses, with the application type and the category, the list shown"},
        {"frmChecklistGroupDetail", "dtpEffDate", "chooses the date whose list the window shows"},
        {"frmReceiveApplForm", "chkMultReg",
         "offers the applicants received before, to take a name from: it is not stored"},
        {"frmCheckListEntry", "txtRemarks", "remarks of the clerk's own, not stored"},
        {"frmCheckListAfterInsp", "txtRemarks", "remarks of the clerk's own, not stored"},
        {"frmTempRegApplicantDetails", "dcbCriteriaGrp",
         "chooses the criteria group whose items the equipment's pick list offers: it is not stored"},
    };
    return list;
}

// A control whose change to another value of its kind a window's own rule refuses: the value it
// takes instead (empty: another of its kind; a cell a click changes: what it shows once clicked), the
// control changed with it in the same Save (empty: none), the value a row added takes in the column
// (empty: another than the first row's), and the rule.
struct Rule
{
    const char* window;
    const char* control;
    const char* value;
    const char* with;
    const char* added;
    const char* why;
};

const QList<Rule>& rules()
{
    static const char* const kCodeList = "a typed code: the cell takes an entry of its list";
    static const char* const kShares =
        "the shareholders hold 100 % between them: one holds less, and a shareholder added holds what he "
        "leaves";
    static const QList<Rule> list{
        {"frmCntrctClass", "dgdCntrctClass:vClassDesc", "8", "", "9",
         "the classes are named 1 to 7, and a name another class holds is refused"},
        {"frmPersonalBioData", "dcbRACountry", "", "dcbRACity", "",
         "the residential city is one of the country's: another country asks for another city"},
        {"frmPersonalBioData", "dcbPACountry", "", "dcbPATown", "",
         "the postal town is one of the country's: another country asks for another town"},
        {"frmTempRegApplicantDetails", "dcbCountryHO", "", "dcbRegionHO", "",
         "the head office's region is one of the country's: another country asks for another region"},
        {"frmMRegStatus", "dgdCompRegStatus:bActive", "", "", "Y",
         "the window lists the active statuses: a row added inactive leaves the list"},
        {"frmCheckListEntry", "msfGrid:2", "N", "", "",
         "an answer turned to \"Y\" asks for its date of submission: the click turns one to \"N\""},
        {"frmCheckListAfterInsp", "msfGrid:2", "Y", "msfGrid:3", "",
         "an answer turned to \"Y\" asks for its date of submission"},

        {"frmRegContDet", "dgdOffcSerFacility:vCritDetlDesc", "Office space|Store", "", "", kCodeList},
        {"frmRegContDet", "dgdSafetyGear:vCritDetlDesc", "Helmets|Safety Boots", "", "", kCodeList},
        {"frmRegContDet", "dgdPlant:dEqpm_date", "31/12/2019", "", "",
         "a typed date, empty in the generated files: the cell takes a date and refuses other text"},
        {"frmTempRegApplicantDetails", "dgdFirmExp:dProjStDate", "", "", "01/01/2019",
         "a project ends after it starts: the dates of a row added are a project's"},
        {"frmTempRegApplicantDetails", "dgdFirmExp:dProjEnDate", "", "", "30/06/2020",
         "a project ends after it starts: the dates of a row added are a project's"},
        {"frmRegContDet", "dgdStaffQlf:CountryName", "United Kingdom|Tanzania", "", "", kCodeList},
        {"frmRegContDet", "dgdStaffQlf:vProf_Qualify_Name", "Diploma in Engineering|Degree in Engineering",
         "", "", kCodeList},
        {"frmRegContDet", "dgdStaffQlf:vCritDetlDesc", "Foreman|Site Engineer", "", "", kCodeList},
        {"frmRegContDet", "dgdPlant:vCritDetlDesc", "Excavator|Concrete Mixer", "", "", kCodeList},
        {"frmRegContDet", "dgdFirmExp:CountryName", "United Kingdom|Tanzania", "", "", kCodeList},
        {"frmRegContDet", "dgdLocDtls:Region_Name", "Dodoma|Arusha", "", "", kCodeList},
        {"frmRegContDet", "dgdShrHldrPrntr:vProf_Qualify_Name",
         "Diploma in Engineering|Degree in Engineering", "", "", kCodeList},
        {"frmRegContDet", "dgdShrHldrPrntr:CountryName", "United Kingdom|Tanzania", "", "", kCodeList},
        {"frmRegContDet", "dgdShrHldrPrntr:nPerShares", "49|48", "", "1", kShares},
        {"frmRegContDet", "dgdShrHldrPrntr:nNoOfShares", "499|498", "", "1", kShares},
        {"frmFstRegUpgrdApplicantDetails", "dgdShrHldrPrntr:nPerShares", "49|48", "", "1", kShares},
        {"frmFstRegUpgrdApplicantDetails", "dgdShrHldrPrntr:nNoOfShares", "499|498", "", "1", kShares},
        {"frmTempRegApplicantDetails", "dgdShrHldrPrntr:nPerShares", "49|48", "", "1", kShares},
        {"frmTempRegApplicantDetails", "dgdShrHldrPrntr:nNoOfShares", "499|498", "", "1", kShares},
        {"frmInspectionDetails", "dgdOffcSerFacility:vEqpcond", "G|B", "", "G",
         "the condition is (G)ood or (B)ad"},
        {"frmInspectionDetails", "dgdEqp:vEqpCond", "G|B", "", "G", "the condition is (G)ood or (B)ad"},
        {"frmInspectionDetails", "dgdEqp:cWorkGrd", "W|G", "", "W", "the plant is (W)orking or (G)rounded"},
        {"frmInspectionDetails", "dgdFirmExp:vProjStatus", "C|O", "", "C",
         "a project inspected is (C)ompleted or (O)ngoing"},
    };
    return list;
}

const Rule* ruleOf(const QString& window, const QString& control)
{
    for (const Rule& r : rules())
        if (window == QLatin1String(r.window) &&
            control.compare(QLatin1String(r.control), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// A place whose change a fresh window does not show, though the save stored it, and why: the window
// lists what is pending, and a row recorded leaves the list.
const QList<Unchanged>& notReadBack()
{
    static const char* const kPending =
        "the window lists the applications pending submission: a row recorded leaves the list a fresh "
        "window reads";
    static const QList<Unchanged> list{
        {"frmMBSub", "msfGrid:4", kPending},
        {"frmMBSub", "msfGrid:5", kPending},
    };
    return list;
}

// A grid whose row menu a record of a window refuses: no row is added there, and why.
struct NoRows
{
    const char* window;
    const char* record;
    const char* grid;
    const char* why;
};

const QList<NoRows>& gridsWithoutRows()
{
    static const QList<NoRows> list{
        {"frmFstRegUpgrdApplicantDetails", "a first registration's file", "dgdFirmExp",
         "the firm's experience is an upgrading's: the row menu refuses it to a first registration"},
    };
    return list;
}

// ---- the rows as other users saved them ---------------------------------------------------------------

// The masters every location shares: their windows show and change every location's rows, so a row
// the clerk changes there was as often as not saved last at another location. The rule sets a
// window opens at the location's latest date (requirements, weight sets, checklist definitions, class
// limits, directors' qualification) and the rows of one location's own stay where they are.
const QStringList kSharedMasters{QStringLiteral("regafterinspcritgrpdtl"),
                                 QStringLiteral("regappltypes"),
                                 QStringLiteral("regcontrcat"),
                                 QStringLiteral("regcontrclass"),
                                 QStringLiteral("regcontrtypes"),
                                 QStringLiteral("regcritgrpdtl"),
                                 QStringLiteral("regcritgrpmstr"),
                                 QStringLiteral("regctrstatusmaster"),
                                 QStringLiteral("regdoctypes"),
                                 QStringLiteral("regindexp"),
                                 QStringLiteral("regmincritwghtdtls"),
                                 QStringLiteral("regmincritwtexp"),
                                 QStringLiteral("regmincritwtqual"),
                                 QStringLiteral("regmstatus"),
                                 QStringLiteral("regprofessional_qualif"),
                                 QStringLiteral("regstatus")};

// Who saved the rows last, and where, before the clerk changes them.
const QString kEarlierUser = QStringLiteral("EARLIER1");
const QString kEarlierLocation = QStringLiteral("BR2");

// The statements that give every stored row of the registration's tables the stamps of another user
// on an earlier day, and each shared master's row another location: one a table, with its values.
QList<std::pair<QString, QVariantList>> savedElsewhereStatements()
{
    Connection& cn = testStatementsConnection();
    const QStringList tables =
        sql(cn.engine() == Engine::SQLite
                ? QStringLiteral(
                      "SELECT group_concat(lower(name), ' ') FROM sqlite_master WHERE type = 'table' "
                      "AND name NOT LIKE 'sqlite%'")
                : QStringLiteral(
                      "SELECT string_agg(lower(relname::text), ' ') FROM pg_class WHERE relnamespace = "
                      "current_schema()::regnamespace AND relkind IN ('r', 'p')"))
            .toString()
            .split(u' ', Qt::SkipEmptyParts);
    DbError e;
    const QDate day = QDate::currentDate().addDays(-30);
    QList<std::pair<QString, QVariantList>> out;
    for (const QString& table : tables) {
        // The access component's tables are the administrators' tool's, not a window's.
        if (table.startsWith(QLatin1String("ac")) || table.startsWith(QLatin1String("vek")) ||
            table == QLatin1String("security_users"))
            continue;
        const std::optional<TableInfo> info = tableInfo(cn, table, &e);
        if (!info) {
            vek::test::failSetUp(QStringLiteral("%1: %2").arg(table, e.message()));
            continue;
        }
        QStringList set;
        QVariantList values;
        for (int i = 0; i < info->columns.size(); ++i) {
            const QString column = info->columns.at(i).toLower();
            if (column == QLatin1String("vfkuserid") || column == QLatin1String("vkfuserid") ||
                column == QLatin1String("nfkuserid") || column == QLatin1String("user_id")) {
                set << column + QStringLiteral(" = ?");
                values << kEarlierUser;
            } else if (column == QLatin1String("dlast_update_date") ||
                       column == QLatin1String("last_update_date")) {
                set << column + QStringLiteral(" = ?");
                values << (info->columnTypes.value(i).contains(QLatin1String("TIMESTAMP"),
                                                               Qt::CaseInsensitive)
                               ? sqlDateTime(QDateTime(day, QTime(0, 0)))
                               : sqlDate(day));
            } else if (column == QLatin1String("cploccode") && kSharedMasters.contains(table)) {
                set << column + QStringLiteral(" = ?");
                values << kEarlierLocation;
            }
        }
        if (!set.isEmpty())
            out.append(
                {QStringLiteral("UPDATE %1 SET %2").arg(table, set.join(QStringLiteral(", "))), values});
    }
    return out;
}

// Every stored row as another user saved it last, on an earlier day, and each shared master's row
// at another location, with the test's own statements: a clerk's change of a row then writes over
// stamps that are not his, not of today and, in the shared masters, not of his location.
void stampRowsAsSavedElsewhere()
{
    static QHash<int, QList<std::pair<QString, QVariantList>>> statements; // by engine
    const int engine = int(currentEngine());
    if (!statements.contains(engine))
        statements.insert(engine, savedElsewhereStatements());
    for (const auto& [statement, values] : std::as_const(statements[engine]))
        sql(statement, values);
}

// ---- the places a clerk changes ----------------------------------------------------------------------

// A control of a window, or a column of one of its grids, that the clerk can change in Edit.
struct Place
{
    enum class Kind
    {
        Line,
        Text,
        Combo,
        Check,
        Radio,
        Date,
        FlexCell,  // a flex grid cell, through the editor laid over it or by a click that changes it
        GridCell,  // a data grid cell, typed
        GridButton // a data grid cell filled by its pick list or calendar
    };
    Kind kind;
    QString control; // the control's object name; a grid's
    int row = -1;    // a grid's: the row changed (a flex grid's counts the fixed rows)
    int column = -1;
    QString field;     // a data grid's column
    QString caption;   // a grid column's caption, for messages
    QStringList group; // a radio button's: the buttons of its group
    QVariant stored;   // a data grid's: the stored key of the row, which a save may show elsewhere

    // How the table of unchanged controls and given values names it.
    QString key() const
    {
        if (kind == Kind::GridCell || kind == Kind::GridButton)
            return control + u':' + field;
        if (kind == Kind::FlexCell)
            return control + u':' + QString::number(column);
        return control;
    }
    // In words, for a message.
    QString name() const
    {
        if (kind == Kind::GridCell || kind == Kind::GridButton || kind == Kind::FlexCell)
            return QStringLiteral("%1 column \"%2\" (%3) row %4").arg(control, caption, key()).arg(row);
        if (kind == Kind::Radio)
            return group.join(u'/');
        return control;
    }
};

// Whether `w` shows as part of `window` once the tab pages holding it are shown: no widget between
// them is hidden but a tab page.
bool shownWith(QWidget* w, QWidget* window)
{
    for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (!p->isHidden())
            continue;
        auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (!stack || !qobject_cast<QTabWidget*>(stack->parentWidget()))
            return false;
    }
    return true;
}

// Whether `w` lies over a flex grid of the window: an in-cell editor left in place.
bool overAFlexGrid(QWidget* w, QWidget* window)
{
    const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (FlexGrid* g : window->findChildren<FlexGrid*>())
        if (g->isVisible() && QRect(g->mapToGlobal(QPoint(0, 0)), g->size()).intersects(box))
            return true;
    return false;
}

// The text a flex grid's column caption shows.
QString flexCaption(FlexGrid* g, int column)
{
    return g->fixedRows() > 0 ? g->textMatrix(0, column).simplified() : QString();
}

// How many data rows of a grid are tried for a column that takes a change.
constexpr int kTriedRows = 6;

// Enters a cell of a flex grid as the clerk does: a click on it.
void enterCell(FlexGrid* g, int row, int column)
{
    bringIntoView(g);
    clickCell(g, row, column);
    settle();
}

// The flex grid cells the clerk can change, one a column: the first of its first rows that opens an
// editor when clicked, or that a click changes. The cells a click changes come first: their click
// decides which of the other cells open (a date opens where the answer is "Y"). Clicking cells
// changes some: the window is thrown away after.
void flexPlaces(QWidget* window, FlexGrid* g, QList<Place>* places)
{
    bringIntoView(g);
    QList<Place> opened, clicked;
    for (int c = g->fixedCols(); c < g->cols(); ++c) {
        if (g->colWidth(c) == 0)
            continue;
        for (int r = g->fixedRows(); r < std::min(g->rows(), g->fixedRows() + kTriedRows); ++r) {
            const QString before = g->textMatrix(r, c);
            enterCell(g, r, c);
            const Place p{Place::Kind::FlexCell, g->objectName(), r, c, {}, flexCaption(g, c)};
            if (editorOver(window, g)) {
                opened.append(p);
                break;
            }
            if (g->textMatrix(r, c) != before) {
                clicked.append(p);
                break;
            }
        }
    }
    places->append(clicked);
    places->append(opened);
}

// The object names of the row menus' items: those that open a new row (the sub-types' Edit does),
// and those that delete the row.
const QStringList kAddItems{QStringLiteral("mnuAdd"), QStringLiteral("mnuGridAdd"),
                            QStringLiteral("mnudbgEdit")};
const QStringList kDeleteItems{QStringLiteral("mnuDel"), QStringLiteral("mnuGridDel"),
                               QStringLiteral("mnuDelete"), QStringLiteral("mnudbgDel")};

// The row menu that pops up over `row` of the grid (the grid's empty area when it has no row), with
// its items by object name; null when none pops up.
QMenu* popUpRowMenu(QAbstractItemView* view, int row)
{
    bringIntoView(view);
    QPoint at(10, view->viewport()->height() - 5);
    if (auto* g = qobject_cast<FlexGrid*>(view); g && row >= 0)
        at = g->visualRect(g->indexOfCell(row + g->fixedRows(), std::max(g->fixedCols(), 1) < g->cols()
                                                                    ? std::max(g->fixedCols(), 1)
                                                                    : 0))
                 .center();
    else if (row >= 0) {
        QAbstractItemModel* m = view->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!view->visualRect(m->index(row, c)).isEmpty()) {
                at = view->visualRect(m->index(row, c)).center();
                break;
            }
    }
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    if (!QApplication::activePopupWidget()) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &request);
    }
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* itemOf(QMenu* menu, const QStringList& names)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (names.contains(a->objectName()))
            return a;
    return nullptr;
}

// Picks the item of the menu popped up over the grid's row (false when none pops up with it).
bool pickFromRowMenu(QAbstractItemView* view, int row, const QStringList& names)
{
    QMenu* menu = popUpRowMenu(view, row);
    QAction* item = itemOf(menu, names);
    if (menu)
        menu->hide();
    if (!item)
        return false;
    item->trigger();
    settle();
    return true;
}

// The data grid cells the clerk can change, one a column: the first of its first rows that takes
// typing or a pick.
void gridPlaces(DataGrid* g, QList<Place>* places)
{
    GridModel* m = g->gridModel();
    if (!m || !m->recordset())
        return;
    auto* detail = qobject_cast<EditableDetailGrid*>(m);
    // A grid that Edit leaves locked opens to typing by its row menu's Add.
    if (m->isLocked() && m->recordset()->recordCount() > 0)
        pickFromRowMenu(g, 0, kAddItems);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (g->isColumnHidden(c) || m->isColumnHidden(c))
            continue;
        const QString field = m->fieldOfColumn(c);
        const QString caption = m->headerData(c, Qt::Horizontal).toString().simplified();
        const bool button = detail && detail->buttonKind(c) != EditableDetailGrid::ButtonKind::None;
        for (int r = 0; r < std::min(m->recordset()->recordCount(), kTriedRows); ++r) {
            // A button cell takes what its pick list or calendar gives while the grid is open.
            const bool open =
                button ? detail->isEntering() && !m->isLocked() && !m->isCellLocked(r, field)
                       : m->isCellEditable(r, field) || (m->flags(m->index(r, c)) & Qt::ItemIsEditable);
            if (!open)
                continue;
            places->append({button ? Place::Kind::GridButton : Place::Kind::GridCell,
                            g->objectName(),
                            r,
                            c,
                            field,
                            caption,
                            {},
                            m->storedKey(r)});
            break;
        }
    }
}

// Every control and grid column of `window` (in Edit) that the clerk can change, in the order the
// window holds them, check boxes and radio buttons (by their group) last; in `unknown`, the controls
// the clerk could change that the property cannot (of another kind, or without a name).
QList<Place> placesOf(QWidget* window, QStringList* unknown)
{
    QList<Place> places;
    QSet<QWidget*> grouped;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shownWith(w, window) || !w->isEnabled() || partOfAnother(w, window))
            continue;
        // A control of a kind the property does not change, or that cannot be named, is told.
        const bool known = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                           qobject_cast<QRadioButton*>(w) || qobject_cast<QDateEdit*>(w);
        const bool input = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                           (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<FlexGrid*>(w) &&
                            !qobject_cast<DataGrid*>(w));
        const auto* line = qobject_cast<QLineEdit*>(w);
        if ((input && !known) || (known && w->objectName().isEmpty() && !(line && line->isReadOnly()) &&
                                  !overAFlexGrid(w, window)))
            *unknown << QStringLiteral("%1 \"%2\"")
                            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
        if (w->objectName().isEmpty())
            continue;
        const QString name = w->objectName();
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (!line->isReadOnly() && !overAFlexGrid(w, window))
                places.append({Place::Kind::Line, name});
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            if (!text->isReadOnly())
                places.append({Place::Kind::Text, name});
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            if (!date->isReadOnly() && !overAFlexGrid(w, window))
                places.append({Place::Kind::Date, name});
        } else if (qobject_cast<QComboBox*>(w)) {
            if (!overAFlexGrid(w, window))
                places.append({Place::Kind::Combo, name});
        } else if (qobject_cast<QCheckBox*>(w)) {
            places.append({Place::Kind::Check, name});
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (grouped.contains(radio))
                continue;
            Place p{Place::Kind::Radio, name};
            for (QRadioButton* other :
                 radio->parentWidget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
                if (other->isEnabled() && shownWith(other, window) && !other->objectName().isEmpty()) {
                    p.group << other->objectName();
                    grouped.insert(other);
                }
            places.append(p);
        }
    }
    for (FlexGrid* g : window->findChildren<FlexGrid*>())
        if (shownWith(g, window) && g->isEnabled() && !g->objectName().isEmpty())
            flexPlaces(window, g, &places);
    for (DataGrid* g : window->findChildren<DataGrid*>())
        if (shownWith(g, window) && g->isEnabled() && !g->objectName().isEmpty())
            gridPlaces(g, &places);
    // The switches last: a box or button that turns a part of the record off (an application's
    // sub-types, an answer) leaves what it turns off unwritten.
    std::stable_partition(places.begin(), places.end(), [](const Place& p) {
        return p.kind != Place::Kind::Check && p.kind != Place::Kind::Radio;
    });
    return places;
}

// ---- reading and changing a place ------------------------------------------------------------------

// The row of a data grid's place: the one of its stored key (the server returns a changed row in
// another place), else (a row without one, or whose key the change of a cell changed) the row it
// names; -1 when the grid no longer holds it.
int gridRow(const GridModel* m, const Place& p)
{
    for (int r = 0; !p.stored.isNull() && m->recordset() && r < m->recordset()->recordCount(); ++r)
        if (m->storedKey(r).toString() == p.stored.toString())
            return r;
    return p.row < m->rowCount() ? p.row : -1;
}

template <typename T> T* find(QWidget* window, const QString& name)
{
    return window->findChild<T*>(name);
}

// What the place shows now (null when the window no longer has it).
std::optional<QString> shown(QWidget* window, const Place& p)
{
    switch (p.kind) {
    case Place::Kind::Line:
        if (auto* c = find<QLineEdit>(window, p.control))
            return c->text();
        break;
    case Place::Kind::Text:
        if (auto* c = find<QPlainTextEdit>(window, p.control))
            return c->toPlainText();
        break;
    case Place::Kind::Combo:
        if (auto* c = find<QComboBox>(window, p.control))
            return c->currentText();
        break;
    case Place::Kind::Check:
        if (auto* c = find<QCheckBox>(window, p.control))
            return c->isChecked() ? QStringLiteral("checked") : QStringLiteral("not checked");
        break;
    case Place::Kind::Radio:
        for (const QString& name : p.group)
            if (auto* c = find<QRadioButton>(window, name); c && c->isChecked())
                return name;
        return QString();
    case Place::Kind::Date:
        if (auto* c = find<QDateEdit>(window, p.control))
            return dateBoxValue(c).toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case Place::Kind::FlexCell:
        if (auto* g = find<FlexGrid>(window, p.control); g && p.row < g->rows())
            return g->textMatrix(p.row, p.column);
        break;
    case Place::Kind::GridCell:
    case Place::Kind::GridButton:
        if (auto* g = find<DataGrid>(window, p.control); g && g->gridModel()) {
            GridModel* m = g->gridModel();
            const int c = m->columnOfField(p.field);
            if (const int r = gridRow(m, p); c >= 0 && r >= 0)
                return m->index(r, c).data().toString();
        }
        break;
    }
    return std::nullopt;
}

// Whether two texts a place showed are the same value: alike in letters of either case and in
// blanks, or the same number however grouped.
bool sameValue(const QString& a, const QString& b)
{
    if (a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0)
        return true;
    const TypedNumber x = readTypedNumber(a), y = readTypedNumber(b);
    return x.isPlainNumber() && y.isPlainNumber() && x.value == y.value;
}

// What a box or a cell takes: numbers (a number box, a number column), other text, or what the
// control does not tell (an in-cell editor).
enum class Takes
{
    Number,
    Date,
    Text,
    Unknown
};

// Another text of the kind of `text`, as valid as it where a rule of form holds it: a number one more
// (one less where one more needs another digit), written plainly (a whole number without decimals);
// a date a day before; a flag turned
// (Y, N); a text whose last letter or digit is another. An empty box takes "1", or "A" where it takes
// text, or yesterday where it takes a date.
QString anotherText(const QString& text, Takes takes)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && takes == Takes::Date)
        return QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    if (t.isEmpty())
        return takes == Takes::Text ? QStringLiteral("A") : QStringLiteral("1");
    // A flag: Y or N.
    if (t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("N");
    if (t.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Y");
    if (const TypedNumber n = readTypedNumber(t);
        n.isPlainNumber() && (takes == Takes::Number || (takes == Takes::Unknown && n.tail.isEmpty()))) {
        const QString whole = QString::number(qint64(n.value));
        const bool allNines = std::all_of(whole.cbegin(), whole.cend(), [](QChar c) { return c == u'9'; });
        const bool integral = n.value == std::floor(n.value);
        return QString::number(allNines && n.value >= 1 ? n.value - 1 : n.value + 1, 'f',
                               integral ? 0 : n.fractionDigits);
    }
    if (const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy")); d.isValid())
        return d.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    QString out = t;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const QChar c = out.at(i);
        if (c.isDigit()) {
            out[i] = c == u'7' ? u'3' : u'7';
            return out;
        }
        if (c.isLetter()) {
            const QChar q = c.isLower() ? u'q' : u'Q';
            out[i] = c.toUpper() == u'Q' ? (c.isLower() ? u'x' : u'X') : q;
            return out;
        }
    }
    return out + u'A';
}

// The other item of a combo: the next whose text differs from the current one (the first when
// none is chosen); -1 when there is none.
int anotherItem(const QComboBox* c)
{
    const QString now = c->currentText();
    for (int step = 1; step <= c->count(); ++step) {
        const int i = (c->currentIndex() + step) % c->count();
        if (i >= 0 && !c->itemText(i).trimmed().isEmpty() && c->itemText(i) != now)
            return i;
    }
    return -1;
}

// Chooses the item `index` of a combo as the clerk does, with the arrow keys.
void chooseItem(QComboBox* c, int index)
{
    c->setFocus();
    for (int guard = 0; c->currentIndex() != index && guard < c->count() + 1; ++guard)
        QTest::keyClick(c, index > c->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    if (c->currentIndex() != index) {
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
}

// Types `text` into a line edit in place of its text, as the clerk does.
void typeOver(QLineEdit* line, const QString& text)
{
    line->setFocus();
    line->clear();
    QTest::keyClicks(line, text);
}

// Answers the next pick list or calendar a grid's button opens: the row of the list that shows
// `exact`, else the first that shows another text than `avoid`; the date `exact`, else the day before
// `avoid`'s date (before today where it holds none).
void answerPicker(Dialogs& dialogs, const QString& avoid, const QString& exact, QString* said)
{
    dialogs.then([avoid, exact, said](QDialog* d) {
        const auto same = [](const QString& a, const QString& b) {
            return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
        };
        if (auto* lov = qobject_cast<frmLOV*>(d)) {
            FlexGrid* list = lov->ListOfValues1->msfLOV;
            for (int r = list->fixedRows(); r < list->rows(); ++r) {
                const QString text = list->textMatrix(r, 0);
                if (exact.isEmpty() ? !text.trimmed().isEmpty() && !same(text, avoid) : same(text, exact)) {
                    list->setRow(r);
                    lov->ListOfValues1->cmdOK->click();
                    return d->result();
                }
            }
            *said = exact.isEmpty() ? QStringLiteral("the pick list offers no other row")
                                    : QStringLiteral("the pick list offers no \"%1\"").arg(exact);
            lov->ListOfValues1->cmdCancel->click();
            return d->result();
        }
        if (auto* calendar = qobject_cast<frmdtpMonthView*>(d)) {
            const QDate now = QDate::fromString(avoid.trimmed(), QStringLiteral("dd/MM/yyyy"));
            calendar->dtpMonView_DateClick(!exact.isEmpty()
                                               ? QDate::fromString(exact, QStringLiteral("dd/MM/yyyy"))
                                               : (now.isValid() ? now : QDate::currentDate()).addDays(-1));
            return d->result();
        }
        *said = QStringLiteral("a dialog %1 opened").arg(d->objectName());
        d->reject();
        return int(QDialog::Rejected);
    });
}

// Sets an in-cell editor of a flex grid, or a box, to `given` (empty: another value than
// `current`), as the clerk does; what it shows then, or nothing (with the reason) when it cannot.
std::optional<QString> setEditor(QWidget* editor, const QString& current, const QString& given, Takes takes,
                                 QString* why)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // An in-cell editor opens on the cell's value as it takes it (a number without its grouping).
        const QString now = line->text().isEmpty() ? current : line->text();
        typeOver(line, given.isEmpty() ? anotherText(now, line->validator() ? Takes::Number : takes) : given);
        return line->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = given.isEmpty() ? anotherItem(combo) : combo->findText(given);
        if (i < 0) {
            *why = QStringLiteral("its list offers no other item");
            return std::nullopt;
        }
        chooseItem(combo, i);
        return combo->currentText();
    }
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // A box that shows no day (a year) takes another year.
        const QDate now = dateBoxValue(date);
        const bool days = date->displayFormat().contains(u'd');
        const QDate from = now.isValid() ? now : QDate::currentDate();
        setDateBoxValue(date, !given.isEmpty() ? QDate::fromString(given, QStringLiteral("dd/MM/yyyy"))
                              : days           ? from.addDays(-1)
                                               : from.addYears(-1));
        return dateBoxValue(date).toString(QStringLiteral("dd/MM/yyyy"));
    }
    *why = QStringLiteral("an editor of no known kind opened");
    return std::nullopt;
}

// The value a rule gives the place: the first of its values that the place does not hold (empty
// where no rule gives one).
QString valueFor(QWidget* window, const QString& windowName, const Place& p)
{
    const Rule* rule = ruleOf(windowName, p.key());
    const std::optional<QString> now = shown(window, p);
    for (const QString& v : QString::fromLatin1(rule ? rule->value : "").split(u'|', Qt::SkipEmptyParts))
        if (!now || !sameValue(*now, v))
            return v;
    return QString();
}

// What a data grid's column takes: its table's column is a number or a date, or it takes text.
Takes takenBy(const GridModel* m, const QString& field)
{
    Recordset* rs = m->recordset();
    if (rs->isNumberField(rs->fieldIndex(field)))
        return Takes::Number;
    if (const std::optional<TableInfo> table = tableInfo(rs->connection(), rs->updateTable());
        table && table->hasColumn(field)) {
        const QString type = table->columnTypes.value(table->indexOf(field)).toUpper();
        return type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")) ? Takes::Date
                                                                                            : Takes::Text;
    }
    // A column the grid's store writes itself: a date where the server gives its values as dates, or
    // where the schema names it so ("d" and a capital, as SQLite keeps the name).
    const int f = rs->fieldIndex(field);
    for (int r = 0; r < rs->recordCount(); ++r)
        if (const QVariant v = rs->valueAt(r, f); !v.isNull() && v.isValid())
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                return Takes::Date;
    return field.size() > 1 && field.at(0) == u'd' && field.at(1).isUpper() ? Takes::Date : Takes::Text;
}

// Changes the place in `window` to `given` (empty: another valid value of its kind), as the clerk
// changes it; `p.row` becomes the row changed where a flex grid's first rows differ in what they
// take. What the place shows once changed, or nothing (with the reason in `why`) when it cannot be
// changed.
std::optional<QString> change(QWidget* window, Place& p, const QString& given, QString* why)
{
    switch (p.kind) {
    case Place::Kind::Line:
    case Place::Kind::Date:
    case Place::Kind::Combo: {
        auto* c = find<QWidget>(window, p.control);
        auto* line = qobject_cast<QLineEdit*>(c);
        auto* date = qobject_cast<QDateEdit*>(c);
        if (!c || !c->isEnabled() || (line && line->isReadOnly()) || (date && date->isReadOnly()))
            break;
        bringIntoView(c);
        return setEditor(c, shown(window, p).value_or(QString()), given, Takes::Text, why);
    }
    case Place::Kind::Text: {
        auto* c = find<QPlainTextEdit>(window, p.control);
        if (!c || !c->isEnabled() || c->isReadOnly())
            break;
        bringIntoView(c);
        c->setFocus();
        c->setPlainText(given.isEmpty() ? anotherText(c->toPlainText(), Takes::Text) : given);
        return c->toPlainText();
    }
    case Place::Kind::Check: {
        auto* c = find<QCheckBox>(window, p.control);
        if (!c || !c->isEnabled())
            break;
        bringIntoView(c);
        c->click();
        return shown(window, p);
    }
    case Place::Kind::Radio:
        for (const QString& name : p.group)
            if (auto* c = find<QRadioButton>(window, name);
                c && c->isEnabled() && !c->isChecked() && (given.isEmpty() || given == name)) {
                bringIntoView(c);
                c->click();
                return shown(window, p);
            }
        *why = QStringLiteral("no other button of the group can be chosen");
        return std::nullopt;
    case Place::Kind::FlexCell: {
        auto* g = find<FlexGrid>(window, p.control);
        if (!g)
            break;
        // The first of the first rows that opens an editor when clicked, or that the click changes.
        for (int r = g->fixedRows(); r < std::min(g->rows(), g->fixedRows() + kTriedRows); ++r) {
            const QString before = g->textMatrix(r, p.column);
            enterCell(g, r, p.column);
            QWidget* editor = editorOver(window, g);
            if (!editor && g->textMatrix(r, p.column) == before)
                continue;
            p.row = r;
            // A click changes the cell; clicked again where it shows another text than the one asked
            // (a click of its own: the test's clicks are stamped a double-click's interval apart).
            if (!editor && !given.isEmpty() && g->textMatrix(r, p.column) != given)
                enterCell(g, r, p.column);
            if (!editor)
                return g->textMatrix(r, p.column);
            return setEditor(editor, before, given, Takes::Unknown, why);
        }
        *why = QStringLiteral("no editor opens over its first rows and a click changes none");
        return std::nullopt;
    }
    case Place::Kind::GridCell: {
        auto* g = find<DataGrid>(window, p.control);
        GridModel* m = g ? g->gridModel() : nullptr;
        const int c = m ? m->columnOfField(p.field) : -1;
        const int r = m ? gridRow(m, p) : -1;
        if (c < 0 || r < 0)
            break;
        bringIntoView(g);
        if (m->isLocked())
            pickFromRowMenu(g, r, kAddItems);
        const QModelIndex i = m->index(r, c);
        const QString value = given.isEmpty() ? anotherText(i.data().toString(), takenBy(m, p.field)) : given;
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        if (auto* line = qobject_cast<QLineEdit*>(g->openEditor())) {
            line->setText(value);
            if (!g->commitEdit()) {
                *why = QStringLiteral("the cell refused \"%1\"").arg(value);
                return std::nullopt;
            }
        } else if (!m->setData(i, value)) {
            *why = QStringLiteral("the cell refused \"%1\"").arg(value);
            return std::nullopt;
        }
        return m->index(r, c).data().toString();
    }
    case Place::Kind::GridButton: {
        auto* g = qobject_cast<DetailGridView*>(find<DataGrid>(window, p.control));
        GridModel* m = g ? g->gridModel() : nullptr;
        const int c = m ? m->columnOfField(p.field) : -1;
        const int r = m ? gridRow(m, p) : -1;
        if (c < 0 || r < 0)
            break;
        bringIntoView(g);
        if (m->isLocked())
            pickFromRowMenu(g, r, kAddItems);
        g->setFocus();
        g->setCurrentIndex(m->index(r, c));
        Dialogs dialogs;
        answerPicker(dialogs, m->index(r, c).data().toString(), given, why);
        if (!g->pressCurrentButton() && why->isEmpty())
            *why = QStringLiteral("its button wrote nothing");
        if (!why->isEmpty())
            return std::nullopt;
        return m->index(r, c).data().toString();
    }
    }
    *why = QStringLiteral("it is no longer there to be changed, or no longer open");
    return std::nullopt;
}

// ---- the window's rows -------------------------------------------------------------------------------

// A grid whose rows the clerk adds and removes: by the window's Add Row and Del Row, or by the row
// menu of the grid.
struct RowGrid
{
    QString grid;
    bool menu = false; // the row menu; else Add Row and Del Row
};

// The grid's data rows as they show, each a line of its shown cells.
QStringList rowsShown(QAbstractItemView* view)
{
    QStringList out;
    if (auto* g = qobject_cast<FlexGrid*>(view)) {
        for (int r = g->fixedRows(); r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->cols(); ++c)
                if (g->colWidth(c) != 0)
                    cells << g->textMatrix(r, c).simplified();
            out << cells.join(QStringLiteral(" | "));
        }
    } else if (auto* d = qobject_cast<DataGrid*>(view); d && d->gridModel() && d->gridModel()->recordset()) {
        GridModel* m = d->gridModel();
        for (int r = 0; r < m->recordset()->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!d->isColumnHidden(c) && !m->isColumnHidden(c))
                    cells << m->index(r, c).data().toString().simplified();
            out << cells.join(QStringLiteral(" | "));
        }
    }
    return out;
}

int dataRows(QAbstractItemView* view)
{
    return int(rowsShown(view).size());
}

QAbstractButton* button(QWidget* window, const char* name)
{
    return window->findChild<QAbstractButton*>(QLatin1String(name));
}

// The grids of `window` (in Edit) whose rows the clerk adds and removes: those whose row menu offers
// Add and Delete, and the one grid of a window with Add Row and Del Row.
QList<RowGrid> rowGridsOf(QWidget* window)
{
    QList<RowGrid> out;
    QList<QAbstractItemView*> views;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if ((qobject_cast<FlexGrid*>(v) || qobject_cast<DataGrid*>(v)) && shownWith(v, window) &&
            !v->objectName().isEmpty())
            views << v;
    for (QAbstractItemView* v : std::as_const(views)) {
        QMenu* menu = popUpRowMenu(v, dataRows(v) > 0 ? 0 : -1);
        const bool rows = itemOf(menu, kAddItems) && itemOf(menu, kDeleteItems);
        if (menu)
            menu->hide();
        if (rows)
            out.append({v->objectName(), true});
    }
    QAbstractButton* add = button(window, "cmdNew");
    QAbstractButton* del = button(window, "cmdDelete");
    if (add && del && add->text() == formtext::kAddRow && del->text() == formtext::kDelRow) {
        for (DataGrid* g : window->findChildren<DataGrid*>())
            if (shownWith(g, window) && std::none_of(out.cbegin(), out.cend(), [&](const RowGrid& r) {
                    return r.grid == g->objectName();
                })) {
                out.append({g->objectName(), false});
                break;
            }
    }
    return out;
}

// ---- saving and what the window says -----------------------------------------------------------------

// The boxes of a save that tell of its landing: "Transaction completed successfuly" and the like.
bool tellsOfSuccess(const MessageRecord& box)
{
    return box.text.contains(QLatin1String("uccess"), Qt::CaseInsensitive);
}

// The boxes a window shows, answered as a clerk who keeps his work answers them (KeepingAnswers):
// Yes to a question of Yes and No, Cancel where a box offers it.
class Boxes : public KeepingAnswers
{
public:
    Boxes() : KeepingAnswers([](const MessageRecord&) { return int(vb::Yes); }) {}

    qsizetype count() const { return records.size(); }
    // The boxes shown since `from` that refuse: every critical one and, where none told of a success,
    // every one that asks no question. A warning beside a success refuses nothing.
    QStringList refusalsSince(qsizetype from) const
    {
        const QList<MessageRecord> shown = records.mid(from);
        const bool success = std::any_of(shown.cbegin(), shown.cend(), tellsOfSuccess);
        QStringList out;
        for (const MessageRecord& box : shown)
            if (box.icon == vb::Critical || (!success && !tellsOfSuccess(box) && box.icon != vb::Question))
                out << box.text.simplified();
        return out;
    }
    QStringList textsSince(qsizetype from) const
    {
        QStringList out;
        for (const QString& t : texts.mid(from))
            out << t.simplified();
        return out;
    }
};

// Clicks Save where it is enabled; false when it is not.
bool clickSaveOf(QWidget* window)
{
    QAbstractButton* save = button(window, "cmdSave");
    if (!save || !save->isEnabled())
        return false;
    save->setFocus();
    save->click();
    settle();
    return true;
}

// ---- the records of a window ------------------------------------------------------------------------

// What the property ran over `window` leaves out of the records its save tells apart: each kind
// (RecordKinds.h) that no record of the list opened, in words naming the window and the kind; a
// record whose kind the window did not show; two records of one kind. `opened` holds each record of
// the list the property ran over and the kind it opened (empty where the window tells none apart).
// A window whose save tells no records apart has one record.
QStringList recordsNotKnown(const QString& window, const QList<std::pair<QString, QString>>& opened)
{
    QStringList faults;
    const RecordKinds* kinds = recordKindsOf(window);
    if (!kinds) {
        if (opened.size() > 1)
            faults << QStringLiteral(
                          "%1: the list opens it on %2 records, and the kinds its save tells apart "
                          "are not known (RecordKinds.cpp)")
                          .arg(window)
                          .arg(opened.size());
        return faults;
    }
    QMap<QString, QString> recordOf;
    for (const auto& [record, kind] : opened) {
        if (kind.isEmpty())
            faults << QStringLiteral("%1 (%2): the record opened is of no kind its save tells apart")
                          .arg(window, record);
        else if (recordOf.contains(kind))
            faults << QStringLiteral("%1: the records \"%2\" and \"%3\" are both %4: one is not needed, or "
                                     "a kind the save tells apart is not known")
                          .arg(window, recordOf.value(kind), record, kind);
        recordOf.insert(kind, record);
    }
    for (const QString& kind : kinds->kinds)
        if (!recordOf.contains(kind))
            faults << QStringLiteral("%1: no record of the list is %2, which its save treats apart")
                          .arg(window, kind);
    return faults;
}

// ---- the rights the windows prove ----------------------------------------------------------------------

// The clerk's writes of the current row, on the server: what the program wrote through his
// connection since `from`.
QList<WriteWatcher::RightUse> writtenSince(qsizetype from)
{
    return programWrites(cnVEK().name()).mid(from);
}

// The record a window shows, as a clerk finds it again: the reference searched for and the person
// chosen, where the window has them.
struct Found
{
    QString reference;
    QString person;
};

Found foundIn(QWidget* w)
{
    Found f;
    if (auto* ref = w->findChild<QLineEdit*>(QStringLiteral("txtRefNo")))
        f.reference = ref->text().trimmed();
    if (auto* person = w->findChild<QComboBox*>(QStringLiteral("cmbCntrctId")))
        f.person = person->currentText();
    return f;
}

} // namespace

class TestEveryControlSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init();

    // The windows in three parts of about the same cost, which run side by side.
    void everyControlOfAnApplicantsFileChangedAloneIsSaved_data() { addWindows(Part::ApplicantsFile); }
    void everyControlOfAnApplicantsFileChangedAloneIsSaved() { changeEveryControlOfTheWindow(); }
    void everyControlOfTheOtherFilesChangedAloneIsSaved_data() { addWindows(Part::OtherFiles); }
    void everyControlOfTheOtherFilesChangedAloneIsSaved() { changeEveryControlOfTheWindow(); }
    void everyControlOfTheOtherWindowsChangedAloneIsSaved_data() { addWindows(Part::OtherWindows); }
    void everyControlOfTheOtherWindowsChangedAloneIsSaved() { changeEveryControlOfTheWindow(); }

private:
    enum class Part
    {
        ApplicantsFile, // the applicant details, the costliest window
        OtherFiles,     // the registered contractor's file and the temporary registration
        OtherWindows,
    };
    static void addWindows(Part part);
    void changeEveryControlOfTheWindow();
    // The window opened again on the record found, as a clerk finds it.
    std::unique_ptr<QWidget> openAgain(const WindowThatSaves& row, const Found& found);
    // Runs the property over one record of a window; each fault goes into `faults`, and the kind of
    // the record opened (RecordKinds.h) into `kind`.
    void changeEveryControl(const WindowThatSaves& row, QStringList* faults, QString* kind);
    void addAndRemoveRows(const WindowThatSaves& row, const Found& found, std::unique_ptr<QWidget>& w,
                          const QList<RowGrid>& grids, Boxes& boxes, QStringList* faults);
    void signInAsAClerk(bool fresh);

    std::optional<Engine> m_office; // the engine whose office the rows share
    // On PostgreSQL: the clerk the program signs in as, and a connection as the user who made the
    // database for the suite's own statements.
    std::optional<ServerUser> m_clerk;
    std::unique_ptr<Connection> m_owner;
    bool m_usersSetUp = false;
};

void TestEveryControlSaves::init()
{
    // A part's rows share the office of an engine: its own office (and its own clerk) when it runs
    // after another part's rows on another engine.
    const bool fresh = m_office != currentEngine();
    if (fresh && m_clerk) {
        runTestStatementsOn(nullptr);
        m_owner.reset();
        m_clerk.reset();
        Connection::clearSessionLogin();
    }
    // The users set up for another part's office are the server's, not a database's: dropped with it
    // before this part's office sets them up again.
    if (fresh && currentEngine() == Engine::PostgreSQL && m_usersSetUp) {
        dropServerRoles();
        m_usersSetUp = false;
    }
    // The office's categories allow a number of classes, as the window asks of every category it
    // saves.
    useSharedGeneratedOffice(m_office, [] {
        addPersonsHistory();
        sql(QStringLiteral("UPDATE regContrCat SET nMaxClasses = 7 WHERE nMaxClasses IS NULL"));
        // A second currency of the home country and a second region of the foreign one: the
        // requirements' currency and a foreign head office's region have another value to take.
        sql(QStringLiteral(
            "INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('USD', 1)"));
        sql(QStringLiteral(
            "INSERT INTO Region (Region_Name, Country_Code) SELECT 'Second Region', "
            "Country_Code FROM Region WHERE Region_Code = (SELECT MAX(Region_Code) FROM Region)"));
        // A second item of the office facilities and of the safety gear: a row of each is added beside
        // the one a firm declares.
        sql(QStringLiteral(
                "INSERT INTO regCritGrpDtl (cpLocCode, nfkCritGrpId, vCritDetlDesc) VALUES (?, 39, "
                "'Store'), (?, 37, 'Safety Boots')"),
            {kGeneratedOffice, kGeneratedOffice});
        // The firms' files as the applicant window asks of every row it saves: the total of the shares
        // their holders hold (500 each, half), a qualification and a nationality of every
        // shareholder, a registration number of every piece of plant.
        sql(QStringLiteral(
            "UPDATE regfUDtls SET nTotShare = 1000 WHERE nTotShare IS NULL OR nTotShare < 1000"));
        sql(QStringLiteral("UPDATE regTFURegShareholders SET nfkQualifId = (SELECT MIN(npProf_Qualify_Code) "
                           "FROM regProfessional_Qualif) WHERE nfkQualifId IS NULL"));
        sql(QStringLiteral("UPDATE regTFURegShareholders SET nfkCountryId = 1 WHERE nfkCountryId IS NULL"));
        sql(QStringLiteral(
            "UPDATE regFUEquip SET vEqpRegNo = 'T ' || CAST(npSNo AS VARCHAR(10)) WHERE vEqpRegNo IS NULL"));
        // Another office's applications beside the clerk's: a save of his that reached their rows
        // is refused by the server's rules of location.
        addSecondOffice(QStringLiteral("BR2"));
    });
    if (currentEngine() == Engine::PostgreSQL && m_office == currentEngine())
        signInAsAClerk(fresh);
}

// On PostgreSQL the program signs in as a clerk of the office: a login role with the registration
// right alone, at the office's location, as the program signs a user in. The server holds each
// write to the users' rights. The suite's own set-up and checks run as the user who made the
// database.
void TestEveryControlSaves::signInAsAClerk(bool fresh)
{
    if (fresh) {
        runTestStatementsOn(nullptr);
        m_owner.reset();
        Connection::clearSessionLogin();
        m_clerk = setUpServerUsers().clerk;
        m_usersSetUp = true;
        m_owner = extraConnection(QStringLiteral("controls_owner"));
        sql(QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) SELECT ?, 'Head office' WHERE NOT "
                           "EXISTS (SELECT 1 FROM acLocations WHERE cpLocCode = ?)"),
            {kGeneratedOffice, kGeneratedOffice}, m_owner.get());
        sql(QStringLiteral("UPDATE security_users SET cpLocCode = ? WHERE lower(name) = ?"),
            {kGeneratedOffice, roles::roleName(m_clerk->id)}, m_owner.get());
        Connection::setSessionLogin(roles::roleName(m_clerk->id), m_clerk->password);
        VEKDatEnv::instance().setDataSource(userlessDataSource());
    }
    runTestStatementsOn(m_owner.get());
    signIn(kGeneratedOffice, m_clerk->id);
}

// The windows of a part, each once (its records are one row). The windows of the codes and types
// other windows offer come last: what their rows change (a class made inactive, a qualification
// renamed) changes what the other windows' openers find.
void TestEveryControlSaves::addWindows(Part part)
{
    QTest::addColumn<QString>("window");
    const auto partOf = [](const QString& window) {
        if (window == QLatin1String("frmFstRegUpgrdApplicantDetails"))
            return Part::ApplicantsFile;
        if (window == QLatin1String("frmRegContDet") || window == QLatin1String("frmTempRegApplicantDetails"))
            return Part::OtherFiles;
        return Part::OtherWindows;
    };
    QStringList windows, codes;
    for (const WindowThatSaves& w : windowsThatSave()) {
        QStringList& into = w.record == QLatin1String("the code rows") ||
                                    w.window == QLatin1String("frmContractorType") ||
                                    w.window == QLatin1String("frmCriteriaMaster")
                                ? codes
                                : windows;
        if (w.notEdited.isEmpty() && partOf(w.window) == part && !windows.contains(w.window) &&
            !codes.contains(w.window))
            into << w.window;
    }
    for (const QString& w : windows + codes)
        QTest::newRow(qPrintable(w)) << w;
}

// Over every stored record of the window that the list opens: every control and grid cell the
// clerk can change, changed alone and saved; every row a grid adds, added and saved, then removed
// and saved; then the record opened again. On the server, every right the list proves by this
// window's changes is used by what they wrote.
void TestEveryControlSaves::changeEveryControlOfTheWindow()
{
    QFETCH(QString, window);
    const qsizetype written = programWrites(cnVEK().name()).size();
    QStringList faults;
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<QString, QString>> opened; // each record and the kind it opened
    for (const WindowThatSaves& row : windowsThatSave())
        if (row.window == window && row.notEdited.isEmpty()) {
            QString kind;
            changeEveryControl(row, &faults, &kind);
            opened.append({row.record, kind});
        }
    faults << recordsNotKnown(window, opened);
    qInfo("%s: %lld ms", qPrintable(window), clock.elapsed());
    if (m_clerk && currentEngine() == Engine::PostgreSQL) {
        const QList<WriteWatcher::RightUse> writes = writtenSince(written);
        for (const QString& r : writesNotAllowed(roles::Grantee::Users, writes, schemaTables()))
            faults << QStringLiteral("%1 wrote as a clerk what the users' rights do not allow: %2")
                          .arg(window, r);
        for (const QString& r : rightsUnused(roles::Grantee::Users, roles::proof::controls(window), writes))
            faults << QStringLiteral(
                          "%1: a right the list proves by its changes, which none of them used: %2")
                          .arg(window, r);
    }
    for (const QString& f : std::as_const(faults))
        qWarning().noquote() << f;
    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1 faults, first: %2").arg(faults.size()).arg(faults.value(0))));
}

std::unique_ptr<QWidget> TestEveryControlSaves::openAgain(const WindowThatSaves& row, const Found& found)
{
    // A window found by a reference is opened on it again, the reference typed: its opener would
    // choose the record by a state that the window's saves change (its status). The movements are the
    // sender's: their opener signs him in.
    if (!found.reference.isEmpty() && !found.person.isEmpty())
        return std::unique_ptr<QWidget>(personsBiodata(row.window, found.reference, found.person).release());
    if (!found.reference.isEmpty() && row.window != QLatin1String("frmFileMovementReg")) {
        std::unique_ptr<QWidget> w = openRegistered<QWidget>(row.window);
        auto* ref = w ? w->findChild<QLineEdit*>(QStringLiteral("txtRefNo")) : nullptr;
        if (!ref)
            return nullptr;
        // Edit searches for the reference typed.
        ref->setText(found.reference);
        return w;
    }
    return row.open([](QAbstractButton*) { return true; });
}

void TestEveryControlSaves::changeEveryControl(const WindowThatSaves& row, QStringList* faults, QString* kind)
{
    const QString record = row.window + QStringLiteral(" (") + row.record + u')';
    Boxes boxes;
    Dialogs dialogs;
    std::unique_ptr<QWidget> w = row.open(clickSave);
    if (!w) {
        *faults << record + QStringLiteral(": the window did not open on the record; it said: ") +
                       boxes.textsSince(0).join(u'|');
        return;
    }
    // A save may give the record another reference (a rename): the window shows the one it bound.
    Found found = foundIn(w.get());
    const auto follow = [&] {
        if (const Found now = foundIn(w.get()); !now.reference.isEmpty())
            found = now;
    };
    w->show();
    if (!beginEdit(w.get())) {
        *faults << record + QStringLiteral(": Edit did not open the record; it said: ") +
                       boxes.textsSince(0).join(u'|');
        return;
    }
    // The record Edit opened, which a window found by its reference binds only now.
    if (const RecordKinds* kinds = recordKindsOf(row.window))
        *kind = kinds->kindShown(w.get());
    // The places are found in a window of their own: entering a grid's cells changes some.
    QStringList unknown;
    QList<Place> places = placesOf(w.get(), &unknown);
    for (const QString& u : std::as_const(unknown))
        *faults << QStringLiteral("%1: %2 can be changed, and the property cannot change it").arg(record, u);
    const QList<RowGrid> grids = rowGridsOf(w.get());
    const auto reopen = [&] {
        w = openAgain(row, found);
        if (w)
            w->show();
        else
            *faults << record + QStringLiteral(": the window did not open on the record again");
        return w != nullptr;
    };
    // The record the clerk changes, and every row around it, as others saved it last: the window
    // that opened it first is closed, and what the opener stored through it is theirs too.
    stampRowsAsSavedElsewhere();
    if (!reopen())
        return;

    QSet<QString> listed;
    for (const Unchanged& u : unchangedControls())
        if (row.window == QLatin1String(u.window))
            listed.insert(QString::fromLatin1(u.control).toLower());
    QSet<QString> seen;
    int changed = 0;
    bool addedAndRemoved = false;
    // The switches come after the rows: a row added to a part the switch turned off is not written.
    const auto isSwitch = [](const Place& p) {
        return p.kind == Place::Kind::Check || p.kind == Place::Kind::Radio;
    };
    for (const bool switches : {false, true})
        for (Place& p : places) {
            if (isSwitch(p) != switches)
                continue;
            if (switches && !addedAndRemoved) {
                addedAndRemoved = true;
                addAndRemoveRows(row, found, w, grids, boxes, faults);
                if (!w)
                    return;
            }
            seen.insert(p.key().toLower());
            if (listed.contains(p.key().toLower()))
                continue;
            const Rule* rule = ruleOf(row.window, p.key());
            if (!beginEdit(w.get())) {
                *faults << QStringLiteral(
                               "%1: Edit did not open the record again before %2 was changed; it said: %3")
                               .arg(record, p.name(), boxes.textsSince(0).join(u'|'));
                return;
            }
            const qsizetype asked = boxes.count();
            const std::optional<QString> before = shown(w.get(), p);
            QString why;
            const std::optional<QString> typed = change(w.get(), p, valueFor(w.get(), row.window, p), &why);
            qCDebug(controlsTrace) << record << p.name() << "changed to"
                                   << typed.value_or(QStringLiteral("nothing")) << why
                                   << "; said:" << boxes.textsSince(asked);
            if (typed && rule && *rule->with)
                for (Place& q : places)
                    if (q.key().compare(QLatin1String(rule->with), Qt::CaseInsensitive) == 0) {
                        const std::optional<QString> with =
                            change(w.get(), q, valueFor(w.get(), row.window, q), &why);
                        qCDebug(controlsTrace) << record << q.name() << "changed with it to"
                                               << with.value_or(QStringLiteral("nothing")) << why;
                        if (!with)
                            why = q.name() + QStringLiteral(", changed with it: ") + why;
                    }
            if (!typed || !why.isEmpty()) {
                *faults << QStringLiteral(
                               "%1: %2 cannot be changed (%3); list it with its reason, or give it a "
                               "value; it said: %4")
                               .arg(record, p.name(), why, boxes.textsSince(asked).join(u'|'));
                if (!reopen())
                    return;
                continue;
            }
            settle();
            const QStringList onChange = boxes.refusalsSince(asked);
            const qsizetype saving = boxes.count();
            const bool clicked = onChange.isEmpty() && clickSaveOf(w.get());
            const QStringList refused = boxes.refusalsSince(saving);
            const std::optional<QString> after = shown(w.get(), p);
            qCDebug(controlsTrace) << record << p.name() << (clicked ? "saved" : "not saved") << "; shows"
                                   << after.value_or(QStringLiteral("nothing"))
                                   << "; said:" << boxes.textsSince(saving);
            QString fault;
            if (!onChange.isEmpty())
                fault = QStringLiteral("changing it said: ") + onChange.join(u'|');
            else if (p.kind != Place::Kind::FlexCell && before && sameValue(*before, *typed))
                fault = QStringLiteral("it held that value already");
            else if (!clicked)
                fault = QStringLiteral("Save was not enabled once it was changed");
            else if (!refused.isEmpty())
                fault = QStringLiteral("Save said: ") + refused.join(u'|');
            else if (!after || !sameValue(*typed, *after))
                fault = QStringLiteral("it showed \"%1\" after Save")
                            .arg(after.value_or(QStringLiteral("nothing")));
            if (!fault.isEmpty()) {
                *faults << QStringLiteral("%1: %2 changed alone to \"%3\": %4")
                               .arg(record, p.name(), *typed, fault);
                if (!reopen())
                    return;
                continue;
            }
            follow();
            ++changed;
        }
    for (const QString& l : std::as_const(listed))
        if (!seen.contains(l))
            *faults << QStringLiteral("%1: %2 is listed as not changed, and the clerk cannot change it")
                           .arg(record, l);
    if (!addedAndRemoved)
        addAndRemoveRows(row, found, w, grids, boxes, faults);
    if (!w)
        return;

    // The record read back in a fresh window shows what the window showed.
    beginEdit(w.get());
    QStringList before;
    for (const Place& p : std::as_const(places))
        before << shown(w.get(), p).value_or(QStringLiteral("nothing"));
    // A grid's rows compare in any order: the server returns a changed row in another place.
    const auto rowsOf = [](QAbstractItemView* v) {
        QStringList rows = rowsShown(v);
        rows.sort();
        return rows.join(u'\n');
    };
    QStringList rowsBefore;
    for (const RowGrid& g : grids) {
        auto* v = w->findChild<QAbstractItemView*>(g.grid);
        rowsBefore << (v ? rowsOf(v) : QString());
    }
    w.reset();
    std::unique_ptr<QWidget> again = openAgain(row, found);
    if (!again) {
        *faults << record + QStringLiteral(": the window did not open on the record to read it back");
        return;
    }
    again->show();
    beginEdit(again.get());
    for (int i = 0; i < places.size(); ++i) {
        if (std::any_of(notReadBack().cbegin(), notReadBack().cend(), [&](const Unchanged& n) {
                return row.window == QLatin1String(n.window) &&
                       places.at(i).key().compare(QLatin1String(n.control), Qt::CaseInsensitive) == 0;
            }))
            continue;
        const QString now = shown(again.get(), places.at(i)).value_or(QStringLiteral("nothing"));
        if (!sameValue(now, before.at(i)))
            *faults << QStringLiteral("%1: read back, %2 shows \"%3\"; the window showed \"%4\"")
                           .arg(record, places.at(i).name(), now, before.at(i));
    }
    for (int i = 0; i < grids.size(); ++i)
        if (auto* v = again->findChild<QAbstractItemView*>(grids.at(i).grid);
            v && rowsOf(v) != rowsBefore.value(i))
            *faults << QStringLiteral("%1: read back, %2 shows the rows\n%3\nthe window showed\n%4")
                           .arg(record, grids.at(i).grid, rowsOf(v), rowsBefore.value(i));
    QStringList names, rowGrids;
    for (const Place& p : std::as_const(places))
        names << p.key();
    for (const RowGrid& g : grids)
        rowGrids << g.grid;
    qInfo("%s: %d of %lld places changed alone and saved: %s; rows added and removed: %s", qPrintable(record),
          changed, places.size(), qPrintable(names.join(u' ')), qPrintable(rowGrids.join(u' ')));
}

// Over each grid whose rows the clerk adds and removes: a row added (its cells filled from the first
// row's, each another value), Save; the row removed again, Save where the window keeps the removal
// for it.
void TestEveryControlSaves::addAndRemoveRows(const WindowThatSaves& row, const Found& found,
                                             std::unique_ptr<QWidget>& w, const QList<RowGrid>& grids,
                                             Boxes& boxes, QStringList* faults)
{
    const QString record = row.window + QStringLiteral(" (") + row.record + u')';
    for (const RowGrid& rg : grids) {
        if (std::any_of(gridsWithoutRows().cbegin(), gridsWithoutRows().cend(), [&](const NoRows& n) {
                return row.window == QLatin1String(n.window) && row.record == QLatin1String(n.record) &&
                       rg.grid == QLatin1String(n.grid);
            }))
            continue;
        const QString name =
            QStringLiteral("%1: %2 (%3)")
                .arg(record, rg.grid, rg.menu ? QStringLiteral("the row menu") : formtext::kAddRow);
        if (!w)
            return;
        if (rg.menu && !beginEdit(w.get())) {
            *faults << name + QStringLiteral(": Edit did not open the record");
            return;
        }
        auto* view = w->findChild<QAbstractItemView*>(rg.grid);
        if (!view) {
            *faults << name + QStringLiteral(": the grid is gone");
            return;
        }
        const QStringList rowsBefore = rowsShown(view);
        const qsizetype asked = boxes.count();
        bool opened = false;
        if (rg.menu) {
            opened = pickFromRowMenu(view, rowsBefore.isEmpty() ? -1 : 0, kAddItems);
        } else if (QAbstractButton* add = button(w.get(), "cmdNew"); add && add->isEnabled()) {
            add->click();
            settle();
            opened = true;
        }
        // The new row's cells, each filled with another value than the first row's.
        QList<Place> cells;
        if (auto* g = qobject_cast<FlexGrid*>(view)) {
            for (int c = g->fixedCols(); c < g->cols(); ++c)
                if (g->colWidth(c) != 0)
                    cells.append({Place::Kind::FlexCell, rg.grid, g->rows() - 1, c, {}, flexCaption(g, c)});
        } else if (auto* d = qobject_cast<DataGrid*>(view); d && d->gridModel()) {
            GridModel* m = d->gridModel();
            auto* detail = qobject_cast<EditableDetailGrid*>(m);
            const int last = m->rowCount() - 1;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString field = m->fieldOfColumn(c);
                const bool pick = detail && detail->buttonKind(c) != EditableDetailGrid::ButtonKind::None;
                if (d->isColumnHidden(c) || m->isColumnHidden(c) ||
                    !(pick ? !m->isCellLocked(last, field) : m->isCellEditable(last, field)))
                    continue;
                cells.append({pick ? Place::Kind::GridButton : Place::Kind::GridCell, rg.grid, last, c, field,
                              m->headerData(c, Qt::Horizontal).toString().simplified()});
            }
        }
        QStringList unfilled;
        for (Place& cell : cells) {
            Place first = cell;
            first.row = qobject_cast<FlexGrid*>(view) ? qobject_cast<FlexGrid*>(view)->fixedRows() : 0;
            const QString template_ =
                first.row < cell.row ? shown(w.get(), first).value_or(QString()) : QString();
            // What the cell is given: the rule's value, else another than the first row's (a pick
            // list's first row); a cell with no first row to follow takes the first that it takes of
            // a value of its kind, a flag, a number and a letter.
            const Rule* rule = ruleOf(row.window, cell.key());
            QStringList candidates;
            if (rule && *rule->added)
                candidates << QString::fromLatin1(rule->added);
            else if (cell.kind == Place::Kind::GridButton)
                candidates << QString();
            else if (!template_.trimmed().isEmpty())
                candidates << anotherText(template_, Takes::Unknown);
            else
                candidates << QString() << QStringLiteral("Y") << QStringLiteral("1") << QStringLiteral("A");
            QString why;
            bool filled = false;
            if (cell.kind == Place::Kind::GridButton) {
                // Another row of the list than the first row's (any, where it offers no other), or the
                // day before the first row's date.
                auto* g = qobject_cast<DetailGridView*>(view);
                for (const QString& avoid : {template_, QString()}) {
                    why.clear();
                    g->setCurrentIndex(g->model()->index(cell.row, cell.column));
                    Dialogs dialogs;
                    answerPicker(dialogs, avoid, candidates.value(0), &why);
                    filled = g->pressCurrentButton() && why.isEmpty();
                    if (filled || !candidates.value(0).isEmpty())
                        break;
                }
                if (!filled)
                    unfilled << cell.name() + QStringLiteral(" (") + why + u')';
                continue;
            }
            for (const QString& given : std::as_const(candidates)) {
                why.clear();
                if (cell.kind == Place::Kind::FlexCell) {
                    // The new row's cell, as the clerk enters it.
                    auto* g = qobject_cast<FlexGrid*>(view);
                    enterCell(g, cell.row, cell.column);
                    QWidget* editor = editorOver(w.get(), g);
                    filled = !editor || setEditor(editor, template_, given, Takes::Unknown, &why).has_value();
                } else {
                    filled = change(w.get(), cell, given, &why).has_value();
                }
                qCDebug(controlsTrace) << name << cell.name() << "given" << given << filled << why
                                       << shown(w.get(), cell).value_or(QStringLiteral("nothing"));
                if (filled)
                    break;
            }
            if (!filled)
                unfilled << cell.name() + QStringLiteral(" (") + why + u')';
        }
        // What the filling said of a value a cell refused before it took another is no refusal of
        // the row.
        const qsizetype saving = boxes.count();
        WriteWatcher adding(cnVEK());
        adding.begin(row.window, name);
        const bool saved = opened && clickSaveOf(w.get());
        adding.end();
        const bool stored = std::any_of(adding.written().cbegin(), adding.written().cend(),
                                        [](const WriteWatcher::Written& x) { return !x.added.isEmpty(); });
        const QStringList refused = boxes.refusalsSince(saving);
        const bool shows = refused.isEmpty() && dataRows(view) == rowsBefore.size() + 1;
        if (!saved || !shows || !stored) {
            *faults << QStringLiteral("%1: a row added%2 was not saved: %3; it said: %4")
                           .arg(name,
                                unfilled.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (") + unfilled.join(QStringLiteral(", ")) + u')',
                                !opened  ? QStringLiteral("no row was added")
                                : !saved ? QStringLiteral("Save was not enabled")
                                : !shows ? QStringLiteral("%1 rows after, %2 before")
                                               .arg(dataRows(view))
                                               .arg(rowsBefore.size())
                                         : QStringLiteral("the Save stored no row"),
                                boxes.textsSince(asked).join(u'|'));
            w = openAgain(row, found);
            if (w)
                w->show();
            continue;
        }
        // The row added, removed again.
        const QStringList withRow = rowsShown(view);
        int added = -1;
        for (int r = 0; r < withRow.size() && added < 0; ++r)
            if (!rowsBefore.contains(withRow.at(r)))
                added = r;
        const qsizetype removing = boxes.count();
        WriteWatcher deleting(cnVEK());
        deleting.begin(row.window, name);
        bool removed = false;
        if (rg.menu) {
            removed = beginEdit(w.get()) && pickFromRowMenu(view, added, kDeleteItems);
        } else if (auto* d = qobject_cast<DataGrid*>(view); d && added >= 0) {
            d->setCurrentIndex(d->model()->index(added, 0));
            if (QAbstractButton* del = button(w.get(), "cmdDelete"); del && del->isEnabled()) {
                del->click();
                settle();
                removed = true;
            }
        }
        if (removed && button(w.get(), "cmdSave") && button(w.get(), "cmdSave")->isEnabled())
            clickSaveOf(w.get());
        deleting.end();
        const bool deleted = std::any_of(deleting.written().cbegin(), deleting.written().cend(),
                                         [](const WriteWatcher::Written& x) { return !x.deleted.isEmpty(); });
        const bool gone = boxes.refusalsSince(removing).isEmpty() && rowsShown(view) == rowsBefore;
        if (!removed || !gone || !deleted)
            *faults << QStringLiteral("%1: the row added was not removed: %2; it said: %3")
                           .arg(name,
                                !removed ? QStringLiteral("no Delete was offered for it")
                                : !gone
                                    ? QStringLiteral("the grid shows\n%1").arg(rowsShown(view).join(u'\n'))
                                    : QStringLiteral("no stored row was deleted"),
                                boxes.textsSince(removing).join(u'|'));
    }
}

VEK_TEST_MAIN(TestEveryControlSaves)
#include "tst_everycontrolsaves.moc"
