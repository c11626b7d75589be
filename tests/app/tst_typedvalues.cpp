// What a clerk types into every date and number of every window, on an office filled by vekgen:
// each date box and date cell holds exactly the date typed, however the typing began, or refuses
// it in words and keeps its date; each number box and number cell takes "," only as a thousands
// separator, and refuses a decimal comma in words, keeping its value.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "tests/biodata/BiodataDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/ChecklistEntryWindow.h"
#include "platform/db/NumberText.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "shell/CellEditing.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <optional>

namespace vek::test::typed {

// The date every box and cell holds before the typing: its day and month cannot change places.
const QDate kHeld(2026, 12, 14);
// The text every number box shows before the typing.
const QString kNumberBefore = QStringLiteral("100");

// Brings the typing into the box as `way` names it: "ctrl+a" selects all, "home" puts the cursor
// before the first section, "day", "month" or "year" selects that section by a double-click on it.
// False when the box shows no such section.
bool startTyping(QDateEdit* box, const QString& way)
{
    if (way == QLatin1String("ctrl+a")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        return true;
    }
    if (way == QLatin1String("home")) {
        QTest::keyClick(box, Qt::Key_Home);
        return true;
    }
    return doubleClickDateSection(box, way == QLatin1String("day")     ? u'd'
                                       : way == QLatin1String("month") ? u'M'
                                                                       : u'y');
}

// A date control of a window: a box, or a grid's date cell with the editor laid over it.
struct DatePlace
{
    QString where;
    QDateEdit* box = nullptr;
    FlexGrid* grid = nullptr;
    int row = -1;
    int col = -1;
    std::function<bool()> open; // brings the typing place up, holding kHeld
    QDate value() const { return grid ? CellDate(grid, row, col) : dateBoxValue(box); }
};

// The date cell of the first item of the checklist a window loads for `ref` (searched first when
// `search`), answered "submitted": the editor over it holds kHeld.
std::function<bool()> openChecklistDate(ChecklistEntryWindow* w, const QString& ref, bool search,
                                        DatePlace* place)
{
    return [w, ref, search, place] {
        if (!w->cmdSave->isEnabled()) {
            w->txtRefNo->setText(ref);
            if (search)
                w->cmdSearch->click();
            w->cmdEdit->click();
        }
        FlexGrid* g = w->msfGrid;
        int row = 1;
        while (row < g->rows() && !w->answers()->isItemRow(row))
            ++row;
        if (!w->cmdSave->isEnabled() || row >= g->rows())
            return false;
        if (g->textMatrix(row, ChecklistAnswerGrid::kSubmitted).trimmed() != QLatin1String("Y"))
            clickCell(g, row, ChecklistAnswerGrid::kSubmitted);
        SetCellDate(g, row, ChecklistAnswerGrid::kDate, kHeld);
        clickCell(g, row, ChecklistAnswerGrid::kDate);
        place->grid = g;
        place->row = row;
        place->col = ChecklistAnswerGrid::kDate;
        return place->box->isVisible() && place->box->date() == kHeld;
    };
}

// The windows whose grids have date cells, and how a clerk opens one on the generated office.
using CellOpener = std::function<std::function<bool()>(QWidget* window, DatePlace* place)>;
const QHash<QString, CellOpener>& dateCellWindows()
{
    static const QHash<QString, CellOpener> windows = {
        {QStringLiteral("frmchecklistentry"),
         [](QWidget* w, DatePlace* p) {
             return openChecklistDate(qobject_cast<ChecklistEntryWindow*>(w), applicationAt(11), false, p);
         }},
        {QStringLiteral("frmchecklistafterinsp"),
         [](QWidget* w, DatePlace* p) {
             return openChecklistDate(qobject_cast<ChecklistEntryWindow*>(w), applicationAt(20), true, p);
         }},
    };
    return windows;
}

// The first currency of a window that asks for one before New.
void chooseCurrency(QWidget* w)
{
    if (auto* currency = w->findChild<QComboBox*>(QStringLiteral("dcbCurrency"));
        currency && currency->currentIndex() < 0)
        currency->setCurrentIndex(0);
}

// The windows whose grids have number cells typed through a hidden editor, and how a clerk starts
// editing them on the generated office (a type and class chosen first where the window asks).
const QHash<QString, std::function<void(QWidget*)>>& numberCellWindows()
{
    static const QHash<QString, std::function<void(QWidget*)>> windows = {
        {QStringLiteral("frmfinreq"), chooseCurrency},
        {QStringLiteral("frmexpreq"), chooseCurrency},
        {QStringLiteral("frmtypeclassamountlimitpercontract"), chooseCurrency},
        {QStringLiteral("frmregcriteriaweights"),
         [](QWidget* w) {
             for (const auto& [name, id] : {std::pair{"dcbContractorType", 1}, std::pair{"dcbContrClass", 1},
                                            std::pair{"dcbCriteriaGroup", 34}})
                 if (auto* c = w->findChild<QComboBox*>(QLatin1String(name)))
                     c->setCurrentIndex(c->findData(id));
         }},
    };
    return windows;
}

// What Save left of a number typed: the value stored before and after, the text the box or cell
// showed before the typing and shows after, and what the window said.
struct Saved
{
    QVariant before;
    QVariant stored;
    QString shownBefore;
    QString shown;
    QStringList said;
};

// Types `typed` over the text of `box` as a clerk does (the box focused, its text selected).
void typeOver(QLineEdit* box, const QString& typed)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
}

// The staff's Years of practice of the first generated person of an application with a complete
// checklist, typed and saved.
Saved staffYears(const QString& typed)
{
    const QString ref = applicationAt(15);
    const QString sno = generatedText(
        QStringLiteral("SELECT MIN(npSno) FROM regFUStaff WHERE cpLocCode = ? AND vfkRefNo = ?"),
        {kGeneratedOffice, ref});
    const auto stored = [&] {
        return sql(
            QStringLiteral("SELECT nYrsExp FROM regStaffPbDtls WHERE cpLocCode = ? AND vfkRefNo = ? AND "
                           "npSno = ?"),
            {kGeneratedOffice, ref, sno});
    };
    Saved s;
    s.before = stored();
    Messages boxes;
    biodata::BiodataDriver d(biodata::kStaff);
    d.search(ref, sno);
    d.click("cmdEdit");
    auto* box = d.control<QLineEdit>("txtYrExp");
    s.shownBefore = box->text();
    boxes.clear();
    typeOver(box, typed);
    d.click("cmdSave");
    s.stored = stored();
    s.shown = box->text();
    s.said = boxes.texts();
    return s;
}

// The Value of Contract of the first generated temporary application, typed and saved.
Saved contractValue(const QString& typed)
{
    const QString ref = generatedText(
        QStringLiteral(
            "SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 13 AND cpLocCode = ? ORDER BY "
            "npCtrId, npRegProcId LIMIT 1"),
        {kGeneratedOffice});
    const auto stored = [&] {
        return sql(
            QStringLiteral("SELECT t.nContVal FROM regTempregCtrprj t JOIN regProcessing p ON p.cpLocCode = "
                           "t.cpLocCode AND p.npCtrId = t.npCtrId WHERE p.cpLocCode = ? AND p.vCtrRefNo = ?"),
            {kGeneratedOffice, ref});
    };
    Saved s;
    s.before = stored();
    Messages boxes;
    auto w = openRegistered<frmTempRegApplicantDetails>(QStringLiteral("frmTempRegApplicantDetails"));
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    reach(w.get(), w->txtCntrctValue);
    s.shownBefore = w->txtCntrctValue->text();
    boxes.clear();
    typeOver(w->txtCntrctValue, typed);
    w->cmdSave->click();
    s.stored = stored();
    s.shown = w->txtCntrctValue->text();
    s.said = boxes.texts();
    return s;
}

// The Number Required of the Site Engineer in the weights of today's key staff of type 1, class 1,
// typed into its cell and saved.
Saved numberRequired(const QString& typed)
{
    const auto stored = [] {
        return sql(
            QStringLiteral("SELECT d.nWeight FROM regMinCritWghts h JOIN regMinCritWghtDtls d ON "
                           "d.nfkMinCrtrWtID = h.npMinCrtrWtID WHERE h.cpLocCode = ? AND h.nfkTypeId = 1 AND "
                           "h.nfkClassId = 1 AND h.nfkCritGrpId = 34 AND h.dwef_date = ? AND "
                           "d.npfkCrtrGrpDtlID = 1001"),
            {kGeneratedOffice, sqlDate(QDate::currentDate())});
    };
    Saved s;
    s.before = stored();
    Messages boxes;
    auto w = openRegistered<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
    w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(1));
    w->dcbContrClass->setCurrentIndex(w->dcbContrClass->findData(1));
    w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(34));
    const int engineer = [&] {
        for (int c = 1; c < w->msfGrid->cols(); ++c)
            if (w->msfGrid->textMatrix(0, c) == QLatin1String("Site Engineer"))
                return c;
        return -1;
    }();
    w->dtpEffDate->setDate(QDate::currentDate());
    w->cmdEdit->click();
    boxes.clear();
    s.shownBefore = w->msfGrid->textMatrix(1, engineer);
    w->msfGrid->setCurrentCell(1, engineer);
    typeOver(w->txtHidden, typed);
    w->cmdSave->click();
    s.stored = stored();
    s.shown = w->msfGrid->textMatrix(1, engineer);
    s.said = boxes.texts();
    return s;
}

// The number `field` of the first row of the grid `view` (over `table`, its rows told apart by
// `rowKey`) of the first generated upgrading with such rows, typed into its cell (as ending the
// cell's edit writes it) and saved.
Saved upgradingCell(const QString& view, const QString& field, const QString& table, const QString& rowKey,
                    const QString& typed)
{
    const QString ref = generatedText(
        QStringLiteral("SELECT f.vfkRefNo FROM %1 f JOIN regProcessing p ON p.cpLocCode = f.cpLocCode "
                       "AND p.vCtrRefNo = f.vfkRefNo WHERE p.npApplTypeId = 12 AND p.cpLocCode = ? ORDER BY "
                       "p.npCtrId, p.npRegProcId LIMIT 1")
            .arg(table),
        {kGeneratedOffice});
    auto w = openRegistered<frmFstRegUpgrdApplicantDetails>(QStringLiteral("frmFstRegUpgrdApplicantDetails"));
    Messages boxes;
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    auto* grid = w->findChild<QAbstractItemView*>(view);
    auto* model = grid ? qobject_cast<EditableDetailGrid*>(grid->model()) : nullptr;
    Saved s;
    if (!model || model->recordset()->recordCount() == 0)
        return s;
    const QVariant key = model->recordset()->valueAt(0, rowKey);
    const auto stored = [&] {
        return sql(QStringLiteral("SELECT %1 FROM %2 WHERE cpLocCode = ? AND vfkRefNo = ? AND %3 = ?")
                       .arg(field, table, rowKey),
                   {kGeneratedOffice, ref, key});
    };
    s.before = stored();
    boxes.clear();
    const QModelIndex cell = model->index(0, model->columnOfField(field));
    s.shownBefore = cell.data().toString();
    model->setData(cell, typed);
    w->cmdSave->click();
    s.stored = stored();
    s.shown = cell.data().toString();
    s.said = boxes.texts();
    return s;
}

Saved turnover(const QString& typed)
{
    return upgradingCell(QStringLiteral("dgdAnnTurnOver"), QStringLiteral("nTurnOver"),
                         QStringLiteral("regFUFinStatus"), QStringLiteral("nYearDate"), typed);
}

Saved fixedAsset(const QString& typed)
{
    return upgradingCell(QStringLiteral("dgdFixedAsset"), QStringLiteral("nAssetVal"),
                         QStringLiteral("regFUFAssets"), QStringLiteral("npSno"), typed);
}

// Clicks the first of New and Edit that the window offers; true when it then edits (Save on).
bool beginEditing(QWidget* w)
{
    for (const char* entry : {"cmdNew", "cmdEdit"}) {
        auto* button = w->findChild<QPushButton*>(QLatin1String(entry));
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            break;
        }
    }
    auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdSave"));
    return save && save->isEnabled();
}

class TestTypedValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init() { generateOffice(); }

    void everyDateBoxAndCellHoldsTheDateTypedOrRefusesIt_data();
    void everyDateBoxAndCellHoldsTheDateTypedOrRefusesIt();
    void everyNumberBoxAndCellTakesCommasOnlyBetweenThousands_data();
    void everyNumberBoxAndCellTakesCommasOnlyBetweenThousands();
    void aNumberSavedIsStoredAsTypedOrNotAtAll_data();
    void aNumberSavedIsStoredAsTypedOrNotAtAll();
};

// How the typing begins, what is typed, and the date held then: `taken` invalid for a refusal in
// words, the box keeping kHeld. A box of days, months and years ("dmy") takes the rows of its
// kind, a box of years ("y") its own.
void TestTypedValues::everyDateBoxAndCellHoldsTheDateTypedOrRefusesIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("taken");
    const QDate whole(1970, 11, 20);
    const QDate refused;
    for (const char* way : {"ctrl+a", "home", "day", "month", "year"}) {
        const QString w = QString::fromLatin1(way);
        const auto row = [&w](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(w + QStringLiteral(": ") + QLatin1String(what))) << "dmy" << w;
        };
        row("a whole date") << "20/11/1970" << whole;
        row("a whole date without slashes") << "20111970" << whole;
        row("the 31st of February") << "31/02/2026" << refused;
        row("day nought of the 13th month") << "00/13/2026" << refused;
    }
    QTest::newRow("ctrl+a: a day and a month") << "dmy"
                                               << "ctrl+a"
                                               << "20/11" << refused;
    QTest::newRow("home: a day and a month over the shown ones") << "dmy"
                                                                 << "home"
                                                                 << "20/11" << QDate(2026, 11, 20);
    QTest::newRow("day: a day and a month over the shown ones") << "dmy"
                                                                << "day"
                                                                << "20/11" << QDate(2026, 11, 20);
    QTest::newRow("month: a day where the month stands") << "dmy"
                                                         << "month"
                                                         << "20/11" << refused;
    QTest::newRow("year: a day and a month where the year stands") << "dmy"
                                                                   << "year"
                                                                   << "20/11" << refused;
    QTest::newRow("day: the day alone") << "dmy"
                                        << "day"
                                        << "20" << QDate(2026, 12, 20);
    QTest::newRow("month: the month alone") << "dmy"
                                            << "month"
                                            << "11" << QDate(2026, 11, 14);
    QTest::newRow("year: the year alone") << "dmy"
                                          << "year"
                                          << "1970" << QDate(1970, 12, 14);
    for (const char* way : {"ctrl+a", "home", "year"}) {
        const QString w = QString::fromLatin1(way);
        QTest::newRow(qPrintable(QStringLiteral("year box, ") + w + QStringLiteral(": a year")))
            << "y" << w << "1970" << QDate(1970, 12, 14);
    }
    QTest::newRow("year box, ctrl+a: two digits of a year") << "y"
                                                            << "ctrl+a"
                                                            << "19" << refused;
    QTest::newRow("year box, ctrl+a: the year nought") << "y"
                                                       << "ctrl+a"
                                                       << "0000" << refused;
}

// Every date box of every window (each on its tab page, unlocked where the window locks it until a
// record is loaded) and every date cell, opened as a clerk opens it on the generated office: the
// typing begins as the row says, and the focus then leaves. The box or cell holds the date typed
// and shows it, with no refusal; or it refuses in one message that names it, and holds and shows
// kHeld again. A window with a date cell that no opener here reaches fails. The date cells of the
// grids over the database's rows, typed as text, take the rows typed over a whole selection.
void TestTypedValues::everyDateBoxAndCellHoldsTheDateTypedOrRefusesIt()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QDate, taken);
    KeepingAnswers answers;
    Dialogs dialogs;
    QStringList failures;
    QStringList checked;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w, vek::test::kWaitMs)) {
            failures << name + QStringLiteral(": never active");
            return;
        }
        QList<DatePlace*> places;
        std::vector<std::unique_ptr<DatePlace>> owned;
        for (QDateEdit* box : w->findChildren<QDateEdit*>()) {
            auto place = std::make_unique<DatePlace>();
            place->box = box;
            place->where = QStringLiteral("%1 %2").arg(name, box->objectName());
            if (box->isHidden()) {
                // A grid's cell editor: the window's own way to a date cell lays it over one.
                const auto opener = dateCellWindows().constFind(name);
                if (opener == dateCellWindows().constEnd()) {
                    failures << place->where + QStringLiteral(": a date cell no opener here reaches");
                    continue;
                }
                place->open = (*opener)(w, place.get());
            } else {
                place->open = [w, box] {
                    reach(w, box);
                    box->setReadOnly(false);
                    // An effective date the program sets is no choice of the clerk's: the window
                    // does not act on it.
                    if (auto* effective = qobject_cast<EffDatePicker*>(box))
                        effective->setPickedDate(kHeld);
                    else
                        setDateBoxValue(box, kHeld);
                    box->setFocus();
                    return box->hasFocus() && dateBoxValue(box) == kHeld;
                };
            }
            places << place.get();
            owned.push_back(std::move(place));
        }
        for (DatePlace* p : std::as_const(places)) {
            const bool years = dateSectionOf(p->box, u'd') < 0 && dateSectionOf(p->box, u'M') < 0;
            if (years != (kind == QLatin1String("y")))
                continue;
            if (!p->open()) {
                failures << p->where + QStringLiteral(": not reached (") + answers.texts.join(u'|') + u')';
                continue;
            }
            const QString caption = captionOf(p->box);
            const qsizetype asked = answers.texts.size();
            if (!startTyping(p->box, way)) {
                failures << p->where + QStringLiteral(": no section to double-click");
                continue;
            }
            // An effective date the clerk chooses is handed to the window, which may then show
            // another (the first set's, before it): the date handed over first is the one the box
            // took.
            auto* effective = qobject_cast<EffDatePicker*>(p->box);
            std::optional<QSignalSpy> chosen;
            if (effective)
                chosen.emplace(effective, &EffDatePicker::userChanged);
            QTest::keyClicks(p->box, typed);
            p->box->clearFocus();
            checked << p->where;
            const QDate expected = taken.isValid() ? taken : kHeld;
            const QStringList refusals = answers.since(asked, caption);
            const bool handedOver = chosen && !chosen->isEmpty();
            const QDate held = handedOver ? chosen->constFirst().at(0).toDate() : p->value();
            if (held != expected)
                failures << QStringLiteral("%1: holds %2, not %3")
                                .arg(p->where, held.toString(Qt::ISODate), expected.toString(Qt::ISODate));
            if (!p->grid && !handedOver && p->box->text() != expected.toString(p->box->displayFormat()))
                failures << QStringLiteral("%1: shows \"%2\"").arg(p->where, p->box->text());
            if (taken.isValid() && !refusals.isEmpty())
                failures
                    << QStringLiteral("%1: refused a date it took (%2)").arg(p->where, refusals.join(u'|'));
            if (!taken.isValid() &&
                (refusals.size() != 1 ||
                 !refusals.constFirst().endsWith(kHeld.toString(p->box->displayFormat()) + u'.')))
                failures << QStringLiteral("%1: refusals (%2)").arg(p->where, refusals.join(u'|'));
        }
        // The date cells typed as text in the grids over the database's rows, each grid once: a
        // cell takes the whole text typed over it, as a box does over a whole selection, so the
        // rows typed after Ctrl+A are theirs. A date cell is a cell that reads kHeld typed as text
        // as its date; the new-row line is typed into as ending the cell's edit writes it.
        if (kind != QLatin1String("dmy") || way != QLatin1String("ctrl+a"))
            return;
        QSet<EditableDetailGrid*> grids;
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            auto* model = qobject_cast<EditableDetailGrid*>(view->model());
            if (!model || view->objectName().isEmpty() || grids.contains(model) || !model->recordset() ||
                !model->recordset()->isOpen())
                continue;
            grids.insert(model);
            Recordset* rs = model->recordset();
            for (const EditableDetailGrid::Column& c : model->detailColumns()) {
                const int column = model->columnOfField(c.field);
                if (c.hidden || c.readOnly || !c.idField.isEmpty() || column < 0 ||
                    (c.button != EditableDetailGrid::ButtonKind::None &&
                     c.button != EditableDetailGrid::ButtonKind::Calendar) ||
                    rs->isNumberField(rs->fieldIndex(c.field)))
                    continue;
                model->setModeSource([] { return EditMode::Editing; });
                model->openNewRow(c.field);
                const int row = rs->recordCount();
                if (!model->isCellEditable(row, c.field) ||
                    !model->setData(model->index(row, column), kHeld.toString(kCellDateFormat)) ||
                    rs->valueAt(row, c.field).typeId() != QMetaType::QDate)
                    continue;
                const QString where = QStringLiteral("%1 %2 %3").arg(name, view->objectName(), c.field);
                reach(w, view);
                const qsizetype asked = answers.texts.size();
                const bool written = model->setData(model->index(row, column), typed);
                checked << where;
                const QStringList said = answers.texts.mid(asked);
                const QDate held = rs->valueAt(row, c.field).toDate();
                const QDate expected = taken.isValid() ? taken : kHeld;
                if (held != expected)
                    failures << QStringLiteral("%1: holds %2, not %3")
                                    .arg(where, held.toString(Qt::ISODate), expected.toString(Qt::ISODate));
                if (taken.isValid() && (!written || !said.isEmpty()))
                    failures << QStringLiteral("%1: refused a date it took (%2)").arg(where, said.join(u'|'));
                if (!taken.isValid() && (written || said.size() != 1))
                    failures << QStringLiteral("%1: refusals (%2)").arg(where, said.join(u'|'));
            }
        }
    });
    qInfo().noquote() << checked.size() << "checked:" << checked.join(QStringLiteral(", "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The boxes of the issue and the checklist's date cells were among those checked.
    QStringList expectedPlaces = kind == QLatin1String("y")
                                     ? QStringList{QStringLiteral("frmfstregupgrdapplicantdetails DTPRegYr"),
                                                   QStringLiteral("frmdeletionprocess DTPicker1")}
                                     : QStringList{QStringLiteral("frmpersonalbiodata dtpDOB"),
                                                   QStringLiteral("frmfstregupgrdapplicantdetails DTPIssDt"),
                                                   QStringLiteral("frmchecklistentry dtpHidden"),
                                                   QStringLiteral("frmchecklistafterinsp dtpHidden")};
    if (way == QLatin1String("ctrl+a") && kind == QLatin1String("dmy"))
        expectedPlaces << QStringLiteral("frmperbiodatastaff dgdWorkExp dFromDate")
                       << QStringLiteral("frmregcontdet dgdFirmExp dProjStdate")
                       << QStringLiteral("frmfstregupgrdapplicantdetails dgdPlant dEqpm_date");
    for (const QString& place : expectedPlaces)
        QVERIFY2(checked.contains(place),
                 qPrintable(place + QStringLiteral(" unchecked: ") + checked.join(u' ')));
}

// What is typed into a number, key by key or pasted whole, and the number it is; NaN where the
// text is no number by the rule, or a number that would be stored as another (an exponent, a
// negative number, more decimals or digits than any column holds: none takes more than 4 decimals
// or 15 digits), refused in words with the box or cell keeping what it held.
void TestTypedValues::everyNumberBoxAndCellTakesCommasOnlyBetweenThousands_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<double>("taken");
    const double refused = qQNaN();
    QTest::newRow("a number") << "15" << false << 15.0;
    QTest::newRow("a thousand with its separator") << "1,500" << false << 1500.0;
    QTest::newRow("a decimal comma") << "12,5" << false << refused;
    QTest::newRow("a comma after four digits") << "5000,5" << false << refused;
    QTest::newRow("a group of two after the comma") << "1,50" << false << refused;
    QTest::newRow("a comma at the end") << "12," << false << refused;
    QTest::newRow("pasted: a thousand with its separator") << "1,500" << true << 1500.0;
    QTest::newRow("pasted: an exponent") << "1e3" << true << refused;
    QTest::newRow("pasted: a negative number") << "-3" << true << refused;
    QTest::newRow("pasted: five decimals") << "1.12345" << true << refused;
    QTest::newRow("pasted: twenty-one digits") << "123456789012345678901" << true << refused;
}

// Every number box of every window (on its tab page, unlocked, showing kNumberBefore), every
// number cell of a grid over the database's rows (the grid put into entry, the new-row line
// typed into as ending the cell's edit writes it) and every number cell typed through a grid's
// hidden editor (the window editing, the editor laid over a cell by entering it, the focus then
// leaving): a number is taken as its value; a text with a comma that separates no thousands is
// refused in one message that quotes it, and a number that would be stored as another in one
// message that names the box or column and says what it takes, the box or cell keeping what it
// held. A window's own check may speak first in its own words (% Shares above 100, "Please enter
// only numbers"), a window that checks a cell's amount or whole number at Save refuses it then, in
// words that name the column.
void TestTypedValues::everyNumberBoxAndCellTakesCommasOnlyBetweenThousands()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(double, taken);
    KeepingAnswers answers;
    Dialogs dialogs;
    // The refusal's words after the name of the box or column and the text it quotes (an editor
    // that takes five characters quotes the five it took).
    const QString notANumber = notANumberText(QString(), QString()).mid(4);
    // A comma that separates no thousands is refused before any window's check.
    const bool badComma = readTypedNumber(typed).shape == TypedNumber::Shape::BadComma;
    // A refusal names the box or column `caption` and either quotes the text as no number or says
    // what the box or column takes.
    const auto isRefusal = [&notANumber](const QString& said, const QString& caption) {
        return !caption.isEmpty() && said.startsWith(caption) &&
               (said.endsWith(notANumber) || said.startsWith(caption + QStringLiteral(" takes ")));
    };
    // The typing, key by key or as one paste over the whole text.
    const auto enter = [&typed, pasted](QLineEdit* editor) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (!pasted) {
            QTest::keyClicks(editor, typed);
            return;
        }
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    };
    QStringList failures;
    QStringList checked;
    QStringList ownChecks;
    QStringList checkedAtSave;
    QStringList cutByEditor;
    forEveryWindow(true, [&](const QString& name, QWidget* w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w, vek::test::kWaitMs)) {
            failures << name + QStringLiteral(": never active");
            return;
        }
        // The boxes.
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (numberRule(box).isEmpty() || box->isHidden())
                continue;
            const QString where = QStringLiteral("%1 %2").arg(name, box->objectName());
            reach(w, box);
            box->setReadOnly(false);
            box->setText(kNumberBefore);
            box->setFocus();
            const qsizetype asked = answers.texts.size();
            enter(box);
            box->clearFocus();
            checked << where;
            const QStringList said = answers.texts.mid(asked);
            const TypedNumber shown = readTypedNumber(box->text());
            if (!qIsNaN(taken) && (!said.isEmpty() || !shown.isPlainNumber() || shown.value != taken))
                failures << QStringLiteral("%1: shows \"%2\" (%3)").arg(where, box->text(), said.join(u'|'));
            if (qIsNaN(taken) && (box->text() != kNumberBefore || said.size() != 1 ||
                                  !isRefusal(said.constFirst(), captionOf(box))))
                failures << QStringLiteral("%1: shows \"%2\" (%3)").arg(where, box->text(), said.join(u'|'));
        }
        // The cells of the grids over the database's rows, each grid once.
        QSet<EditableDetailGrid*> grids;
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            auto* model = qobject_cast<EditableDetailGrid*>(view->model());
            if (!model || view->objectName().isEmpty() || grids.contains(model) || !model->recordset() ||
                !model->recordset()->isOpen())
                continue;
            grids.insert(model);
            Recordset* rs = model->recordset();
            for (const EditableDetailGrid::Column& c : model->detailColumns()) {
                const int column = model->columnOfField(c.field);
                if (c.hidden || c.readOnly || c.button != EditableDetailGrid::ButtonKind::None ||
                    column < 0 || !rs->isNumberField(rs->fieldIndex(c.field)))
                    continue;
                model->setModeSource([] { return EditMode::Editing; });
                model->openNewRow(c.field);
                const int row = rs->recordCount();
                if (!model->isCellEditable(row, c.field))
                    continue;
                const QString where = QStringLiteral("%1 %2 %3").arg(name, view->objectName(), c.field);
                reach(w, view);
                const qsizetype asked = answers.texts.size();
                const bool written = model->setData(model->index(row, column), typed);
                checked << where;
                const QStringList said = answers.texts.mid(asked);
                const TypedNumber held =
                    readTypedNumber(written ? rs->valueAt(row, c.field).toString() : QString());
                const QString caption = model->headerData(column, Qt::Horizontal).toString();
                if (!qIsNaN(taken)) {
                    if (!written && !said.isEmpty() && !isRefusal(said.constFirst(), caption))
                        ownChecks << where + QStringLiteral(": ") + said.constFirst();
                    else if (!written || !held.isPlainNumber() || held.value != taken)
                        failures << QStringLiteral("%1: holds \"%2\" (%3)")
                                        .arg(where,
                                             written ? rs->valueAt(row, c.field).toString() : QString(),
                                             said.join(u'|'));
                } else if (!badComma && model->hasOwnNumberRule(c.field)) {
                    // The window's Save refuses every text that is no whole number, in its words.
                    checkedAtSave << where;
                } else if (!written && said.size() == 1 && !badComma &&
                           !isRefusal(said.constFirst(), caption)) {
                    ownChecks << where + QStringLiteral(": ") + said.constFirst();
                } else if (written || said.size() != 1 || !isRefusal(said.constFirst(), caption)) {
                    failures << QStringLiteral("%1: %2 (%3)")
                                    .arg(where,
                                         written ? QStringLiteral("took it") : QStringLiteral("refused"),
                                         said.join(u'|'));
                }
            }
        }
        // The cells typed through a hidden editor.
        QList<CellEditing*> editings;
        for (CellEditing* e : w->findChildren<CellEditing*>())
            if (e->holdsNumbers())
                editings << e;
        if (editings.isEmpty())
            return;
        if (const auto choose = numberCellWindows().constFind(name); choose != numberCellWindows().constEnd())
            (*choose)(w);
        if (!beginEditing(w)) {
            failures << name + QStringLiteral(": number cells, but no editing (") + answers.texts.join(u'|') +
                            u')';
            return;
        }
        for (CellEditing* e : std::as_const(editings)) {
            FlexGrid* g = e->grid();
            auto* editor = qobject_cast<QLineEdit*>(e->editor());
            int row = -1;
            int col = -1;
            for (int r = g->fixedRows(); r < g->rows() && row < 0; ++r)
                for (int c = g->fixedCols(); c < g->cols() && row < 0; ++c) {
                    if (g->colWidth(c) == 0)
                        continue;
                    g->setCurrentCell(r, c);
                    if (editor && editor->isVisible()) {
                        row = r;
                        col = c;
                    }
                }
            const QString where =
                QStringLiteral("%1 %2 %3").arg(name, g->objectName(), e->editor()->objectName());
            if (row < 0) {
                failures << where + QStringLiteral(": no cell lays the editor over it");
                continue;
            }
            if (pasted && numberLength(editor) < typed.size() - typed.count(u',')) {
                // The editor takes fewer characters (its thousands separators not counted): the
                // clerk's paste is not taken.
                cutByEditor << where;
                continue;
            }
            const QString before = g->textMatrix(row, col);
            QStringList headings;
            for (int r = 0; r < g->fixedRows(); ++r)
                if (const QString h = g->textMatrix(r, col).simplified();
                    !h.isEmpty() && !headings.contains(h))
                    headings << h;
            const QString caption = headings.join(u' ');
            editor->setFocus();
            const qsizetype asked = answers.texts.size();
            enter(editor);
            editor->clearFocus();
            checked << where;
            QStringList said = answers.texts.mid(asked);
            const TypedNumber held = readTypedNumber(g->textMatrix(row, col));
            if (!qIsNaN(taken)) {
                if (!said.isEmpty() || !held.isPlainNumber() || held.value != taken)
                    failures << QStringLiteral("%1: holds \"%2\" (%3)")
                                    .arg(where, g->textMatrix(row, col), said.join(u'|'));
                continue;
            }
            if (said.isEmpty() && !badComma) {
                // Taken into the cell: the window's Save checks the amount and refuses it by name.
                if (auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdSave")))
                    save->click();
                said = answers.texts.mid(asked);
                if (said.size() == 1 && said.constFirst().startsWith(caption)) {
                    checkedAtSave << where;
                    continue;
                }
            } else if (said.size() == 1 && !badComma && g->textMatrix(row, col) == before &&
                       !isRefusal(said.constFirst(), caption)) {
                ownChecks << where + QStringLiteral(": ") + said.constFirst();
                continue;
            }
            if (g->textMatrix(row, col) != before || said.size() != 1 ||
                !isRefusal(said.constFirst(), caption))
                failures << QStringLiteral("%1: holds \"%2\" (%3)")
                                .arg(where, g->textMatrix(row, col), said.join(u'|'));
        }
    });
    qInfo().noquote() << checked.size() << "checked:" << checked.join(QStringLiteral(", "));
    qInfo().noquote() << "refused by the window's own check:" << ownChecks.join(QStringLiteral("; "));
    qInfo().noquote() << "refused by the window's Save:" << checkedAtSave.join(QStringLiteral("; "));
    qInfo().noquote() << "cut by the editor's length:" << cutByEditor.join(QStringLiteral("; "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The boxes and cells of the issue were among those checked.
    for (const QString& place : {QStringLiteral("frmperbiodatastaff txtYrExp"),
                                 QStringLiteral("frmtempregapplicantdetails txtCntrctValue"),
                                 QStringLiteral("frmfstregupgrdapplicantdetails txtRegCapital"),
                                 QStringLiteral("frmfstregupgrdapplicantdetails txtTotShare"),
                                 QStringLiteral("frmfstregupgrdapplicantdetails dgdShrHldrPrntr nNoOfShares"),
                                 QStringLiteral("frmfstregupgrdapplicantdetails dgdAnnTurnOver nTurnOver"),
                                 QStringLiteral("frmfstregupgrdapplicantdetails dgdFixedAsset nAssetVal"),
                                 QStringLiteral("frmfinreq msfGrid txtHidden"),
                                 QStringLiteral("frmregcriteriaweights msfGrid txtHidden"),
                                 QStringLiteral("frmtypeclassamountlimitpercontract msfGrid txtHidden")})
        QVERIFY2(checked.contains(place) || cutByEditor.contains(place),
                 qPrintable(place + QStringLiteral(" unchecked: ") + checked.join(u' ')));
}

// The four numbers a clerk was seen to lose, each typed as a number with its thousands and as a
// decimal comma: `stored` is the number stored, NaN where the text is refused and what was stored
// before stays.
void TestTypedValues::aNumberSavedIsStoredAsTypedOrNotAtAll_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    const double refused = qQNaN();
    QTest::newRow("the staff's years in thousands") << "years"
                                                    << "1,500" << 1500.0;
    QTest::newRow("the staff's years with a decimal comma") << "years"
                                                            << "12,5" << refused;
    QTest::newRow("a contract's value in millions and cents") << "contract"
                                                              << "1,500,000.25" << 1500000.25;
    QTest::newRow("a contract's value with a decimal comma") << "contract"
                                                             << "5000,5" << refused;
    QTest::newRow("the number required") << "required"
                                         << "3" << 3.0;
    QTest::newRow("the number required with a decimal comma") << "required"
                                                              << "1,5" << refused;
    QTest::newRow("a turnover in thousands") << "turnover"
                                             << "1,500" << 1500.0;
    QTest::newRow("a turnover with a decimal comma") << "turnover"
                                                     << "1000,5" << refused;
    // What either engine would store as another number: refused, naming the column.
    for (const char* place : {"turnover", "asset"}) {
        const auto row = [place](const char* what) {
            return QStringLiteral("%1: %2").arg(place, what).toUtf8();
        };
        QTest::newRow(row("an exponent")) << place << "1e3" << refused;
        QTest::newRow(row("more decimals than stored")) << place << "12.555" << refused;
        QTest::newRow(row("twenty-one digits")) << place << "123456789012345678901" << refused;
        QTest::newRow(row("a negative number")) << place << "-3" << refused;
        QTest::newRow(row("cents")) << place << "12.55" << 12.55;
        QTest::newRow(row("the largest amount")) << place << "999,999,999,999,999" << 999999999999999.0;
    }
}

// Each of those numbers typed into its window on the generated office and saved: the number taken
// is stored and shown as stored; a text refused is refused in one message that quotes it, nothing
// of it is stored, and the box or cell shows what is stored.
void TestTypedValues::aNumberSavedIsStoredAsTypedOrNotAtAll()
{
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    const QHash<QString, Saved (*)(const QString&)> drives = {{QStringLiteral("years"), staffYears},
                                                              {QStringLiteral("contract"), contractValue},
                                                              {QStringLiteral("required"), numberRequired},
                                                              {QStringLiteral("turnover"), turnover},
                                                              {QStringLiteral("asset"), fixedAsset}};
    const Saved s = drives.value(place)(typed);
    if (qIsNaN(stored)) {
        QCOMPARE(s.stored, s.before);
        QCOMPARE(s.shown, s.shownBefore);
        // Refused as no number (quoting it) or as more than the column holds, naming it.
        const QStringList refusals = s.said.filter(QRegularExpression(
            QStringLiteral("(\"%1\" is not a number| takes )").arg(QRegularExpression::escape(typed))));
        QVERIFY2(refusals.size() == 1, qPrintable(s.said.join(u'|')));
    } else {
        QVERIFY2(!s.stored.isNull(), qPrintable(s.said.join(u'|')));
        QCOMPARE(s.stored.toDouble(), stored);
        QVERIFY2(s.said.filter(QStringLiteral(" is not a number")).isEmpty(), qPrintable(s.said.join(u'|')));
        const TypedNumber shown = readTypedNumber(s.shown);
        QVERIFY2(shown.isPlainNumber(), qPrintable(s.shown));
        QCOMPARE(shown.value, stored);
    }
}

} // namespace vek::test::typed

using vek::test::typed::TestTypedValues;
VEK_TEST_MAIN(TestTypedValues)
#include "tst_typedvalues.moc"
