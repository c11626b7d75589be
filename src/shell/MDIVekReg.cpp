/*
 * Runs the program's main window: it builds the menus and two toolbars, opens the other windows
 * and settles whether the program may close. A menu item leads to a Target (a window's class name
 * and a mode), which runTarget() passes to openWindow() and on to the modal, work-area or
 * free-standing way of showing it; toolbar buttons trigger the matching menu items, so the menus
 * must be built first. Open windows are kept in m_open by lower-case class name, which keeps one
 * instance per class. Report items go by array name and index to registered handlers.
 */
#include "MDIVekReg.h"

#include "ComMod.h"
#include "Main.h"
#include "WindowRegistry.h"
#include "frmAbout.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OwnedWindows.h"
#include "platform/ui/WindowStates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

namespace {

// Dynamic properties put on actions and menus. The index tells apart items that share one object
// name; an item without an index lacks the property altogether, and the look-ups test for that.
const char* const kIndexProperty = "vekIndex";
const char* const kKeyProperty = "vekKey";

const QString kCaption = QStringLiteral("VEK Registration System");
// The help context of the "&Contents" item: the topic F1 opens while the item is highlighted.
constexpr int kContentsHelpContext = 10001;

// A function-local static is created on first use, so no start-up order matters. The QPointer
// turns null by itself when the window is destroyed, so mainWindow() cannot return a dangling
// pointer.
QPointer<MDIVekReg>& theMainWindow()
{
    static QPointer<MDIVekReg> w;
    return w;
}

using Mode = MDIVekReg::OpenMode;

// Asks a window whether it may close, without closing it. A window with an invokable
// `bool queryClose()` answers there; any other widget answers through its close event, whose
// handler only accepts or refuses (a refusing window shows its own message). A dialog without
// queryClose() may close: its close event would close it.
bool mayClose(QWidget* window)
{
    bool ok = true;
    // The method is looked up first because invoking a missing one makes Qt print a warning. The
    // direct connection runs it at once, so `ok` holds the answer on return; if the invocation
    // fails, the ways below decide.
    if (window->metaObject()->indexOfMethod("queryClose()") >= 0 &&
        QMetaObject::invokeMethod(window, "queryClose", Qt::DirectConnection, Q_RETURN_ARG(bool, ok)))
        return ok;
    if (qobject_cast<QDialog*>(window))
        return true;
    // The event is sent by hand instead of calling close(), which would also hide the window and
    // perhaps delete it. A new QCloseEvent starts out accepted, so a window whose handler leaves
    // it alone agrees to close.
    QCloseEvent ask;
    QCoreApplication::sendEvent(window, &ask);
    return ask.isAccepted();
}

// Icons of the toolbars: a rounded tile in the colour of its toolbar with a short sign.
QIcon toolIcon(const QString& sign, const QColor& colour)
{
    QIcon icon;
    // Each size is painted anew rather than scaled from one picture, which keeps the border one
    // pixel wide and the sign sharp at every size.
    for (const int size : {16, 20, 24, 32, 40, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel pen on whole pixels: at size 16 the tile runs
        // from 0.5 to 15.5, so the border is neither blurred nor cut off.
        const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, colour.lighter(135));
        fill.setColorAt(1, colour.darker(115));
        p.setPen(QPen(colour.darker(160), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, size / 5.0, size / 5.0);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // Longer signs get smaller letters so that they fit the tile. At size 32 one letter is 19
        // pixels high, two are 14 and three or more are 10, the fraction being dropped by the
        // conversion to int.
        f.setPixelSize(sign.size() > 2 ? size * 0.34 : sign.size() == 2 ? size * 0.46 : size * 0.62);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, sign);
        // Painting is ended explicitly because the painter's destructor would run only at the end
        // of the loop body, after the pixmap has been copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The icon recipe of one toolbar button. The key must be spelled exactly as in the call that adds
// the button, otherwise iconFor() falls back to its default look.
struct ButtonLook
{
    const char* key;
    const char* sign;
    QRgb colour;
};

// Red, green and blue without an alpha byte. The QColor constructor for QRgb ignores alpha, so
// these still paint opaque.
constexpr QRgb kMasterColour = 0x2f6db5;
constexpr QRgb kCriteriaColour = 0x6a4fb0;
constexpr QRgb kRequirementColour = 0x1d8a8a;
constexpr QRgb kSystemColour = 0x5d6d7e;
constexpr QRgb kIntakeColour = 0x2e8b45;
constexpr QRgb kPeopleColour = 0xb0781f;
constexpr QRgb kDecisionColour = 0xa3324a;
constexpr QRgb kHelpColour = 0xd08a00;

const ButtonLook kLooks[] = {
    {"Cat", "Ca", kMasterColour},
    {"Type", "Ty", kMasterColour},
    {"Class", "Cl", kMasterColour},
    {"Qualification", "Q", kMasterColour},
    {"CritGrp", "CG", kCriteriaColour},
    {"CritDet", "CD", kCriteriaColour},
    {"MinCritWts", "W", kCriteriaColour},
    {"DirMinQlf", "DQ", kRequirementColour},
    {"ClassLmt", "CL", kRequirementColour},
    {"FinReq", "F", kRequirementColour},
    {"ExpReq", "E", kRequirementColour},
    {"ChkLstGrp", "CK", kSystemColour},
    {"CtrlNum", "#", kSystemColour},
    {"System Users", "U", kSystemColour},
    {"Help", "?", kHelpColour},
    {"RecApplFrms", "Rc", kIntakeColour},
    {"ChkEntry", "CE", kIntakeColour},
    {"Temp", "T", kIntakeColour},
    {"FU", "FU", kIntakeColour},
    {"PerBio", "PB", kPeopleColour},
    {"PerBioSt", "PS", kPeopleColour},
    {"Insp", "In", kDecisionColour},
    {"BrdSub", "BS", kDecisionColour},
    {"MBEntry", "MB", kDecisionColour},
    {"DelCont", "D", kDecisionColour},
    {"FileMvt", "FM", kPeopleColour},
};

// Searches the table in order and compares case-sensitively: "Help" gives the sign "?". A key with
// no entry still gets an icon, its first letter on the system colour, so a new button is never
// blank.
QIcon iconFor(const QString& key)
{
    for (const ButtonLook& look : kLooks)
        if (key == QLatin1String(look.key))
            return toolIcon(QString::fromLatin1(look.sign), QColor(look.colour));
    return toolIcon(key.left(1), QColor(kSystemColour));
}

} // namespace

// Null until the constructor has nearly finished and again after the window is destroyed, so code
// that may run outside that time has to test the result.
MDIVekReg* mainWindow()
{
    return theMainWindow();
}

QIcon programIcon()
{
    return toolIcon(QStringLiteral("VEK"), QColor(0x1f, 0x4e, 0x8c));
}

MDIVekReg::MDIVekReg(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIVekReg"));
    // Closing the window deletes it, so it has to be created with new and must not be used after a
    // successful close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());
    resize(1024, 720);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QApplication::palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea);

    // The menus come before the toolbars because buildToolbars() finds the menu items by name and
    // stores pointers to them.
    buildMenus();
    // Within each menu an access key reaches one item.
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            makeAccessKeysUnique(top->menu());
    buildToolbars();
    // The report control of the report library, and the common dialog (the program's dialogs
    // go through the message-box and dialog services; it stays unused).
    crptVekReg = registeredReportControl();
    cdVekReg = new QObject(this);
    cdVekReg->setObjectName(QStringLiteral("cdVekReg"));
    // A filter on the application sees key presses for widgets in every window, which lets
    // eventFilter() answer F1 wherever the focus is.
    qApp->installEventFilter(this);

    // Set only after the menus and toolbars exist, so that mainWindow() does not hand out a
    // half-built frame.
    theMainWindow() = this;
    gblnMainLoaded = true;
}

MDIVekReg::~MDIVekReg()
{
    // The filter comes off before the base destructors delete the child widgets, since events sent
    // meanwhile would otherwise still be passed to a frame that is partly destroyed.
    qApp->removeEventFilter(this);
    gblnMainLoaded = false;
}

// ---------------------------------------------------------------------------------------------
// Menus

QMenu* MDIVekReg::addMenu(QMenu* parent, const QString& name, int index, const QString& caption)
{
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    // Name and index go on both the menu and its action, because menu() searches the QMenu objects
    // while menuItem() searches the QAction objects. A negative index leaves the property unset,
    // which marks the menu as having none.
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    if (index >= 0) {
        m->setProperty(kIndexProperty, index);
        m->menuAction()->setProperty(kIndexProperty, index);
    }
    m->installEventFilter(this);
    return m;
}

QAction* MDIVekReg::addItem(QMenu* menu, const QString& name, int index, const QString& caption)
{
    return addItem(menu, name, index, caption, Target());
}

QAction* MDIVekReg::addItem(QMenu* menu, const QString& name, int index, const QString& caption,
                            const Target& target)
{
    // The frame is the parent because QMenu::addAction() takes no ownership of an existing action.
    // Being a descendant of the frame also makes the action reachable by the findChildren() call
    // in menuItem().
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (index >= 0)
        a->setProperty(kIndexProperty, index);
    menu->addAction(a);
    // Items that open no window are left out. Looking one up later gives a default Target with an
    // empty window name, which runTarget() ignores.
    if (!target.window.isEmpty())
        m_targets.insert(a, target);
    return a;
}

QAction* MDIVekReg::addSeparator(QMenu* menu, const QString& name, int index)
{
    // A separator is added as an ordinary item first, so it carries a name and an index too and
    // takes its own place in an indexed group: menuItem("mnuTrans", 4) finds one.
    QAction* a = addItem(menu, name, index, QString());
    a->setSeparator(true);
    return a;
}

void MDIVekReg::addReportItem(QMenu* menu, const QString& array, int index, const QString& caption,
                              bool hidden)
{
    // A hidden report item is still built and connected, so menuItem() finds it and
    // setVisible(true) is enough to bring it back. The lambda keeps its own copies of the array
    // name and index, as the arguments are gone by the time the item is clicked.
    QAction* a = addItem(menu, array, index, caption);
    a->setVisible(!hidden);
    connect(a, &QAction::triggered, this, [this, array, index] { dispatchReport(array, index); });
}

void MDIVekReg::buildMenus()
{
    // Adds an item whose click opens its window, modally unless a mode is given. The target is
    // looked up in m_targets at the moment of the click; without a window name nothing is stored
    // there and the click has no effect.
    auto item = [this](QMenu* m, const char* name, const char* caption, const char* window = nullptr,
                       Mode mode = Mode::Modal) {
        QAction* a = addItem(m, QString::fromLatin1(name), -1, QString::fromUtf8(caption),
                             Target{window ? QString::fromLatin1(window) : QString(), mode});
        connect(a, &QAction::triggered, this, [this, a] { runTarget(m_targets.value(a)); });
        return a;
    };
    auto hide = [](QAction* a) { a->setVisible(false); };

    // Masters
    QMenu* masters = addMenu(nullptr, QStringLiteral("mnuRegMaster"), -1, QStringLiteral("&Masters"));
    item(masters, "mnuContracCat", "&ContractorCategory", "frmCntrctCategory");
    item(masters, "mnuContrcTypes", "Contractor &Types", "frmContractorType");
    item(masters, "mnuContrcClass", "Contractor C&lass", "frmCntrctClass");
    item(masters, "mnuQualificationMaster", "&Qualification Master", "frmQualificationMaster");
    addSeparator(masters, QStringLiteral("mnuSep1"));
    item(masters, "mnuCountry", "Country", "frmCountryMaster");
    item(masters, "mnuRegion", "Region", "frmRegion");
    item(masters, "mnuCritGrpDtlAfterInsp", "Criteria Group Detail-After Inspection", "frmAfterInspMaster");
    hide(item(masters, "mnuMCompRegStatus", "Company Registration Status"));
    addSeparator(masters, QStringLiteral("mnuse"));
    QMenu* criteria = addMenu(masters, QStringLiteral("mnuClassCriteria"), -1, QStringLiteral("&Criteria"));
    item(criteria, "mnuClassCritMstr", "Criteria  &Group Master", "frmCriteriaMaster");
    item(criteria, "mnuClassCritDetail", "Criteria Group &Details", "frmCriteriaDetails");
    item(masters, "mnuIndExp", "Experience C&ondition Master", "frmIndExp", Mode::Child);
    item(masters, "mnuAmountLimit", "Class &Limit Per Contract", "frmTypeClassAmountLimitPerContract",
         Mode::ChildAtActive);
    item(masters, "mnuFinRequirements", "&Financial Requirements", "frmFinReq", Mode::ChildAtActive);
    item(masters, "mnuExpRequirements", "&Experience Requirements", "frmExpReq", Mode::ChildAtActive);
    item(masters, "mnuMinCritWt", "Minimum Criteria &Weights", "frmRegCriteriaWeights", Mode::ChildAtActive);
    addSeparator(masters, QStringLiteral("mnuSep2"));
    item(masters, "mnuMinTechQlfDirector", "Directors' Min. &Tech. Qualification", "frmMinTechQlfDirector",
         Mode::ChildAtActive);
    item(masters, "mnuChkLstGrpDtl", "Checklist Group &Details", "frmChecklistGroupDetail");
    addSeparator(masters, QStringLiteral("mnuBar2"));
    item(masters, "mnuMasDoc", "Document Master", "frmDocumentMaster");
    hide(item(masters, "mnuRegApplType", "Application Type Master", "frmAppLType", Mode::Child));
    hide(item(masters, "mnuregStatusMstr", "Registration Status Master", "frmRegStatus", Mode::Child));
    hide(item(masters, "mnuRegCntrctStatus", "Contractor Status Master", "frmCntctStatus", Mode::Child));
    hide(item(masters, "mnuApplStatusMstr", "Application &Status Master"));
    item(masters, "mnuregCntrlMstr", "Control Number", "frmControl");
    addSeparator(masters, QStringLiteral("mnuBar3"));
    // Added without the `item` helper because it runs a handler of its own instead of opening a
    // window. The three Help items are made the same way.
    QAction* exit = addItem(masters, QStringLiteral("mnuRegistrationExit"), -1, QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &MDIVekReg::mnuRegistrationExit_Click);

    // Transaction: one control array, sparse indexes.
    QMenu* trans = addMenu(nullptr, QStringLiteral("mnuTransMain"), -1, QStringLiteral("&Transaction"));
    // One row of the Transaction menu. The caption "-" makes a separator, and a null window makes
    // an item that opens nothing.
    struct TransItem
    {
        int index;
        const char* caption;
        const char* window;
        Mode mode;
    };
    // The index is the identity of a row, not its position: m_transTargets and the toolbar table
    // in buildToolbars() both refer to it. Renumbering row 5, for example, would cut the
    // "ChkEntry" button off from its menu item.
    const TransItem transItems[] = {
        {1, "&Receive Application Form", "frmReceiveApplForm", Mode::Child},
        {4, "-", nullptr, Mode::Modal},
        {5, "&Check List Entry", "frmCheckListEntry", Mode::ChildAtActive},
        {7, "-", nullptr, Mode::Modal},
        {10, "&Temp Reg. Data Entry", "frmTempRegApplicantDetails", Mode::Modal},
        {11, "&New Reg. / Upgrade Data Entry", "frmFstRegUpgrdApplicantDetails", Mode::Modal},
        {12, "Personal &Biodata(Dir/Part)", "frmPersonalBioData", Mode::Modal},
        {13, "Personal Biodata(&Staff)", "frmPerBioDataStaff", Mode::Modal},
        {15, "-", nullptr, Mode::Modal},
        {16, "&Inspection && Evaluation", "frmInspectionDetails", Mode::FreeStanding},
        {17, "&Popup Criteria Form", nullptr, Mode::Modal},
        {18, "&Board Paper Submission", "frmMBSub", Mode::ChildAtActive},
        {19, "&Management/Board Entry", "frmMgmtBoardApproval", Mode::ChildAtActive},
        {20, "&Registered Contractors Details", "frmRegContDet", Mode::Modal},
        {21, "Contractor &Voluntary Deletion", "frmCntrctDRS", Mode::Modal},
        {22, "&Deletion of Contractor", "frmDeletionProcess", Mode::ChildAtActive},
        {23, "Deletion of Temporary Contractors", "frmTempRegCtrDel", Mode::Modal},
        {25, "-", nullptr, Mode::Modal},
        {30, "&File Movement Register", "frmFileMovementReg", Mode::Modal},
        {31, "Contractor Status", nullptr, Mode::Modal},
        {32, "-", nullptr, Mode::Modal},
        {33, "Contractors Basic Info Change", "frmChangeInfo", Mode::Modal},
        {34, "Transfer Contractor Information", "frmTransCtrDet", Mode::Modal},
    };
    const QString transName = QStringLiteral("mnuTrans");
    for (const TransItem& t : transItems) {
        if (qstrcmp(t.caption, "-") == 0) {
            addSeparator(trans, transName, t.index);
            continue;
        }
        const Target target{t.window ? QString::fromLatin1(t.window) : QString(), t.mode};
        QAction* a = addItem(trans, transName, t.index, QString::fromUtf8(t.caption), target);
        // Kept by index as well as by action, so that mnuTrans_Click() can open the window from
        // the number alone.
        if (!target.window.isEmpty())
            m_transTargets.insert(t.index, target);
        // The lambda needs a copy of its own: `t` refers to a row of a local table that is gone
        // when the item is clicked.
        const int index = t.index;
        connect(a, &QAction::triggered, this, [this, index] { mnuTrans_Click(index); });
    }
    // Rows 17 and 31 must stay in the table above, because the result of menuItem() is used here
    // without a null test.
    menuItem(transName, 17)->setVisible(false);
    menuItem(transName, 17)->setEnabled(false);
    menuItem(transName, 31)->setVisible(false);

    // Reports: the items go to the handlers of the reports subsystem with their index.
    QMenu* reports = addMenu(nullptr, QStringLiteral("mnuReports"), -1, QStringLiteral("&Reports"));
    // The entries directly under Reports form one group: sub-menu 0, separator 2 and sub-menu 5
    // share this name and are told apart by the index alone.
    const QString rep = QStringLiteral("mnuRep");
    QMenu* master = addMenu(reports, rep, 0, QStringLiteral("&Master Reports"));
    {
        // The array name selects the report handler and the index is handed to it, so both are a
        // contract with that handler and the gaps in the numbering have to stay. "Class Limit",
        // for example, arrives as "mnu_MstRep" with 12.
        const QString a = QStringLiteral("mnu_MstRep");
        addReportItem(master, a, 0, QStringLiteral("Contractor Categories"));
        addReportItem(master, a, 1, QStringLiteral("Contractor Type"));
        addReportItem(master, a, 2, QStringLiteral("Contractor Classes"));
        addReportItem(master, a, 3, QStringLiteral("Qualifications"));
        addSeparator(master, a, 5);
        addReportItem(master, a, 6, QStringLiteral("Criteria Group && Details"));
        addReportItem(master, a, 7, QStringLiteral("Criteria Constraints"), true);
        addReportItem(master, a, 8, QStringLiteral("Minimum Criteria (Weight) Requirements"), true);
        addSeparator(master, a, 10);
        addReportItem(master, a, 11, QStringLiteral("Directors Minimum Tech. Qualification"));
        addReportItem(master, a, 12, QStringLiteral("Class Limit"));
        addReportItem(master, a, 13, QStringLiteral("Finance Requirements"));
        addReportItem(master, a, 14, QStringLiteral("Experience Requirements"));
        addReportItem(master, a, 15, QStringLiteral("Checklist Group Details"), true);
    }
    addSeparator(reports, rep, 2);
    QMenu* mis = addMenu(reports, rep, 5, QStringLiteral("M&IS Reports"));
    {
        // This group mixes two kinds of entry: 0, 5, 10 and 15 are sub-menus, while 16 to 22 are
        // reports. The items inside each sub-menu carry an array name of their own, so an index
        // such as 0 can occur in several of them without a clash.
        const QString a = QStringLiteral("mnu_MISRep");
        QMenu* details = addMenu(mis, a, 0, QStringLiteral("Application Details"));
        const QString a1 = QStringLiteral("mnu_MISRep1");
        addReportItem(details, a1, 0, QStringLiteral("Applications Submitted"));
        addReportItem(details, a1, 1, QStringLiteral("Temp. Applications Submitted"));
        addReportItem(details, a1, 2, QStringLiteral("New Applications Submitted"));
        addReportItem(details, a1, 3, QStringLiteral("Upgrading Applications Submitted"));
        addReportItem(details, a1, 4, QStringLiteral("Review Applications"));
        addSeparator(details, a1, 5);
        addReportItem(details, a1, 6, QStringLiteral("Category wise Applications"));
        addReportItem(details, a1, 7, QStringLiteral("Contractor Type wise Applications"));
        addReportItem(details, a1, 8, QStringLiteral("Class wise Applications"));
        addReportItem(details, a1, 9, QStringLiteral("Multiple Applications"));
        addReportItem(details, a1, 10, QStringLiteral("Applicant Query"));

        QMenu* status = addMenu(mis, a, 5, QStringLiteral("Application Status"));
        const QString a5 = QStringLiteral("mnu_MISRep5");
        addReportItem(status, a5, 0, QStringLiteral("Check List Status"), true);
        addReportItem(status, a5, 1, QStringLiteral("Board Papers"), true);
        addReportItem(status, a5, 2, QStringLiteral("Applicant Status"));
        addReportItem(status, a5, 3, QStringLiteral("Summary Of Shortfalls"));

        QMenu* registered = addMenu(mis, a, 10, QStringLiteral("Registered Contractors"));
        const QString ar = QStringLiteral("mnuRegCtr");
        addReportItem(registered, ar, 0, QStringLiteral("List of &Registered Contractors"));
        addReportItem(registered, ar, 1, QStringLiteral("&Multiple Registration"));
        addReportItem(registered, ar, 2, QStringLiteral("&Certificates Issued"));
        addReportItem(registered, ar, 3, QStringLiteral("&Enforcement Issues"), true);
        addReportItem(registered, ar, 4, QStringLiteral("&Legal Case Issues"), true);
        addReportItem(registered, ar, 5, QStringLiteral("Contractors Query"));

        QMenu* deletion = addMenu(mis, a, 15, QStringLiteral("Deletion"));
        const QString a15 = QStringLiteral("mnu_MISRep15");
        addReportItem(deletion, a15, 0, QStringLiteral("Reminders Issued"), true);
        addReportItem(deletion, a15, 1, QStringLiteral("Contractors responded"), true);
        addReportItem(deletion, a15, 2, QStringLiteral("CONTRACTORS DELETED"));
        addReportItem(deletion, a15, 3, QStringLiteral("CONTRACTOR SUSPENDED"));
        addReportItem(deletion, a15, 4, QStringLiteral("CONTRACTOR REINSTATED"));
        addReportItem(deletion, a15, 5, QStringLiteral("CONTRACTOR VOLUNTARY DELETION"));

        // Back in the outer group: these reports are dispatched under "mnu_MISRep", not under the
        // name of the sub-menu built just before.
        addReportItem(mis, a, 16, QStringLiteral("&Stale Applications"));
        addReportItem(mis, a, 17, QStringLiteral("Contractor Details"));
        addReportItem(mis, a, 18, QStringLiteral("Contractors Report Query"));
        addReportItem(mis, a, 19, QStringLiteral("Applicant Report Query"));
        addReportItem(mis, a, 20, QStringLiteral("File Movements"));
        addReportItem(mis, a, 21, QStringLiteral("Application / Contractor Details"));
        addReportItem(mis, a, 22, QStringLiteral("Query And Report Generation"));
    }

    // Help
    QMenu* helpMenu = addMenu(nullptr, QStringLiteral("mnuRegHelp"), -1, QStringLiteral("&Help"));
    QAction* about = addItem(helpMenu, QStringLiteral("mnuVEKAbout"), -1, QStringLiteral("&About"));
    connect(about, &QAction::triggered, this, &MDIVekReg::mnuVEKAbout_Click);
    QAction* contents = addItem(helpMenu, QStringLiteral("mnuHelpContent"), -1, QStringLiteral("&Contents"));
    // The context is read by eventFilter() when F1 is pressed on the highlighted item. A click on
    // the item does not use it.
    help::setContextId(contents, kContentsHelpContext);
    connect(contents, &QAction::triggered, this, &MDIVekReg::mnuHelpContent_Click);
    QAction* online =
        addItem(helpMenu, QStringLiteral("mnuRegistrationHelp"), -1, QStringLiteral("&On-Line Help"));
    connect(online, &QAction::triggered, this, &MDIVekReg::mnuRegistrationHelp_Click);
}

// ---------------------------------------------------------------------------------------------
// Toolbars

void MDIVekReg::addButton(QToolBar* toolbar, const QString& key, const QString& tooltip)
{
    // The toolbar owns the action. No click handler is connected here: the toolbar's
    // actionTriggered signal reports every button, and buttonClick() reads the key property to
    // tell which one it was.
    auto* a = new QAction(iconFor(key), tooltip, toolbar);
    a->setObjectName(key);
    a->setToolTip(tooltip);
    a->setProperty(kKeyProperty, key);
    toolbar->addAction(a);
}

void MDIVekReg::addToolbarSeparator(QToolBar* toolbar)
{
    toolbar->addSeparator();
}

void MDIVekReg::buildToolbars()
{
    tbrMasters = new QToolBar(QStringLiteral("Master"), this);
    tbrMasters->setObjectName(QStringLiteral("tbrMasters"));
    tbrActivities = new QToolBar(QStringLiteral("Transaction"), this);
    tbrActivities->setObjectName(QStringLiteral("tbrActivities"));
    for (QToolBar* t : {tbrMasters, tbrActivities}) {
        t->setIconSize(QSize(22, 22));
        t->setMinimumHeight(22);
    }

    auto sep = [this](QToolBar* t) { addToolbarSeparator(t); };
    auto btn = [this](QToolBar* t, const char* key, const char* tip) {
        addButton(t, QString::fromLatin1(key), QString::fromLatin1(tip));
    };
    QToolBar* m = tbrMasters;
    sep(m);
    btn(m, "Cat", "Contractor Category");
    btn(m, "Type", "Contractor Type");
    btn(m, "Class", "Contractor Class");
    btn(m, "Qualification", "Qualification");
    sep(m);
    btn(m, "CritGrp", "Criteria Group");
    btn(m, "CritDet", "Criteria Details");
    sep(m);
    btn(m, "MinCritWts", "Minimum Criteria Weights");
    btn(m, "DirMinQlf", "Directors Minimum Technical Qualification");
    btn(m, "ClassLmt", "ClassLimit per Contract");
    btn(m, "FinReq", "Financial Requirements");
    btn(m, "ExpReq", "Experience Requirements");
    sep(m);
    btn(m, "ChkLstGrp", "CheckList Group Details");
    btn(m, "CtrlNum", "Control Number");
    btn(m, "System Users", "System Users");
    sep(m);
    btn(m, "Help", "Help");

    QToolBar* t = tbrActivities;
    sep(t);
    btn(t, "RecApplFrms", "Recieve Application Forms");
    sep(t);
    btn(t, "ChkEntry", "CheckList Entry");
    sep(t);
    btn(t, "Temp", "Temporary Registration Entry");
    btn(t, "FU", "New /Upgrade Registration Data Entry");
    btn(t, "PerBio", "Personal BioData(Dir/Partners/ShareHolders)");
    btn(t, "PerBioSt", "Personal Bio Data(Staff)");
    sep(t);
    btn(t, "Insp", "Inspection And Evaluation");
    btn(t, "BrdSub", "Board Paper Submission(Management/Board)");
    btn(t, "MBEntry", "Approval by Management/Board");
    sep(t);
    btn(t, "DelCont", "Deletion of Contractors");
    sep(t);
    btn(t, "FileMvt", "File Movement Register");
    sep(t);
    btn(t, "Help", "Help");

    // Each button does what its menu item does.
    const struct
    {
        const char* key;
        const char* item;
        // -1 selects an item that has no index, which is how menuItem() reads a negative number.
        int index;
    } sameAs[] = {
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
    // Pointers to the actions are stored, so a click needs no further search. A name that
    // menuItem() does not find would be stored as null, and its button would then do nothing.
    for (const auto& s : sameAs)
        m_buttonTargets.insert(QString::fromLatin1(s.key), menuItem(QString::fromLatin1(s.item), s.index));

    // The cool bar: band 1 "Master" on the first row, band 2 "Transaction" on a row of its own,
    // each with its caption left of its toolbar.
    cbrMain = new QToolBar(QStringLiteral("cbrMain"), this);
    cbrMain->setObjectName(QStringLiteral("cbrMain"));
    cbrMain->setMovable(false);
    cbrMain->setFloatable(false);
    // Both toolbars sit in a plain widget inside one fixed outer toolbar. The grid of that widget,
    // rather than the main window's toolbar area, decides their rows, so the user cannot drag them
    // apart.
    auto* bands = new QWidget(cbrMain);
    auto* grid = new QGridLayout(bands);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    int row = 0;
    for (QToolBar* band : {tbrMasters, tbrActivities}) {
        auto* caption = new QLabel(band->windowTitle(), bands);
        // Captions are named by their band number, counted from one while the grid rows count from
        // zero: cbrMainBand1 belongs to the Master toolbar and cbrMainBand2 to the Transaction
        // toolbar.
        caption->setObjectName(QStringLiteral("cbrMainBand%1").arg(row + 1));
        band->setParent(bands);
        band->setMovable(false);
        // The division gives 22 pixels, the same minimum height the toolbars were given when they
        // were created.
        band->setMinimumHeight(330 / 15);
        grid->addWidget(caption, row, 0);
        grid->addWidget(band, row, 1, Qt::AlignLeft);
        ++row;
    }
    // Spare width goes to the toolbar column, and the left alignment above keeps each toolbar next
    // to its caption instead of stretching it.
    grid->setColumnStretch(1, 1);
    cbrMain->addWidget(bands);
    addToolBar(Qt::TopToolBarArea, cbrMain);
    connect(tbrMasters, &QToolBar::actionTriggered, this, &MDIVekReg::tbrMasters_ButtonClick);
    connect(tbrActivities, &QToolBar::actionTriggered, this, &MDIVekReg::tbrActivities_ButtonClick);
}

// ---------------------------------------------------------------------------------------------
// Look-up

QAction* MDIVekReg::menuItem(const QString& name, int index) const
{
    // The search covers all descendants of the frame, and several may share the name, so the index
    // decides. A negative index accepts only an item without one: menuItem("mnuTrans", 5) is
    // "Check List Entry", whereas menuItem("mnuTrans") finds nothing, as each item of that name
    // has an index. Null means no match.
    const QList<QAction*> found = findChildren<QAction*>(name);
    for (QAction* a : found) {
        const QVariant i = a->property(kIndexProperty);
        if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
            return a;
    }
    return nullptr;
}

QMenu* MDIVekReg::menu(const QString& name, int index) const
{
    // Matches by the same rule as menuItem(): menu("mnu_MISRep", 5) is the "Application Status"
    // sub-menu.
    const QList<QMenu*> found = findChildren<QMenu*>(name);
    for (QMenu* m : found) {
        const QVariant i = m->property(kIndexProperty);
        if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
            return m;
    }
    return nullptr;
}

int MDIVekReg::indexOf(const QObject* item)
{
    // A null item and an item without an index both give -1, the same value the look-ups take for
    // "no index".
    const QVariant i = item ? item->property(kIndexProperty) : QVariant();
    return i.isValid() ? i.toInt() : -1;
}

QAction* MDIVekReg::toolbarButton(QToolBar* toolbar, const QString& key) const
{
    // Separators carry no key property, so their key reads as an empty string and cannot match a
    // real key.
    for (QAction* a : toolbar->actions())
        if (a->property(kKeyProperty).toString() == key)
            return a;
    return nullptr;
}

MDIVekReg::Target MDIVekReg::targetOf(const QAction* item) const
{
    // Items of the Transaction menu are resolved by index, all others by the action itself. The
    // result has an empty window name for a null item, a separator or an item that opens nothing,
    // so callers test that field.
    if (!item)
        return Target();
    if (item->objectName() == QLatin1String("mnuTrans"))
        return m_transTargets.value(item->property(kIndexProperty).toInt());
    return m_targets.value(item);
}

QWidget* MDIVekReg::openInstance(const QString& className) const
{
    // Null when the class was never opened and also after its window was destroyed, because the
    // map holds guarded pointers that clear themselves.
    return m_open.value(className.toLower());
}

// ---------------------------------------------------------------------------------------------
// Handlers

void MDIVekReg::mnuTrans_Click(int Index)
{
    // An index without a stored target, such as 31, gives an empty Target, and nothing opens.
    runTarget(m_transTargets.value(Index));
}

void MDIVekReg::tbrMasters_ButtonClick(QAction* Button)
{
    buttonClick(Button);
}

void MDIVekReg::tbrActivities_ButtonClick(QAction* Button)
{
    buttonClick(Button);
}

void MDIVekReg::buttonClick(QAction* button)
{
    if (!button)
        return;
    const QString key = button->property(kKeyProperty).toString();
    // Help has no menu item to trigger. It stands for pressing F1 in the control that has the
    // focus, so it shows that control's topic.
    if (key == QLatin1String("Help")) {
        sendF1();
        return;
    }
    // Triggering the menu item instead of opening the window here keeps one path for both, and an
    // item that has been disabled stays without effect from its button too.
    if (QAction* item = m_buttonTargets.value(key))
        item->trigger();
}

void MDIVekReg::mnuRegistrationExit_Click()
{
    // Leaves the way the close box does, so a window with unsaved changes may refuse.
    close();
}

void MDIVekReg::mnuVEKAbout_Click()
{
    frmAbout about(this);
    // The dialog lives on the stack, which works because execDialog() returns only after it has
    // been closed.
    execDialog(&about);
}

void MDIVekReg::mnuHelpContent_Click()
{
    // Passes 0 and not the item's own context, which serves F1 alone; the On-Line Help item opens
    // the same page.
    showHelp(0);
}

void MDIVekReg::mnuRegistrationHelp_Click()
{
    showHelp(0);
}

// This and the five report handlers below give callers a way in by index. The menu items do not
// pass through them: addReportItem() connects straight to dispatchReport(), so both ways end at
// the same handler.
void MDIVekReg::mnu_MstRep_Click(int Index)
{
    dispatchReport(QStringLiteral("mnu_MstRep"), Index);
}

void MDIVekReg::mnu_MISRep_Click(int Index)
{
    dispatchReport(QStringLiteral("mnu_MISRep"), Index);
}

void MDIVekReg::mnu_MISRep1_Click(int Index)
{
    dispatchReport(QStringLiteral("mnu_MISRep1"), Index);
}

void MDIVekReg::mnu_MISRep5_Click(int Index)
{
    dispatchReport(QStringLiteral("mnu_MISRep5"), Index);
}

void MDIVekReg::mnuRegCtr_Click(int Index)
{
    dispatchReport(QStringLiteral("mnuRegCtr"), Index);
}

void MDIVekReg::mnu_MISRep15_Click(int Index)
{
    dispatchReport(QStringLiteral("mnu_MISRep15"), Index);
}

void MDIVekReg::dispatchReport(const QString& array, int index)
{
    // An array for which no handler is registered is ignored silently. Exceptions are caught and
    // shown here because they must not travel back through Qt's event loop, which called the slot.
    if (const ReportMenuHandler handler = reportMenuHandler(array)) {
        try {
            handler(index);
        } catch (const std::exception& e) {
            MsgBox(QString::fromStdString(e.what()), vb::OKOnly | vb::Critical);
        }
    }
}

void MDIVekReg::runTarget(const Target& target)
{
    if (target.window.isEmpty())
        return;
    // The window's constructor and, for a modal window, its whole run happen inside this call. An
    // exception that escapes from either is shown as a message instead of unwinding through Qt's
    // signal delivery.
    try {
        openWindow(target.window, target.mode);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vb::OKOnly | vb::Critical);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening windows

QWidget* MDIVekReg::askingWindow() const
{
    // Finds the free-standing window from which the user is opening something. Null means that a
    // work-area window may open in the work area as usual; the frame itself and an open pop-up
    // menu do not count as asking.
    QWidget* active = workingWindow();
    if (!active || active == this || active->windowType() == Qt::Popup)
        return nullptr;
    // A free-standing window of the frame (a modal one keeps its own ways: what it opens is modal
    // to it or owned by it).
    if (QApplication::activeModalWidget())
        return nullptr;
    // The owner may be several steps away: a window owned by another free-standing window, which
    // the frame owns in turn, also qualifies. A window whose chain of owners never reaches the
    // frame does not.
    for (const QWidget* owner = active->parentWidget(); owner; owner = owner->parentWidget())
        if (owner == this)
            return active;
    return nullptr;
}

// Shows a window as a top-level one, owned by `over`, or by the frame when `over` is null. It
// serves new windows as well as those that already stand in the work area and have to come out of
// it.
QWidget* MDIVekReg::showOwnWindow(QWidget* window, QWidget* over)
{
    QWidget* owner = over ? over : this;
    // Out of the work area: the work-area frame is dropped, the window keeps its size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // The size is read before the owner changes and set again afterwards, since leaving the
        // work-area frame can alter it.
        const QSize size = window->size();
        setWindowOwner(window, owner, {});
        window->resize(size);
        // The emptied work-area frame is deleted later, from the event loop, because events for it
        // may still be under way.
        sub->deleteLater();
    } else {
        setWindowOwner(window, owner);
    }
    // It stays open when the window it was opened over closes, owned by the frame then.
    if (over)
        handOnOwnedWindows(over);
    // Closing has to destroy the window: that clears its entry in m_open, so the next request
    // builds a fresh one instead of raising the closed one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* MDIVekReg::openWindow(const QString& className, OpenMode mode)
{
    // Class names are compared without regard to case, so "frmFinReq" and "frmfinreq" mean the
    // same open window.
    const QString key = className.toLower();
    // A work-area window asked for by a free-standing window would open behind that window: it comes up as a
    // window of its own in front of it instead, owned by the window that asked.
    const bool child = mode == OpenMode::Child || mode == OpenMode::ChildAtActive;
    QWidget* asking = askingWindow();
    if (child && asking)
        mode = OpenMode::FreeStanding;
    if (QWidget* open = m_open.value(key)) {
        // An open window that stands outside the work area is taken into it here, as showChild()
        // adds any window that has no work-area frame yet.
        if (mode == OpenMode::Child || mode == OpenMode::ChildAtActive)
            return showChild(className, open, mode == OpenMode::ChildAtActive);
        // `child` still tells what the caller asked for, so this branch takes only a request that
        // was turned free-standing above. A window asked for as free-standing from the start is
        // merely raised below and keeps its owner.
        if (mode == OpenMode::FreeStanding && child)
            return showOwnWindow(open, asking);
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const WindowFactory factory = windowFactory(className);
    // An unknown class name gives null before anything is recorded or shown. Null is also the
    // result after a modal window has run, so it does not by itself mean failure.
    if (!factory)
        return nullptr;
    return showWindow(className, factory(), mode);
}

// Takes over a window that is already built. The caller must go on with the returned pointer and
// not the one passed in: the passed window is deleted when its class is already open, and a modal
// one is gone when this returns.
QWidget* MDIVekReg::showWindow(const QString& className, QWidget* window, OpenMode mode)
{
    if (!window)
        return nullptr;
    const QString key = className.toLower();
    if (m_open.value(key)) {
        delete window;
        return openWindow(className, mode);
    }
    const bool child = mode == OpenMode::Child || mode == OpenMode::ChildAtActive;
    // The mode is settled again because a caller may come here directly, without openWindow().
    // After openWindow() has already switched the mode, `child` is false and only the asking
    // window is still needed, as the owner.
    QWidget* asking = askingWindow();
    if (child && asking)
        mode = OpenMode::FreeStanding;
    // Recorded before showing, since showModal() returns only after the window has closed. Code
    // that runs in the meantime and asks for the same class then finds this window instead of
    // building a second.
    m_open.insert(key, window);
    switch (mode) {
    case OpenMode::Modal:
        return showModal(className, window);
    case OpenMode::ChildAtActive:
        return showChild(className, window, true);
    case OpenMode::Child:
        return showChild(className, window, false);
    case OpenMode::FreeStanding:
        return showOwnWindow(window, asking);
    }
    return window;
}

// Runs the window modally over the frame and destroys it afterwards, hence the null result. A
// plain widget is wrapped in a dialog made here, a QDialog is used as it is.
QWidget* MDIVekReg::showModal(const QString& className, QWidget* window)
{
    // Guarded because the dialog may be destroyed while it runs; the delete at the end then meets
    // a null pointer, which is harmless.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(window);
    if (dialog) {
        // The flags are passed on because setParent() without them would clear the window type and
        // embed the dialog in the frame as an ordinary child widget.
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    } else {
        // A window that is not a dialog is shown modally inside one.
        dialog = new QDialog(this);
        dialog->setObjectName(window->objectName());
        dialog->setWindowTitle(window->windowTitle());
        // A window that asks for minimise and maximise buttons gets them on its dialog.
        if (window->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint))
            dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinMaxButtonsHint);
        takeTitleBoxes(dialog, window);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The dialog takes the window's own size (its layout alone would shrink it to its hint).
        const QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        window->setParent(dialog);
        layout->addWidget(window);
        dialog->resize(size);
        // Changing the parent hides a widget, so it is shown explicitly to appear together with
        // the dialog.
        window->show();
        // Replaces the entry made by showWindow(): from now on a repeated request raises the whole
        // dialog and not the widget inside it.
        m_open.insert(className.toLower(), dialog.data());
    }
    // Blocks until the user closes the dialog. Only then is the entry dropped and the dialog
    // deleted, together with the wrapped window if there is one.
    execDialog(dialog);
    m_open.remove(className.toLower());
    delete dialog.data();
    return nullptr;
}

QPoint MDIVekReg::activeWindowPosition() const
{
    // currentSubWindow() still names the last active child while another top-level window has the
    // focus, when activeSubWindow() would be null. The position is relative to the work area,
    // which is what move() on a child expects.
    QMdiSubWindow* active = mdiArea->currentSubWindow();
    if (active && active->isVisible())
        return active->pos();
    // No child: the work area's own top left. The frame's place on the screen would put the
    // child anywhere in the work area, out of view when the frame stands far from the corner.
    return QPoint(0, 0);
}

// Shows a window in the work area. The first call puts it in a frame of its own; later calls find
// that frame and only bring it forward, moving it again when `atActive` is set.
QWidget* MDIVekReg::showChild(const QString& className, QWidget* window, bool atActive)
{
    Q_UNUSED(className);
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub) {
        // The window's own size and, for a window placed by its design, its own position.
        const QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        // Flag and position are read before addSubWindow(), which makes the window a child of its
        // new frame, where its position counts from that frame.
        const bool placed = window->testAttribute(Qt::WA_Moved);
        const QPoint designed = window->pos();
        sub = mdiArea->addSubWindow(window);
        // Closing the frame deletes it with the window inside, which clears the window's guarded
        // pointer in m_open.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        takeTitleBoxes(sub, window);
        // A window of fixed size keeps it when the work area shows its windows maximised.
        if (window->minimumSize() == window->maximumSize())
            keepNormalState(sub);
        sub->setWindowIcon(window->windowIcon().isNull() ? windowIcon() : window->windowIcon());
        // The frame has to be larger than the window by its borders and title bar. With margins of
        // 4 left, right and bottom and 24 on top, a window of 400 by 300 needs a frame of 408 by
        // 328.
        const QMargins frame = sub->contentsMargins();
        sub->resize(size.grownBy(frame));
        if (placed && !atActive)
            sub->move(designed);
    }
    if (atActive)
        sub->move(activeWindowPosition());
    sub->show();
    sub->raise();
    mdiArea->setActiveSubWindow(sub);
    return window;
}

// ---------------------------------------------------------------------------------------------
// Closing and help

void MDIVekReg::closeEvent(QCloseEvent* event)
{
    // Every open window is asked first, children and free-standing ones alike; they close only
    // when none refuses, so a refusal leaves every window as it was.
    QList<QWidget*> windows;
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget())
            windows << sub->widget();
    // Free-standing windows are not in the work area's list, so they are picked from m_open.
    // Entries of destroyed windows are null and skipped, as are hidden windows; a work-area child
    // is not a top-level window, and those already listed are left out so that none is asked
    // twice.
    QList<QWidget*> freeStanding;
    for (const QPointer<QWidget>& w : std::as_const(m_open))
        if (w && w->isWindow() && w->isVisible() && !windows.contains(w.data()))
            freeStanding << w.data();
    // Nothing has been closed up to this point, so the first refusal can simply cancel the whole
    // close.
    for (QWidget* w : windows + freeStanding)
        if (!mayClose(w)) {
            event->ignore();
            return;
        }
    // The real closing sends each window its close event once more, and a refusal at this stage
    // still keeps the frame open. subWindowList() returns a list of its own, so closing children
    // does not disturb the loop.
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (!sub->close()) {
            event->ignore();
            return;
        }
    for (QWidget* w : std::as_const(freeStanding))
        if (!w->close()) {
            event->ignore();
            return;
        }
    // The help window goes last, after the final point where the close can be cancelled, so a
    // refusal leaves it open.
    if (HelpViewer* viewer = help::openViewer())
        viewer->close();
    event->accept();
}

bool MDIVekReg::eventFilter(QObject* watched, QEvent* event)
{
    // Only plain F1 counts; Shift+F1 and the like go on to their widget. Qt first delivers a key
    // press to the native window object, which also passes this filter but is no widget, so the
    // test waits for the delivery to the widget itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        int context = 0;
        // In an open menu the topic belongs to the highlighted item: 10001 on "&Contents", for
        // example. With nothing highlighted the context is 0.
        if (auto* m = qobject_cast<QMenu*>(watched))
            context = m->activeAction() ? help::contextIdOf(m->activeAction()) : 0;
        else
            context = help::contextIdOf(watched);
        showHelp(context);
        // The key press counts as handled. Otherwise it would travel on to the parent widgets and
        // pass this filter again for each of them.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIVekReg::sendF1()
{
    // Falls back from the focused control to the active window and then to the frame, so there is
    // always a widget to receive the key.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = this;
    // sendEvent() runs the application's event filters like a real key press, so this ends in
    // eventFilter() with the target's own context. It is also synchronous and takes no ownership,
    // which is why the event may live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void MDIVekReg::showHelp(int contextId)
{
    QString why;
    // The reason for a failure comes back in `why` and is wrapped as a general error, so it
    // appears in the same kind of message as the program's other errors.
    if (!help::showHelp(contextId, this, &why))
        ShowDbError(DbError::make(DbErrorKind::Other, why));
}

} // namespace vek
