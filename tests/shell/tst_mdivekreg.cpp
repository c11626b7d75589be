// The main window: its menus and toolbars against the table of the design, the three ways of
// opening a window, each window once, the report menus, help, and leaving.

#include "TestSupport.h"

#include "platform/ui/HelpViewer.h"
#include "shell/MDIVekReg.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vek;
using Mode = MDIVekReg::OpenMode;

namespace {

// The menus as the design lists them: control name and (index), "-" for a separator, else
// [hidden]/[disabled] and "= caption"; a submenu's items follow it, indented. Where two shown
// items of one menu had the same access key, the later one's mark stands on its first free letter.
const char* const kMenuTree = R"(mnuRegMaster = &Masters
  mnuContracCat = &ContractorCategory
  mnuContrcTypes = Contractor &Types
  mnuContrcClass = Contractor C&lass
  mnuQualificationMaster = &Qualification Master
  mnuSep1 -
  mnuCountry = Co&untry
  mnuRegion = Re&gion
  mnuCritGrpDtlAfterInsp = Cr&iteria Group Detail-After Inspection
  mnuMCompRegStatus [hidden] = Company Registration Status
  mnuse -
  mnuClassCriteria = C&riteria
    mnuClassCritMstr = Criteria  &Group Master
    mnuClassCritDetail = Criteria Group &Details
  mnuIndExp = Experience C&ondition Master
  mnuAmountLimit = Cl&ass Limit Per Contract
  mnuFinRequirements = &Financial Requirements
  mnuExpRequirements = &Experience Requirements
  mnuMinCritWt = Minimum Criteria &Weights
  mnuSep2 -
  mnuMinTechQlfDirector = &Directors' Min. Tech. Qualification
  mnuChkLstGrpDtl = C&hecklist Group Details
  mnuBar2 -
  mnuMasDoc = Docu&ment Master
  mnuRegApplType [hidden] = Application Type Master
  mnuregStatusMstr [hidden] = Registration Status Master
  mnuRegCntrctStatus [hidden] = Contractor Status Master
  mnuApplStatusMstr [hidden] = Application &Status Master
  mnuregCntrlMstr = Co&ntrol Number
  mnuBar3 -
  mnuRegistrationExit = E&xit
mnuTransMain = &Transaction
  mnuTrans(1) = &Receive Application Form
  mnuTrans(4) -
  mnuTrans(5) = &Check List Entry
  mnuTrans(7) -
  mnuTrans(10) = &Temp Reg. Data Entry
  mnuTrans(11) = &New Reg. / Upgrade Data Entry
  mnuTrans(12) = Personal &Biodata(Dir/Part)
  mnuTrans(13) = Personal Biodata(&Staff)
  mnuTrans(15) -
  mnuTrans(16) = &Inspection && Evaluation
  mnuTrans(17) [hidden disabled] = &Popup Criteria Form
  mnuTrans(18) = B&oard Paper Submission
  mnuTrans(19) = &Management/Board Entry
  mnuTrans(20) = R&egistered Contractors Details
  mnuTrans(21) = Contractor &Voluntary Deletion
  mnuTrans(22) = &Deletion of Contractor
  mnuTrans(23) = De&letion of Temporary Contractors
  mnuTrans(25) -
  mnuTrans(30) = &File Movement Register
  mnuTrans(31) [hidden] = Contractor Status
  mnuTrans(32) -
  mnuTrans(33) = Contractors Basic Info C&hange
  mnuTrans(34) = Tr&ansfer Contractor Information
mnuReports = &Reports
  mnuRep(0) = &Master Reports
    mnu_MstRep(0) = &Contractor Categories
    mnu_MstRep(1) = C&ontractor Type
    mnu_MstRep(2) = Co&ntractor Classes
    mnu_MstRep(3) = &Qualifications
    mnu_MstRep(5) -
    mnu_MstRep(6) = C&riteria Group && Details
    mnu_MstRep(7) [hidden] = Criteria Constraints
    mnu_MstRep(8) [hidden] = Minimum Criteria (Weight) Requirements
    mnu_MstRep(10) -
    mnu_MstRep(11) = &Directors Minimum Tech. Qualification
    mnu_MstRep(12) = C&lass Limit
    mnu_MstRep(13) = &Finance Requirements
    mnu_MstRep(14) = &Experience Requirements
    mnu_MstRep(15) [hidden] = Checklist Group Details
  mnuRep(2) -
  mnuRep(5) = M&IS Reports
    mnu_MISRep(0) = &Application Details
      mnu_MISRep1(0) = &Applications Submitted
      mnu_MISRep1(1) = &Temp. Applications Submitted
      mnu_MISRep1(2) = &New Applications Submitted
      mnu_MISRep1(3) = &Upgrading Applications Submitted
      mnu_MISRep1(4) = &Review Applications
      mnu_MISRep1(5) -
      mnu_MISRep1(6) = &Category wise Applications
      mnu_MISRep1(7) = C&ontractor Type wise Applications
      mnu_MISRep1(8) = C&lass wise Applications
      mnu_MISRep1(9) = &Multiple Applications
      mnu_MISRep1(10) = A&pplicant Query
    mnu_MISRep(5) = A&pplication Status
      mnu_MISRep5(0) [hidden] = Check List Status
      mnu_MISRep5(1) [hidden] = Board Papers
      mnu_MISRep5(2) = &Applicant Status
      mnu_MISRep5(3) = &Summary Of Shortfalls
    mnu_MISRep(10) = &Registered Contractors
      mnuRegCtr(0) = List of &Registered Contractors
      mnuRegCtr(1) = &Multiple Registration
      mnuRegCtr(2) = &Certificates Issued
      mnuRegCtr(3) [hidden] = &Enforcement Issues
      mnuRegCtr(4) [hidden] = &Legal Case Issues
      mnuRegCtr(5) = C&ontractors Query
    mnu_MISRep(15) = &Deletion
      mnu_MISRep15(0) [hidden] = Reminders Issued
      mnu_MISRep15(1) [hidden] = Contractors responded
      mnu_MISRep15(2) = &CONTRACTORS DELETED
      mnu_MISRep15(3) = C&ONTRACTOR SUSPENDED
      mnu_MISRep15(4) = CO&NTRACTOR REINSTATED
      mnu_MISRep15(5) = CON&TRACTOR VOLUNTARY DELETION
    mnu_MISRep(16) = &Stale Applications
    mnu_MISRep(17) = &Contractor Details
    mnu_MISRep(18) = C&ontractors Report Query
    mnu_MISRep(19) = App&licant Report Query
    mnu_MISRep(20) = &File Movements
    mnu_MISRep(21) = Appl&ication / Contractor Details
    mnu_MISRep(22) = &Query And Report Generation
mnuRegHelp = &Help
  mnuVEKAbout = &About
  mnuHelpContent = &Contents
  mnuRegistrationHelp = &On-Line Help)";

// The toolbars, left to right: "-" for a separator, else key and tooltip.
const QStringList kMasterButtons{"-",
                                 "Cat|Contractor Category",
                                 "Type|Contractor Type",
                                 "Class|Contractor Class",
                                 "Qualification|Qualification",
                                 "-",
                                 "CritGrp|Criteria Group",
                                 "CritDet|Criteria Details",
                                 "-",
                                 "MinCritWts|Minimum Criteria Weights",
                                 "DirMinQlf|Directors Minimum Technical Qualification",
                                 "ClassLmt|ClassLimit per Contract",
                                 "FinReq|Financial Requirements",
                                 "ExpReq|Experience Requirements",
                                 "-",
                                 "ChkLstGrp|CheckList Group Details",
                                 "CtrlNum|Control Number",
                                 "System Users|System Users",
                                 "-",
                                 "Help|Help"};
// Separators, order and spelling are compared exactly, so the tooltips stand here letter for
// letter as the toolbar shows them, "Recieve" included.
const QStringList kActivityButtons{"-",
                                   "RecApplFrms|Recieve Application Forms",
                                   "-",
                                   "ChkEntry|CheckList Entry",
                                   "-",
                                   "Temp|Temporary Registration Entry",
                                   "FU|New /Upgrade Registration Data Entry",
                                   "PerBio|Personal BioData(Dir/Partners/ShareHolders)",
                                   "PerBioSt|Personal Bio Data(Staff)",
                                   "-",
                                   "Insp|Inspection And Evaluation",
                                   "BrdSub|Board Paper Submission(Management/Board)",
                                   "MBEntry|Approval by Management/Board",
                                   "-",
                                   "DelCont|Deletion of Contractors",
                                   "-",
                                   "FileMvt|File Movement Register",
                                   "-",
                                   "Help|Help"};

// One row links a menu item to a window and a way of opening it. registerStubs also reads the
// rows, so the mode given here decides whether the stub is a dialog or a plain window.
struct Opened
{
    const char* item;
    // -1 for an item that has no index. An item such as mnuTrans shares its name with others and
    // is told apart by this number.
    int index;
    const char* window;
    // Child windows come up where they place themselves, ChildAtActive ones at the active child's
    // position, FreeStanding ones outside the work area, and Modal ones as dialogs.
    Mode mode;
};

// Which window each menu item opens, and how.
const Opened kOpens[] = {
    {"mnuContracCat", -1, "frmCntrctCategory", Mode::Modal},
    {"mnuContrcTypes", -1, "frmContractorType", Mode::Modal},
    {"mnuContrcClass", -1, "frmCntrctClass", Mode::Modal},
    {"mnuQualificationMaster", -1, "frmQualificationMaster", Mode::Modal},
    {"mnuCountry", -1, "frmCountryMaster", Mode::Modal},
    {"mnuRegion", -1, "frmRegion", Mode::Modal},
    {"mnuCritGrpDtlAfterInsp", -1, "frmAfterInspMaster", Mode::Modal},
    {"mnuClassCritMstr", -1, "frmCriteriaMaster", Mode::Modal},
    {"mnuClassCritDetail", -1, "frmCriteriaDetails", Mode::Modal},
    {"mnuIndExp", -1, "frmIndExp", Mode::Child},
    {"mnuAmountLimit", -1, "frmTypeClassAmountLimitPerContract", Mode::ChildAtActive},
    {"mnuFinRequirements", -1, "frmFinReq", Mode::ChildAtActive},
    {"mnuExpRequirements", -1, "frmExpReq", Mode::ChildAtActive},
    {"mnuMinCritWt", -1, "frmRegCriteriaWeights", Mode::ChildAtActive},
    {"mnuMinTechQlfDirector", -1, "frmMinTechQlfDirector", Mode::ChildAtActive},
    {"mnuChkLstGrpDtl", -1, "frmChecklistGroupDetail", Mode::Modal},
    {"mnuMasDoc", -1, "frmDocumentMaster", Mode::Modal},
    {"mnuRegApplType", -1, "frmAppLType", Mode::Child},
    {"mnuregStatusMstr", -1, "frmRegStatus", Mode::Child},
    {"mnuRegCntrctStatus", -1, "frmCntctStatus", Mode::Child},
    {"mnuregCntrlMstr", -1, "frmControl", Mode::Modal},
    {"mnuTrans", 1, "frmReceiveApplForm", Mode::Child},
    {"mnuTrans", 5, "frmCheckListEntry", Mode::ChildAtActive},
    {"mnuTrans", 10, "frmTempRegApplicantDetails", Mode::Modal},
    {"mnuTrans", 11, "frmFstRegUpgrdApplicantDetails", Mode::Modal},
    {"mnuTrans", 12, "frmPersonalBioData", Mode::Modal},
    {"mnuTrans", 13, "frmPerBioDataStaff", Mode::Modal},
    {"mnuTrans", 16, "frmInspectionDetails", Mode::FreeStanding},
    {"mnuTrans", 18, "frmMBSub", Mode::ChildAtActive},
    {"mnuTrans", 19, "frmMgmtBoardApproval", Mode::ChildAtActive},
    {"mnuTrans", 20, "frmRegContDet", Mode::Modal},
    {"mnuTrans", 21, "frmCntrctDRS", Mode::Modal},
    {"mnuTrans", 22, "frmDeletionProcess", Mode::ChildAtActive},
    {"mnuTrans", 23, "frmTempRegCtrDel", Mode::Modal},
    {"mnuTrans", 30, "frmFileMovementReg", Mode::Modal},
    {"mnuTrans", 33, "frmChangeInfo", Mode::Modal},
    {"mnuTrans", 34, "frmTransCtrDet", Mode::Modal},
};

// Toolbar key -> menu item it stands for.
const struct
{
    // The object name of the toolbar's action, the same text that describeToolbar prints before
    // the bar sign.
    const char* key;
    // The item and its index are only used to look up the target, so what a button opens isn't
    // listed a second time.
    const char* item;
    int index;
} kButtons[] = {
    {"Cat", "mnuContracCat", -1},
    {"Type", "mnuContrcTypes", -1},
    {"Class", "mnuContrcClass", -1},
    {"Qualification", "mnuQualificationMaster", -1},
    {"CritGrp", "mnuClassCritMstr", -1},
    {"CritDet", "mnuClassCritDetail", -1},
    {"MinCritWts", "mnuMinCritWt", -1},
    {"DirMinQlf", "mnuMinTechQlfDirector", -1},
    {"ClassLmt", "mnuAmountLimit", -1},
    {"FinReq", "mnuFinRequirements", -1},
    {"ExpReq", "mnuExpRequirements", -1},
    {"ChkLstGrp", "mnuChkLstGrpDtl", -1},
    {"CtrlNum", "mnuregCntrlMstr", -1},
    {"RecApplFrms", "mnuTrans", 1},
    {"ChkEntry", "mnuTrans", 5},
    {"Temp", "mnuTrans", 10},
    {"FU", "mnuTrans", 11},
    {"PerBio", "mnuTrans", 12},
    {"PerBioSt", "mnuTrans", 13},
    {"Insp", "mnuTrans", 16},
    {"BrdSub", "mnuTrans", 18},
    {"MBEntry", "mnuTrans", 19},
    {"DelCont", "mnuTrans", 22},
    {"FileMvt", "mnuTrans", 30},
};

// Two places that can't be confused with each other or with the top left corner at (0, 0).
// observeMode tells from the position which rule placed a child.
const QPoint kDesignedPlace(23, 17);
// Where openProbe moves its window. A child opened at the active window has to land on exactly
// this point.
const QPoint kProbePlace(137, 59);

// Counts how often each window was constructed, by name. init() empties it before each test and
// each data row, so the counts in a test start from nothing.
QHash<QString, int> g_constructed;

// The stand-ins for the windows of other libraries.
class StubDialog : public QDialog
{
public:
    // The object name is how the tests recognise a dialog while it is open, and the count shows
    // whether a second copy was made.
    explicit StubDialog(const QString& name)
    {
        setObjectName(name);
        setWindowTitle(name);
        ++g_constructed[name];
    }
};

class StubWindow : public QWidget
{
public:
    // With placed set the window moves itself, as a window with a designed position does.
    // Otherwise its place is left to whoever opens it.
    explicit StubWindow(const QString& name, bool placed)
    {
        setObjectName(name);
        setWindowTitle(name);
        // The width depends on the length of the name, so that a window's own size can be
        // recognised: "frmFinReq" has 9 letters and gets 329 by 180.
        resize(320 + int(name.size()), 180);
        if (placed)
            move(kDesignedPlace);
        // The layout is needed beyond the label: one test adds a button to it through layout().
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(name, this));
        ++g_constructed[name];
    }
    // Set by a test to make the window behave like one with unsaved changes.
    bool refuse = false;

protected:
    // An ignored close event keeps the window open and makes close() return false, which is what
    // the main window has to respect when it closes.
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

void registerStubs()
{
    // The registry holds factories, not windows: nothing is constructed until a window is opened,
    // so registering leaves the counts at zero.
    for (const Opened& o : kOpens) {
        // The lambdas capture the name and the row by value because they run long after this loop
        // has ended.
        const QString name = QString::fromLatin1(o.window);
        if (o.mode == Mode::Modal)
            registerWindow(name, [name] { return new StubDialog(name); });
        else
            registerWindow(name, [name, o] { return new StubWindow(name, o.mode == Mode::Child); });
    }
    // No menu item leads to this window, so opening it never adds to the count of a window under
    // test.
    registerWindow(QStringLiteral("frmProbe"),
                   [] { return new StubWindow(QStringLiteral("frmProbe"), false); });
    // The checklist the inspection window asks for (it opens it as a work-area window).
    registerWindow(QStringLiteral("frmCheckListAfterInsp"),
                   [] { return new StubWindow(QStringLiteral("frmCheckListAfterInsp"), true); });
    // A fixed size sets the minimum and the maximum to 400 by 300, which the test of the maximised
    // work area relies on.
    registerWindow(QStringLiteral("frmFixedProbe"), [] {
        auto* w = new StubWindow(QStringLiteral("frmFixedProbe"), false);
        w->setFixedSize(400, 300);
        return w;
    });
}

// Writes an action as one line in the form of kMenuTree, such as "mnuTrans(17) [hidden disabled] =
// &Popup Criteria Form". The flags are joined in a fixed order, which the table has to follow.
QString describe(const QAction* a)
{
    // A negative index means that the item has none, and no brackets are written.
    const int index = MDIVekReg::indexOf(a);
    QString line = a->objectName();
    if (index >= 0)
        line += QStringLiteral("(%1)").arg(index);
    // A separator ends here: its visibility and caption play no part in the comparison.
    if (a->isSeparator())
        return line + QStringLiteral(" -");
    QStringList flags;
    // A hidden action reports itself disabled: show it for a moment to read its own state.
    const bool visible = a->isVisible();
    // Showing the action changes it for a moment, hence the cast. The visibility read before is
    // put back at once, so the dump leaves the menu as it found it.
    QAction* probe = const_cast<QAction*>(a);
    probe->setVisible(true);
    const bool enabled = a->isEnabled();
    probe->setVisible(visible);
    if (!visible)
        flags << QStringLiteral("hidden");
    if (!enabled)
        flags << QStringLiteral("disabled");
    // No line of the table has a shortcut, so one that appears on an item makes the comparison
    // fail.
    if (!a->shortcut().isEmpty())
        flags << QStringLiteral("shortcut ") + a->shortcut().toString();
    if (!flags.isEmpty())
        line += QStringLiteral(" [%1]").arg(flags.join(QLatin1Char(' ')));
    return line + QStringLiteral(" = ") + a->text();
}

// Goes depth first: an item comes before its submenu's items, each level two blanks further in. An
// item at depth 2 therefore starts after four blanks.
void dumpMenu(const QList<QAction*>& actions, int depth, QStringList& out)
{
    for (QAction* a : actions) {
        out << QString(depth * 2, QLatin1Char(' ')) + describe(a);
        if (a->menu())
            dumpMenu(a->menu()->actions(), depth + 1, out);
    }
}

// Gives the toolbar in the form of the two button tables, so that they can be compared as whole
// lists.
QStringList describeToolbar(QToolBar* t)
{
    QStringList out;
    for (QAction* a : t->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('|') + a->toolTip());
    return out;
}

} // namespace

class TestMDIVekReg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once at the start, and init and cleanup around every test
    // function and every data row, so each row gets a main window of its own.
    void initTestCase();
    void init();
    void cleanup();

    void menuTreeAsDesigned();
    void toolbarsAsDesigned();
    void eachItemOpensItsWindowInItsMode_data();
    void eachItemOpensItsWindowInItsMode();
    void eachButtonDoesWhatItsMenuItemDoes_data();
    void eachButtonDoesWhatItsMenuItemDoes();
    void itemsWithoutActionDoNothing_data();
    void itemsWithoutActionDoNothing();
    void unregisteredWindowDoesNothing();
    void anErrorWhileOpeningAWindowIsShown_data();
    void anErrorWhileOpeningAWindowIsShown();
    void childAtTheActiveWindow();
    void aWindowOpenedOverAFreeStandingOneStaysWhenItCloses();
    void aWindowOfFixedSizeKeepsItWhenTheWorkAreaIsMaximised();
    void exitClosesLikeTheCloseBox();
    void closingIsAllOrNothing_data();
    void closingIsAllOrNothing();
    void reportMenusGoToTheirHandlers();
    void helpOpensAtTheContextPage();
    void aboutBoxIsModal();
    void screenshot();

private:
    // Gives the work area an active child at a known place. It has to run before an item that
    // opens its window at the active one.
    void openProbe();
    QString observeMode(const QString& window, Mode expected, QAction* trigger);

    // Guarded because the main window can delete itself: after a successful Exit this reads as
    // null, which the closing tests wait for.
    QPointer<MDIVekReg> m_main;
};

void TestMDIVekReg::initTestCase()
{
    // Once is enough, as the registry outlives the single main windows. A test that replaces a
    // factory has to put the stub back.
    registerStubs();
}

void TestMDIVekReg::init()
{
    // The count is cleared before the main window exists, so anything constructed by the window
    // itself would be seen too.
    g_constructed.clear();
    m_main = new MDIVekReg;
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main, test::kWaitMs));
}

void TestMDIVekReg::cleanup()
{
    // Null after a test in which the window closed and went away; deleting null does nothing.
    delete m_main.data();
}

// A maximised window (a preview) puts the work area in maximised mode: each window activated
// after it is maximised too. A window of fixed size stays at its own size.
void TestMDIVekReg::aWindowOfFixedSizeKeepsItWhenTheWorkAreaIsMaximised()
{
    // The first window only serves to put the work area into maximised mode.
    QWidget* big = m_main->openWindow(QStringLiteral("frmProbe"), Mode::Child);
    auto* bigSub = qobject_cast<QMdiSubWindow*>(big->parentWidget());
    bigSub->showMaximized();
    QVERIFY(bigSub->isMaximized());

    QWidget* fixed = m_main->openWindow(QStringLiteral("frmFixedProbe"), Mode::Child);
    auto* fixedSub = qobject_cast<QMdiSubWindow*>(fixed->parentWidget());
    QCOMPARE(m_main->mdiArea->activeSubWindow(), fixedSub);
    // Lets queued events run first. Without that the check could pass before a late maximising had
    // happened.
    QCoreApplication::processEvents();
    VEK_TRY_VERIFY(!fixedSub->isMaximized());
    // This is the size of the window inside the frame, so it shows that neither the frame nor the
    // content was stretched.
    QCOMPARE(fixed->size(), QSize(400, 300));

    // The maximised one again in front and maximised, then the fixed one; then the maximised one
    // closes while in front.
    m_main->mdiArea->setActiveSubWindow(bigSub);
    // Said explicitly so that the step doesn't depend on what activation alone does to the
    // window's state.
    bigSub->showMaximized();
    QVERIFY(bigSub->isMaximized());
    m_main->mdiArea->setActiveSubWindow(fixedSub);
    QCoreApplication::processEvents();
    VEK_TRY_VERIFY(!fixedSub->isMaximized());
    m_main->mdiArea->setActiveSubWindow(bigSub);
    bigSub->showMaximized();
    // Closing the maximised window hands activation to the one that is left. This is a second way
    // for the fixed window to be maximised, apart from being activated directly.
    bigSub->close();
    // The change of active window may come after close() returns, so it is waited for.
    VEK_TRY_COMPARE(m_main->mdiArea->activeSubWindow(), fixedSub);
    QCoreApplication::processEvents();
    VEK_TRY_VERIFY(!fixedSub->isMaximized());
    QCOMPARE(fixed->size(), QSize(400, 300));
}

void TestMDIVekReg::openProbe()
{
    QWidget* probe = m_main->openWindow(QStringLiteral("frmProbe"), Mode::Child);
    // The widget itself sits in a sub-window. It is the sub-window that has a position in the work
    // area and can be active.
    auto* sub = qobject_cast<QMdiSubWindow*>(probe->parentWidget());
    sub->move(kProbePlace);
    // The move alone isn't enough: the place counts as that of the active window only if this one
    // is active.
    m_main->mdiArea->setActiveSubWindow(sub);
}

// Triggers an item and tells how its window appeared: "modal", "child at the active window",
// "child where designed", "free-standing", or "nothing".
QString TestMDIVekReg::observeMode(const QString& window, Mode expected, QAction* trigger)
{
    // Has to exist before the trigger, because opening a modal window doesn't return until the
    // dialog has ended.
    test::Dialogs dialogs;
    QString modal;
    // -1 means that no dialog came up at all, which is different from a dialog whose window was
    // counted zero times.
    int nested = -1;
    // Runs while the dialog is open, the only time at which its modality, its owner and a second
    // trigger can be observed.
    dialogs.then([&](QDialog* d) {
        modal = d->objectName();
        // The suffix is added only if the dialog is modal and belongs to the main window. A dialog
        // without an owner then fails the comparison below.
        if (d->isModal() && d->parentWidget() == m_main)
            modal += QStringLiteral(" owned");
        // Choosing it again while it is open opens no second copy.
        trigger->trigger();
        // Still 1 if the second choice was swallowed, 2 if it built another copy.
        nested = g_constructed.value(window);
        return int(QDialog::Rejected);
    });
    trigger->trigger();
    if (expected == Mode::Modal) {
        // Three things have to hold: the right dialog with its owner, one construction after two
        // triggers, and one dialog shown. The text returned otherwise carries all three values, so
        // a failed comparison explains itself.
        if (modal != window + QStringLiteral(" owned") || nested != 1 || dialogs.shown() != 1)
            return QStringLiteral("not modal: %1 nested %2 shown %3")
                .arg(modal)
                .arg(nested)
                .arg(dialogs.shown());
        // Once the dialog has ended the main window must no longer count it as open, or it could
        // not be opened anew.
        return m_main->openInstance(window) ? QStringLiteral("modal, still open") : QStringLiteral("modal");
    }
    // From here on the window was opened without blocking and should still be open.
    QWidget* w = m_main->openInstance(window);
    if (!w)
        return QStringLiteral("nothing");
    // Only a window in the work area has a QMdiSubWindow as its parent, so the cast separates
    // children from windows of their own.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        if (!m_main->mdiArea->subWindowList().contains(sub) || !sub->isVisible())
            return QStringLiteral("hidden child");
        // The position decides between the two kinds of child. Any other place is returned with
        // its coordinates and so fails with a readable text.
        if (sub->pos() == kProbePlace)
            return QStringLiteral("child at the active window");
        if (sub->pos() == kDesignedPlace)
            return QStringLiteral("child where designed");
        return QStringLiteral("child at %1,%2").arg(sub->pos().x()).arg(sub->pos().y());
    }
    // Free-standing means a top-level window that is still owned by the main window.
    if (w->isWindow() && w->parentWidget() == m_main && w->isVisible())
        return QStringLiteral("free-standing");
    return QStringLiteral("elsewhere");
}

void TestMDIVekReg::menuTreeAsDesigned()
{
    QStringList actual;
    dumpMenu(m_main->menuBar()->actions(), 0, actual);
    // The raw text starts right after the bracket and has no line break at its end, so the split
    // gives no empty lines.
    const QStringList expected = QString::fromUtf8(kMenuTree).split(QLatin1Char('\n'));
    // Compares line by line up to the shorter list, so that a failure names the first line that
    // differs. Missing or extra lines at the end are caught by the comparison of the sizes that
    // follows.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("VEK Registration System"));
    QVERIFY(!m_main->windowIcon().isNull());
}

void TestMDIVekReg::toolbarsAsDesigned()
{
    QCOMPARE(describeToolbar(m_main->tbrMasters), kMasterButtons);
    QCOMPARE(describeToolbar(m_main->tbrActivities), kActivityButtons);
    // Separators are actions too: 15 buttons and 5 separators make 20 here, and 12 and 7 make 19
    // on the other bar.
    QCOMPARE(m_main->tbrMasters->actions().size(), 20);
    QCOMPARE(m_main->tbrActivities->actions().size(), 19);
    QCOMPARE(m_main->tbrMasters->windowTitle(), QStringLiteral("Master"));
    QCOMPARE(m_main->tbrActivities->windowTitle(), QStringLiteral("Transaction"));
    // The cool bar at the top holds two bands with their captions: Transaction starts a row of
    // its own below Master.
    QCOMPARE(m_main->cbrMain->objectName(), QStringLiteral("cbrMain"));
    QCOMPARE(m_main->toolBarArea(m_main->cbrMain), Qt::TopToolBarArea);
    // The two toolbars are not docked themselves: they sit inside the cool bar, and only that one
    // lies in the top area.
    QVERIFY(m_main->cbrMain->isAncestorOf(m_main->tbrMasters));
    QVERIFY(m_main->cbrMain->isAncestorOf(m_main->tbrActivities));
    QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("cbrMainBand1"))->text(), QStringLiteral("Master"));
    QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("cbrMainBand2"))->text(),
             QStringLiteral("Transaction"));
    // Both rectangles are mapped to the main window, because positions relative to different
    // parents can't be compared.
    const QRect masters(m_main->tbrMasters->mapTo(m_main, QPoint(0, 0)), m_main->tbrMasters->size());
    const QRect activities(m_main->tbrActivities->mapTo(m_main, QPoint(0, 0)), m_main->tbrActivities->size());
    // QRect::bottom() is the last row inside the rectangle: a bar at 0 with height 30 has bottom
    // 29, and a bar right below it starts at 30.
    QVERIFY(activities.top() >= masters.bottom());
    QVERIFY(m_main->findChild<QObject*>(QStringLiteral("cdVekReg")));
    for (QToolBar* t : {m_main->tbrMasters, m_main->tbrActivities})
        for (QAction* a : t->actions()) {
            if (a->isSeparator())
                continue;
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            QVERIFY(a->isVisible() && a->isEnabled());
            // The lookup by key has to lead back to the same action; the other tests reach the
            // buttons only in this way.
            QVERIFY(m_main->toolbarButton(t, a->objectName()) == a);
        }
}

void TestMDIVekReg::eachItemOpensItsWindowInItsMode_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("mode");
    // The window is part of the row's name because many rows share the item name mnuTrans. The
    // mode travels as an int, which needs no meta type of its own.
    for (const Opened& o : kOpens)
        QTest::addRow("%s %s", o.item, o.window) << o.item << o.index << o.window << int(o.mode);
}

void TestMDIVekReg::eachItemOpensItsWindowInItsMode()
{
    QFETCH(QString, item);
    QFETCH(int, index);
    QFETCH(QString, window);
    QFETCH(int, mode);
    // Every row needs the probe, not just those at the active window: a child with a designed
    // place must ignore it, and a wrong mode would show in the position.
    openProbe();
    // Items that are hidden in the menu, such as mnuRegApplType, are triggered here as well and
    // have to open their windows.
    QAction* action = m_main->menuItem(item, index);
    QVERIFY(action);
    // Checks the assignment of item to window before anything opens, so that a wrong table entry
    // is told apart from a fault in the opening.
    QCOMPARE(m_main->targetOf(action).window, window);
    QCOMPARE(int(m_main->targetOf(action).mode), mode);

    // The texts have to match those returned by observeMode word for word.
    const QString expected = mode == int(Mode::Modal)           ? QStringLiteral("modal")
                             : mode == int(Mode::ChildAtActive) ? QStringLiteral("child at the active window")
                             : mode == int(Mode::Child)         ? QStringLiteral("child where designed")
                                                                : QStringLiteral("free-standing");
    QCOMPARE(observeMode(window, Mode(mode), action), expected);
    // For a modal window this follows two triggers, the second made while the dialog was open; for
    // the others it follows one.
    QCOMPARE(g_constructed.value(window), 1);

    if (mode != int(Mode::Modal)) {
        // Again: the same window comes forward, no second one.
        QWidget* first = m_main->openInstance(window);
        // The pointer and the count are both checked: the same window has to come back, and none
        // may have been built and dropped on the way.
        action->trigger();
        QCOMPARE(m_main->openInstance(window), first);
        QCOMPARE(g_constructed.value(window), 1);
        // The probe and the window make two children. A free-standing window is not in the work
        // area, which leaves only the probe.
        QCOMPARE(m_main->mdiArea->subWindowList().size(), mode == int(Mode::FreeStanding) ? 1 : 2);
    } else {
        // A modal window is made anew each time it is opened.
        observeMode(window, Mode::Modal, action);
        QCOMPARE(g_constructed.value(window), 2);
    }
}

void TestMDIVekReg::eachButtonDoesWhatItsMenuItemDoes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    // Help and System Users are not in this table, as neither opens a registered window; each is
    // covered by a test further down.
    for (const auto& b : kButtons)
        QTest::addRow("%s", b.key) << b.key << b.item << b.index;
}

void TestMDIVekReg::eachButtonDoesWhatItsMenuItemDoes()
{
    QFETCH(QString, key);
    QFETCH(QString, item);
    QFETCH(int, index);
    openProbe();
    // The expectation comes from the menu item itself, so the button is measured against what the
    // menu does and not against a further list.
    const MDIVekReg::Target target = m_main->targetOf(m_main->menuItem(item, index));
    QVERIFY(!target.window.isEmpty());
    // A key that the first bar doesn't know is taken to be on the second. If it is on neither, the
    // check of the button fails.
    QToolBar* toolbar =
        m_main->toolbarButton(m_main->tbrMasters, key) ? m_main->tbrMasters : m_main->tbrActivities;
    QAction* button = m_main->toolbarButton(toolbar, key);
    QVERIFY(button);

    // A click on the button itself, as the user makes it.
    test::Dialogs dialogs;
    QString modal;
    // Must be in place before the click: for a modal window the click doesn't return until this
    // has answered the dialog.
    dialogs.then([&modal](QDialog* d) {
        modal = d->objectName();
        return int(QDialog::Rejected);
    });
    // The toolbar makes the button widget for an action. Clicking the widget also covers the way
    // from the mouse to the action, which trigger() would skip.
    auto* widget = qobject_cast<QToolButton*>(toolbar->widgetForAction(button));
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);

    QCOMPARE(g_constructed.value(target.window), 1);
    // The hash has one entry for each name, so 2 means that no further window was built besides
    // these.
    QCOMPARE(g_constructed.size(), 2); // the probe and the button's window
    if (target.mode == Mode::Modal) {
        QCOMPARE(modal, target.window);
    } else {
        // Non-modal windows stay open after the click and can be looked up, while a dialog is only
        // known by the name noted while it was up.
        QWidget* w = m_main->openInstance(target.window);
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        // In the work area or not: this has to agree with the mode in both directions, so a
        // free-standing window inside a sub-window fails as well.
        QCOMPARE(sub != nullptr, target.mode != Mode::FreeStanding);
        // Only this mode takes its place from the probe. The sub-window is known to exist here, as
        // the line above has just compared it with the mode.
        if (target.mode == Mode::ChildAtActive)
            QCOMPARE(sub->pos(), kProbePlace);
    }
}

void TestMDIVekReg::itemsWithoutActionDoNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    // Tells the test where to look the name up, in the Master toolbar or in the menus, and whether
    // to click or to trigger.
    QTest::addColumn<bool>("isButton");
    QTest::newRow("Company Registration Status") << "mnuMCompRegStatus" << -1 << false;
    QTest::newRow("Application Status Master") << "mnuApplStatusMstr" << -1 << false;
    QTest::newRow("Popup Criteria Form") << "mnuTrans" << 17 << false;
    QTest::newRow("Contractor Status") << "mnuTrans" << 31 << false;
    QTest::newRow("System Users button") << "System Users" << -1 << true;
}

void TestMDIVekReg::itemsWithoutActionDoNothing()
{
    QFETCH(QString, item);
    QFETCH(int, index);
    QFETCH(bool, isButton);
    // Both recorders are set up before the action, so that a message or dialog it brought up would
    // be counted and not wait for a user.
    test::Messages messages;
    test::Dialogs dialogs;
    QAction* a = isButton ? m_main->toolbarButton(m_main->tbrMasters, item) : m_main->menuItem(item, index);
    QVERIFY(a);
    if (isButton)
        QTest::mouseClick(m_main->tbrMasters->widgetForAction(a), Qt::LeftButton);
    else
        a->trigger();
    // Doing nothing is checked on each possible outcome: no window built, no dialog, no message,
    // no child in the work area and no help viewer.
    QVERIFY(g_constructed.isEmpty());
    QCOMPARE(dialogs.shown(), 0);
    QCOMPARE(messages.count(), 0);
    QVERIFY(m_main->mdiArea->subWindowList().isEmpty());
    QVERIFY(!help::openViewer());
}

void TestMDIVekReg::unregisteredWindowDoesNothing()
{
    test::Messages messages;
    test::Dialogs dialogs;
    // Registering null takes the factory away, which leaves the item with a target that nothing
    // can build.
    registerWindow(QStringLiteral("frmFinReq"), nullptr);
    m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    // Put back before the checks, because a failing check leaves the function at once and the
    // registry is shared with the tests that follow.
    registerWindow(QStringLiteral("frmFinReq"),
                   [] { return new StubWindow(QStringLiteral("frmFinReq"), false); });
    QVERIFY(m_main->mdiArea->subWindowList().isEmpty());
    // Neither count can be negative, so a sum of zero means that both are zero.
    QCOMPARE(dialogs.shown() + messages.count(), 0);
}

void TestMDIVekReg::anErrorWhileOpeningAWindowIsShown_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("menu item") << false;
    QTest::newRow("toolbar button") << true;
}

void TestMDIVekReg::anErrorWhileOpeningAWindowIsShown()
{
    QFETCH(bool, fromToolbar);
    test::Messages messages;
    // The factory throws while the item's action is being handled. The exception must be caught
    // there and its text shown, since it can't travel on through Qt's event handling.
    registerWindow(QStringLiteral("frmFinReq"),
                   []() -> QWidget* { throw std::runtime_error("The window cannot be loaded."); });
    if (fromToolbar)
        m_main->toolbarButton(m_main->tbrMasters, QStringLiteral("FinReq"))->trigger();
    else
        m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    // As above, the stub returns before the first check. It is also the factory that the second
    // try at the end uses.
    registerWindow(QStringLiteral("frmFinReq"),
                   [] { return new StubWindow(QStringLiteral("frmFinReq"), false); });
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The window cannot be loaded.")});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(messages.last().title, kApplicationTitle);
    QVERIFY(m_main->mdiArea->subWindowList().isEmpty());
    // A failed opening must leave no entry behind, or the next try would bring forward a window
    // that doesn't exist.
    QVERIFY(!m_main->openInstance(QStringLiteral("frmFinReq")));
    // The next try opens the window.
    m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    // The same item works again without a new main window, so the error has not put it out of
    // action.
    QVERIFY(m_main->openInstance(QStringLiteral("frmFinReq")));
}

void TestMDIVekReg::childAtTheActiveWindow()
{
    // A frame far from the screen's corner.
    m_main->move(700, 500);
    // Both items open in the mode that uses the active child's place, so each can act as the
    // reference for the other.
    QAction* fin = m_main->menuItem(QStringLiteral("mnuFinRequirements"));
    QAction* exp = m_main->menuItem(QStringLiteral("mnuExpRequirements"));

    // No child open: the work area's top left, in view, and the window's own size.
    fin->trigger();
    QWidget* finReq = m_main->openInstance(QStringLiteral("frmFinReq"));
    auto* finSub = qobject_cast<QMdiSubWindow*>(finReq->parentWidget());
    // The main window was moved away from the screen's corner, so screen coordinates used by
    // mistake for work area ones would show here.
    QCOMPARE(finSub->pos(), QPoint(0, 0));
    QVERIFY(m_main->mdiArea->viewport()->rect().contains(finSub->geometry().center()));
    // The stub's width is 320 plus the 9 letters of its name: opening as a child must not stretch
    // or shrink it.
    QCOMPARE(finReq->size(), QSize(320 + 9, 180));

    // A second child lands exactly on the first.
    finSub->move(50, 40);
    // finSub is the active child at this moment, so its place (50, 40) is the one the new window
    // takes.
    exp->trigger();
    auto* expSub =
        qobject_cast<QMdiSubWindow*>(m_main->openInstance(QStringLiteral("frmExpReq"))->parentWidget());
    QCOMPARE(expSub->pos(), QPoint(50, 40));
    QCOMPARE(m_main->mdiArea->activeSubWindow(), expSub);

    // Choosing the first again moves it onto the active one and brings it forward.
    expSub->move(200, 100);
    // Now expSub is active at (200, 100), and the window that is already open moves there from
    // (50, 40).
    fin->trigger();
    QCOMPARE(m_main->openInstance(QStringLiteral("frmFinReq")), finReq);
    QCOMPARE(finSub->pos(), QPoint(200, 100));
    QCOMPARE(m_main->mdiArea->activeSubWindow(), finSub);
    QCOMPARE(g_constructed.value(QStringLiteral("frmFinReq")), 1);
    // Two items and three triggers still leave two children.
    QCOMPARE(m_main->mdiArea->subWindowList().size(), 2);
}

// A work-area window asked for by a free-standing window (the checklist by the inspection window)
// comes up as a window of its own owned by it. When that window closes, before it has shown any
// preview, the checklist stays open, shown and where it stands, owned by the main window.
void TestMDIVekReg::aWindowOpenedOverAFreeStandingOneStaysWhenItCloses()
{
    m_main->menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    // A guarded pointer, since the window is expected to be gone once it has closed.
    QPointer<QWidget> inspection = m_main->openInstance(QStringLiteral("frmInspectionDetails"));
    QVERIFY(inspection && inspection->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(inspection, test::kWaitMs));
    // The button gives the inspection window something to click, so that the request comes while
    // that window is the one in use.
    auto* ask = new QPushButton(QStringLiteral("Checklist"), inspection);
    inspection->layout()->addWidget(ask);
    // m_main is the receiver, so the connection ends when the main window goes.
    connect(ask, &QPushButton::clicked, m_main,
            [this] { m_main->openWindow(QStringLiteral("frmCheckListAfterInsp"), Mode::Child); });
    QTest::mouseClick(ask, Qt::LeftButton);
    QPointer<QWidget> list = m_main->openInstance(QStringLiteral("frmCheckListAfterInsp"));
    QVERIFY(list);
    // Mode::Child was asked for, yet the result is a window of its own: the mode gives way when
    // the request comes over a free-standing window.
    QVERIFY(list->isWindow());
    QCOMPARE(list->parentWidget(), inspection.data());
    QVERIFY(QTest::qWaitForWindowExposed(list, test::kWaitMs));
    // Taken before the owner closes, to compare with the place after the change of owner.
    const QRect place = list->geometry();

    QVERIFY(inspection->close());
    // Qt deletes children together with their parent. The checklist can outlive this moment only
    // if it was given to another owner first.
    VEK_TRY_VERIFY(!inspection);
    QVERIFY2(list, "the checklist opened over the inspection window closed with it");
    QVERIFY2(list->isVisible(), "the checklist opened over the inspection window was hidden with it");
    QVERIFY(list->isWindow());
    // Giving a widget a new parent hides it and can turn it into an embedded one, so visibility,
    // window state and place are each checked apart from the owner.
    QCOMPARE(list->parentWidget(), m_main.data());
    VEK_TRY_COMPARE(list->geometry(), place);
    QCOMPARE(m_main->openInstance(QStringLiteral("frmCheckListAfterInsp")), list.data());
}

void TestMDIVekReg::exitClosesLikeTheCloseBox()
{
    QAction* exit = m_main->menuItem(QStringLiteral("mnuRegistrationExit"));
    m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    m_main->menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    // The casts hold because registerStubs gives every window that is not modal a StubWindow.
    auto* child = static_cast<StubWindow*>(m_main->openInstance(QStringLiteral("frmFinReq")));
    auto* inspection = static_cast<StubWindow*>(m_main->openInstance(QStringLiteral("frmInspectionDetails")));

    // A child with unsaved changes refuses: neither the close box nor Exit ends the program.
    child->refuse = true;
    // A single refusal has to stop the whole close, and close() reports that by returning false.
    QVERIFY(!m_main->close());
    exit->trigger();
    // The pointer is tested first, so that a window that has gone fails the check instead of being
    // called.
    QVERIFY(m_main && m_main->isVisible());
    QVERIFY(child->isVisible());

    // So does the free-standing window.
    child->refuse = false;
    inspection->refuse = true;
    // The free-standing window is not in the work area, so asking the children alone would miss
    // its refusal.
    exit->trigger();
    QVERIFY(m_main && m_main->isVisible());
    QVERIFY(inspection->isVisible());

    inspection->refuse = false;
    exit->trigger();
    // The window may be deleted only after the event loop has run, hence the waiting check.
    VEK_TRY_VERIFY(!m_main); // closed and gone
}

void TestMDIVekReg::closingIsAllOrNothing_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<bool>("childRefuses");
    QTest::addColumn<bool>("freeStandingRefuses");
    // Four cases for each of the two ways out, eight rows in all. The first window opened never
    // refuses in any of them.
    for (const bool byExit : {false, true}) {
        const char* how = byExit ? "Exit" : "close box";
        QTest::addRow("%s: a clean child, a refusing child and a refusing free-standing window", how)
            << byExit << true << true;
        QTest::addRow("%s: only the free-standing window refuses", how) << byExit << false << true;
        QTest::addRow("%s: only the second child refuses", how) << byExit << true << false;
        QTest::addRow("%s: all clean", how) << byExit << false << false;
    }
}

void TestMDIVekReg::closingIsAllOrNothing()
{
    QFETCH(bool, byExit);
    QFETCH(bool, childRefuses);
    QFETCH(bool, freeStandingRefuses);
    // The clean child opens first, so that closing it first would be seen.
    m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    m_main->menuItem(QStringLiteral("mnuExpRequirements"))->trigger();
    m_main->menuItem(QStringLiteral("mnuTrans"), 16)->trigger();
    // Guarded pointers, because whether these windows still exist is the very thing the test asks
    // at its end.
    QPointer<QWidget> clean = m_main->openInstance(QStringLiteral("frmFinReq"));
    QPointer<QWidget> child = m_main->openInstance(QStringLiteral("frmExpReq"));
    QPointer<QWidget> inspection = m_main->openInstance(QStringLiteral("frmInspectionDetails"));
    QVERIFY(clean && child && inspection);
    // The flags are set after opening, so each row starts from the same three open windows.
    static_cast<StubWindow*>(child.data())->refuse = childRefuses;
    static_cast<StubWindow*>(inspection.data())->refuse = freeStandingRefuses;

    if (byExit)
        m_main->menuItem(QStringLiteral("mnuRegistrationExit"))->trigger();
    else
        m_main->close();

    if (childRefuses || freeStandingRefuses) {
        // Nothing closes: every window stays open and shown.
        QVERIFY(m_main && m_main->isVisible());
        // Both children are still in the work area; the inspection window stands outside it and is
        // checked in the loop below.
        QCOMPARE(m_main->mdiArea->subWindowList().size(), 2);
        for (const QPointer<QWidget>& w : {clean, child, inspection})
            QVERIFY(w && w->isVisible());
        // The main window also has to go on knowing its windows: an item chosen now must bring
        // this one forward.
        QCOMPARE(m_main->openInstance(QStringLiteral("frmFinReq")), clean.data());
    } else {
        VEK_TRY_VERIFY(!m_main);
        // The children and the free-standing window go together with the main window, and none may
        // be left over.
        VEK_TRY_VERIFY(!clean && !child && !inspection);
    }
}

void TestMDIVekReg::reportMenusGoToTheirHandlers()
{
    // The handlers keep a reference to this local list, so they must not stay registered after the
    // function; registering null further down removes them.
    QStringList calls;
    // A handler serves all the items of one name and is told which one was chosen by its index.
    const QStringList arrays{"mnu_MstRep",  "mnu_MISRep", "mnu_MISRep1",
                             "mnu_MISRep5", "mnuRegCtr",  "mnu_MISRep15"};
    for (const QString& a : arrays)
        registerReportMenu(a,
                           [&calls, a](int index) { calls << QStringLiteral("%1(%2)").arg(a).arg(index); });

    // Every item of the Reports menu the user can reach.
    std::function<void(QMenu*)> clickAll = [&](QMenu* m) {
        // An item with a submenu is entered, not triggered, so mnu_MISRep(0) never appears among
        // the calls. Hidden items and separators are passed over, which explains the gaps:
        // mnu_MstRep goes from 3 to 6 and from 6 to 11.
        for (QAction* a : m->actions()) {
            if (a->menu())
                clickAll(a->menu());
            else if (!a->isSeparator() && a->isVisible())
                a->trigger();
        }
    };
    clickAll(m_main->menu(QStringLiteral("mnuReports")));
    // The order is that of the menu, read depth first, so the items of the submenus come before
    // mnu_MISRep(16). The brackets around the list keep its commas from splitting the macro's
    // arguments.
    QCOMPARE(calls, (QStringList{"mnu_MstRep(0)",   "mnu_MstRep(1)",   "mnu_MstRep(2)",   "mnu_MstRep(3)",
                                 "mnu_MstRep(6)",   "mnu_MstRep(11)",  "mnu_MstRep(12)",  "mnu_MstRep(13)",
                                 "mnu_MstRep(14)",  "mnu_MISRep1(0)",  "mnu_MISRep1(1)",  "mnu_MISRep1(2)",
                                 "mnu_MISRep1(3)",  "mnu_MISRep1(4)",  "mnu_MISRep1(6)",  "mnu_MISRep1(7)",
                                 "mnu_MISRep1(8)",  "mnu_MISRep1(9)",  "mnu_MISRep1(10)", "mnu_MISRep5(2)",
                                 "mnu_MISRep5(3)",  "mnuRegCtr(0)",    "mnuRegCtr(1)",    "mnuRegCtr(2)",
                                 "mnuRegCtr(5)",    "mnu_MISRep15(2)", "mnu_MISRep15(3)", "mnu_MISRep15(4)",
                                 "mnu_MISRep15(5)", "mnu_MISRep(16)",  "mnu_MISRep(17)",  "mnu_MISRep(18)",
                                 "mnu_MISRep(19)",  "mnu_MISRep(20)",  "mnu_MISRep(21)",  "mnu_MISRep(22)"}));

    // Without a handler an item does nothing.
    for (const QString& a : arrays)
        registerReportMenu(a, nullptr);
    // Emptied so that a handler that was still registered would be noticed.
    calls.clear();
    test::Messages messages;
    m_main->menuItem(QStringLiteral("mnu_MISRep"), 16)->trigger();
    QVERIFY(calls.isEmpty());
    QCOMPARE(messages.count(), 0);
}

void TestMDIVekReg::helpOpensAtTheContextPage()
{
    // The directory and the pages in it are removed when the test ends, so nothing of this help is
    // left for another test.
    QTemporaryDir dir;
    auto write = [&dir](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("index.html", "<html><head><title>Contents</title></head><body>Contents</body></html>");
    write("menus.html",
          "<html><head><title>Menus</title></head><body><a name=\"help\">Help menu</a></body></html>");
    // Each line maps a context number to a page and, after the hash sign, a place on it: 10001
    // leads to "help" in menus.html.
    write("contexts.map", "# context page\n10001 menus.html#help\n");
    help::setHelpFile(dir.filePath(QStringLiteral("index.html")));
    // Gives an empty name when no viewer is open, so that a comparison fails instead of using a
    // null pointer.
    auto page = [] { return help::openViewer() ? help::openViewer()->currentPage().fileName() : QString(); };
    auto fragment = [] {
        return help::openViewer() ? help::openViewer()->currentPage().fragment() : QString();
    };

    m_main->menuItem(QStringLiteral("mnuHelpContent"))->trigger();
    QCOMPARE(page(), QStringLiteral("index.html"));
    QCOMPARE(help::openViewer()->windowTitle(), QStringLiteral("Contents"));
    // Moves the viewer to another page first. Otherwise it would still show index.html and the
    // next check would prove nothing.
    help::openViewer()->showPage(QUrl::fromLocalFile(dir.filePath(QStringLiteral("menus.html"))));
    m_main->menuItem(QStringLiteral("mnuRegistrationHelp"))->trigger();
    QCOMPARE(page(), QStringLiteral("index.html"));

    // F1 while "&Contents" is highlighted opens its topic.
    QMenu* helpMenu = m_main->menu(QStringLiteral("mnuRegHelp"));
    // F1 in a menu asks about the highlighted item, so one has to be highlighted without a mouse.
    helpMenu->setActiveAction(m_main->menuItem(QStringLiteral("mnuHelpContent")));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The event is delivered directly and handled before the call returns, so its accepted flag
    // can be read afterwards.
    QCoreApplication::sendEvent(helpMenu, &f1);
    QCOMPARE(page(), QStringLiteral("menus.html"));
    QCOMPARE(fragment(), QStringLiteral("help"));
    QVERIFY(f1.isAccepted());

    // The Help button sends F1 to the window in front: its context, else the contents.
    QWidget* child = m_main->openWindow(QStringLiteral("frmProbe"), Mode::Child);
    // The probe has no topic of its own, so it gets the context that leads to menus.html; the page
    // shown then tells which window was asked.
    help::setContextId(child, 10001);
    QApplication::setActiveWindow(m_main);
    child->setFocus();
    // The button's F1 goes where the focus is, so the click has to wait until the focus has
    // arrived.
    VEK_TRY_COMPARE(QApplication::focusWidget(), child);
    QTest::mouseClick(m_main->tbrActivities->widgetForAction(
                          m_main->toolbarButton(m_main->tbrActivities, QStringLiteral("Help"))),
                      Qt::LeftButton);
    QCOMPARE(page(), QStringLiteral("menus.html"));
    // The main window in front leads to no special topic and falls back to the contents. The Help
    // button of the other toolbar is used here, so both are covered.
    m_main->setFocus();
    VEK_TRY_COMPARE(QApplication::focusWidget(), m_main.data());
    QTest::mouseClick(m_main->tbrMasters->widgetForAction(
                          m_main->toolbarButton(m_main->tbrMasters, QStringLiteral("Help"))),
                      Qt::LeftButton);
    QCOMPARE(page(), QStringLiteral("index.html"));
    // Closed so that the viewer found next is one opened from the dialog.
    help::openViewer()->close();

    // F1 in a modal window: the viewer belongs to that window, so that it takes input.
    {
        test::Dialogs dialogs;
        QWidget* modal = nullptr;
        QWidget* owner = nullptr;
        dialogs.then([&](QDialog* d) {
            modal = d;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            // Sent while the dialog is still running; input to a viewer outside it would be
            // blocked at this time.
            QCoreApplication::sendEvent(d, &key);
            // Read here, because the dialog and a viewer it owns may be gone once the trigger
            // returns. After that only the two addresses are compared.
            owner = help::openViewer() ? help::openViewer()->parentWidget() : nullptr;
            return int(QDialog::Accepted);
        });
        m_main->menuItem(QStringLiteral("mnuVEKAbout"))->trigger();
        // Without this check two null pointers would compare as equal, and a dialog that never
        // came up would pass.
        QVERIFY(modal);
        QCOMPARE(owner, modal);
    }

    // A missing help file is reported.
    test::Messages messages;
    // No such file was written. One message in all is expected from naming it and trying to open
    // it, and its text has to tell which file is meant.
    help::setHelpFile(dir.filePath(QStringLiteral("missing.html")));
    m_main->menuItem(QStringLiteral("mnuHelpContent"))->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QVERIFY(messages.last().text.contains(QLatin1String("missing.html")));
}

void TestMDIVekReg::aboutBoxIsModal()
{
    test::Dialogs dialogs;
    QString seen;
    dialogs.then([&seen, this](QDialog* d) {
        // Stays empty if no dialog comes up, and lacks the suffix if it is not modal or belongs to
        // another window; either way the comparison fails.
        seen = d->objectName() + (d->isModal() && d->parentWidget() == m_main ? " owned" : "");
        return int(QDialog::Accepted);
    });
    m_main->menuItem(QStringLiteral("mnuVEKAbout"))->trigger();
    QCOMPARE(seen, QStringLiteral("frmAbout owned"));
}

void TestMDIVekReg::screenshot()
{
    m_main->showMaximized();
    m_main->resize(1280, 800);
    // Two child windows are opened so that the picture shows the work area in use.
    m_main->menuItem(QStringLiteral("mnuFinRequirements"))->trigger();
    m_main->menuItem(QStringLiteral("mnuTrans"), 5)->trigger();
    // Lets the layout and painting finish before the window is drawn into a picture.
    test::settle();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // Creates the directory next to the program if it isn't there; an existing one is no error.
    QDir().mkpath(dir);
    QVERIFY(m_main->grab().save(dir + QStringLiteral("/MDIVekReg.png")));
    for (const char* name : {"mnuRegMaster", "mnuTransMain", "mnuReports", "mnuRegHelp"}) {
        QMenu* m = m_main->menu(QString::fromLatin1(name));
        // The menus are drawn without being opened, so they have to be given their full size
        // first.
        m->adjustSize();
        QVERIFY(m->grab().save(dir + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    }
    // This submenu belongs to an indexed item and is therefore looked up by name and index, not in
    // the loop above.
    QMenu* mis = m_main->menu(QStringLiteral("mnuRep"), 5);
    mis->adjustSize();
    QVERIFY(mis->grab().save(dir + QStringLiteral("/mnuRep5.png")));

    // The program's own help, as F1 shows it.
    help::setHelpFile(QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html"));
    m_main->menuItem(QStringLiteral("mnuHelpContent"))->trigger();
    QVERIFY(help::openViewer());
    // A viewer can open and still have nothing to show, so the text of the page is checked as
    // well.
    QVERIFY(!help::openViewer()->browser()->toPlainText().isEmpty());
    QVERIFY(help::openViewer()->grab().save(dir + QStringLiteral("/help.png")));
}

// The generated meta-object code follows because the test class is defined in this source file and
// not in a header.
VEK_TEST_MAIN(TestMDIVekReg)
#include "tst_mdivekreg.moc"
