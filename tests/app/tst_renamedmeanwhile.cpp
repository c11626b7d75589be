// Every window that shows one application and saves it or its rows, opened on a stored record of the
// generated office as a clerk finds it: another clerk renames the application on a connection of his
// own between the window's read and its Save. The save is refused (or lands under the new
// reference), the boxes are answered by their buttons (OK; Yes to reading again), Cancel ends what
// the refusal left open, and then the window shows the application as stored under its new
// reference, exactly as a window opened on that reference shows it, and says so once; its Edit and
// Save act again, and the second save lands.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "OtherClerk.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "WindowsThatSave.h"

#include "platform/ui/EditableDetailGrid.h"
#include "register/frmFileMovementReg.h"
#include "shell/ApplicationLock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

namespace vek::test::renamed {

// The control that shows the reference of the application a window's record is (empty: its record
// is none), by the window's name.
QString referenceBox(const QString& window)
{
    static const QHash<QString, QString> boxes = {
        {QStringLiteral("frmpersonalbiodata"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmperbiodatastaff"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmfilemovementreg"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmreceiveapplform"), QStringLiteral("lblRefno")},
        {QStringLiteral("frmchecklistentry"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmchecklistafterinsp"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frminspectiondetails"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmchangeinfo"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmregcontdet"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmfstregupgrdapplicantdetails"), QStringLiteral("txtRefNo")},
        {QStringLiteral("frmtempregapplicantdetails"), QStringLiteral("txtRefNo")},
    };
    return boxes.value(window.toLower());
}

QString referenceShown(QWidget* w, const QString& name)
{
    QWidget* box = w->findChild<QWidget*>(referenceBox(name));
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return e->text().trimmed();
    if (auto* l = qobject_cast<QLabel*>(box))
        return l->text().trimmed();
    return {};
}

// Whether `c` is hidden in `window` (a tab page not shown is not hidden: the clerk brings it up).
bool hiddenIn(const QWidget* c, const QWidget* window)
{
    for (const QWidget* p = c; p && p != window; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return true;
    return false;
}

// What a window shows of its record, every tab looked at: each named control's text, choice, tick or
// date, and each grid's cells, by the control's name.
QStringList shown(QWidget* w)
{
    showEveryTabOf(w);
    QStringList out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const QString name = c->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || hiddenIn(c, w) || partOfAnother(c, w))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            out << name + QStringLiteral(" = ") + e->text();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
            out << name + QStringLiteral(" = ") + p->toPlainText();
        } else if (auto* d = qobject_cast<QDateEdit*>(c)) {
            out << name + QStringLiteral(" = ") + d->text();
        } else if (auto* b = qobject_cast<QComboBox*>(c)) {
            out << name + QStringLiteral(" = ") + b->currentText();
        } else if (auto* t = qobject_cast<QAbstractButton*>(c); t && t->isCheckable()) {
            out << name + (t->isChecked() ? QStringLiteral(" ticked") : QStringLiteral(" not ticked"));
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            out << name + QStringLiteral(" = ") + l->text();
        } else if (auto* v = qobject_cast<QAbstractItemView*>(c); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < m->columnCount(); ++col)
                    cells << m->index(r, col).data().toString();
                out << QStringLiteral("%1 row %2 = %3")
                           .arg(name)
                           .arg(r)
                           .arg(cells.join(QLatin1String(" | ")));
            }
        }
    }
    out.sort();
    return out;
}

// A window of `name` opened afresh on the application `ref`, as a clerk finds it, showing what
// `like` shows besides (the person, the document kind).
std::unique_ptr<QWidget> openedOn(const QString& name, const QString& ref, QWidget* like)
{
    auto w = openRegistered<QWidget>(name);
    if (!w)
        return w;
    WindowDriver d(w.get());
    if (name == QLatin1String("frmReceiveApplForm")) {
        d.control<QCheckBox>("chkManRec")->setChecked(like->findChild<QCheckBox*>("chkManRec")->isChecked());
        auto* receipt = d.control<QLineEdit>("txtRecptno");
        receipt->setText(like->findChild<QLineEdit*>("txtRecptno")->text());
        emit receipt->returnPressed();
        return w;
    }
    d.control<QLineEdit>("txtRefNo")->setText(ref);
    d.click("cmdSearch");
    for (const char* chooser : {"cmbCntrctId", "dcbDocName"})
        if (auto* mine = w->findChild<QComboBox*>(QLatin1String(chooser))) {
            const QString text = like->findChild<QComboBox*>(QLatin1String(chooser))->currentText();
            mine->setCurrentIndex(mine->findText(text));
        }
    return w;
}

// What the clerk types after Edit, where the window's Save writes nothing without it: the file
// movement register's sender's remarks of a movement the clerk sent.
void typeAChange(const QString& name, QWidget* w)
{
    if (name != QLatin1String("frmFileMovementReg"))
        return;
    auto* movements = static_cast<frmFileMovementReg*>(w);
    EditableDetailGrid* m = movements->model();
    for (int r = 0; r < movements->recordset()->recordCount(); ++r)
        if (m->isCellEditable(r, QStringLiteral("vSenderRemarks"))) {
            QVERIFY(m->setData(m->index(r, m->columnOfField(QStringLiteral("vSenderRemarks"))),
                               QStringLiteral("typed meanwhile")));
            return;
        }
    QFAIL("No movement of the file can be changed by its sender");
}

// The folder the pictures go to (VEK_SCREENSHOT_DIR), empty when none are asked for.
QString shotFolder()
{
    return qEnvironmentVariable("VEK_SCREENSHOT_DIR");
}

// The screen as the clerk sees it while `shown` is up (the window itself where no screen can be
// read, as headless), saved as `name`.
void shoot(QWidget* shown, const QString& name)
{
    if (shotFolder().isEmpty() || !shown)
        return;
    if (!QTest::qWaitForWindowExposed(shown, 5000))
        qWarning("%s was not exposed", qPrintable(name));
    QApplication::processEvents();
    QPixmap shot = shown->screen()->grabWindow(0);
    if (shot.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        shot = shown->window()->grab();
    if (!shot.save(shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")))
        qWarning("%s was not saved", qPrintable(name));
}

// The name of the current row's pictures: its data tag in words joined by hyphens, and the engine.
QString shotPrefix()
{
    QString tag = QString::fromLatin1(QTest::currentDataTag());
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return tag + (currentEngine() == Engine::SQLite ? QStringLiteral("-sqlite") : QStringLiteral("-pg"));
}

// The clerk of this suite: Yes to every question, OK to every other box, each answered by its
// button once it is up; the texts are kept in order, and the boxes that tell where the application
// is are pictured when pictures are asked for (named after `shotName`).
class RenameClerk
{
public:
    RenameClerk()
    {
        setMessageResponder([this](const MessageRecord& rec, QString*) {
            texts << rec.text;
            if (!shotName.isEmpty() && (rec.text.startsWith(QLatin1String("Another user")) ||
                                        rec.text.contains(QLatin1String("no longer"))))
                shoot(QApplication::activeModalWidget(),
                      QStringLiteral("%1-box%2").arg(shotName).arg(texts.size()));
            return int(rec.buttons == vb::YesNo ? vb::Yes : vb::OK);
        });
    }
    ~RenameClerk() { setMessageResponder(nullptr); }
    RenameClerk(const RenameClerk&) = delete;
    RenameClerk& operator=(const RenameClerk&) = delete;

    QStringList texts;
    QString shotName;
};

} // namespace vek::test::renamed

using namespace vek;
using namespace vek::test;
using namespace vek::test::renamed;

class TestRenamedMeanwhile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init() { generateOffice(); }

    void aSaveOverAnotherClerksRenameShowsTheApplicationUnderItsNewReference_data();
    void aSaveOverAnotherClerksRenameShowsTheApplicationUnderItsNewReference();
    void everyWindowThatShowsAReferenceAndSavesIsMet();
};

void TestRenamedMeanwhile::aSaveOverAnotherClerksRenameShowsTheApplicationUnderItsNewReference_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Opener>("open");
    for (const WindowThatSaves& row : windowsThatSave())
        if (!referenceBox(row.window).isEmpty() && row.notEdited.isEmpty())
            QTest::newRow(qPrintable(row.window + QStringLiteral(": ") + row.record))
                << row.window << row.open;
}

void TestRenamedMeanwhile::aSaveOverAnotherClerksRenameShowsTheApplicationUnderItsNewReference()
{
    QFETCH(QString, window);
    QFETCH(Opener, open);
    RenameClerk answers;
    std::unique_ptr<QWidget> w = open(clickSave);
    QVERIFY2(w, "the record is not found in the generated office");
    QVERIFY2(beginEdit(w.get()), "Edit did not open the record");
    typeAChange(window, w.get());
    const QString was = referenceShown(w.get(), window);
    QVERIFY(!was.isEmpty());
    const QString now = was + QStringLiteral("-R");
    // The location of the application (the file of a registration number may be several's).
    const QVariantList at =
        nthRow(QStringLiteral("SELECT DISTINCT cpLocCode FROM regProcessing WHERE vCtrRefNo = ?"), {was});
    QCOMPARE(at.size(), 1);
    QCOMPARE(
        nthRow(QStringLiteral("SELECT DISTINCT cpLocCode FROM regProcessing WHERE vCtrRefNo = ?"), {was}, 1),
        QVariantList());
    auto clerk = extraConnection(QStringLiteral("clerk2"));
    renameApplications(*clerk, at.at(0).toString(), was, now);
    if (QTest::currentTestFailed())
        return;

    WindowDriver d(w.get());
    const qsizetype before = answers.texts.size();
    answers.shotName = shotFolder().isEmpty() ? QString() : shotPrefix();
    d.click("cmdSave");
    if (d.button("cmdSave")->isEnabled())
        d.click("cmdCancel");
    const QStringList boxes = answers.texts.mid(before);
    const QString told = referencetext::kNowUnder.arg(was, now);
    QVERIFY2(boxes.count(told) == 1, qPrintable(boxes.join(QStringLiteral("\n--\n"))));
    // The refusal says what happened: nothing is "not found" that is stored under another reference.
    for (const QString& text : boxes)
        QVERIFY2(!text.contains(QLatin1String("not found"), Qt::CaseInsensitive),
                 qPrintable(boxes.join(QStringLiteral("\n--\n"))));
    QVERIFY2(!d.button("cmdSave")->isEnabled(), "the window is still editing");
    QCOMPARE(referenceShown(w.get(), window), now);
    answers.shotName.clear();
    shoot(w.get(), shotPrefix() + QStringLiteral("-shown"));
    const std::unique_ptr<QWidget> fresh = openedOn(window, now, w.get());
    QVERIFY(fresh);
    QCOMPARE(shown(w.get()), shown(fresh.get()));

    // Its Edit and Save act again, on the application under its new reference.
    const qsizetype again = answers.texts.size();
    QVERIFY2(beginEdit(w.get()), "Edit did not open the record again");
    typeAChange(window, w.get());
    d.click("cmdSave");
    const QStringList afterwards = answers.texts.mid(again);
    for (const QString& text : afterwards)
        QVERIFY2(!text.contains(QLatin1String("no longer")) && !text.contains(QLatin1String("not found")) &&
                     !text.startsWith(QLatin1String("Another user")),
                 qPrintable(afterwards.join(QStringLiteral("\n--\n"))));
    QVERIFY2(!d.button("cmdSave")->isEnabled(), qPrintable(afterwards.join(QStringLiteral("\n--\n"))));
    QCOMPARE(referenceShown(w.get(), window), now);
}

// The list above is every window that saves and shows an application's reference: a window that
// saves and has a reference box of its own is in it.
void TestRenamedMeanwhile::everyWindowThatShowsAReferenceAndSavesIsMet()
{
    QStringList missing;
    forEveryWindow(false, [&](const QString& name, QWidget* w) {
        if (!w->findChild<QAbstractButton*>(QStringLiteral("cmdSave")))
            return;
        for (const char* box : {"txtRefNo", "lblRefno"})
            if (w->findChild<QWidget*>(QLatin1String(box)) && referenceBox(name).isEmpty())
                missing << name;
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
}

VEK_TEST_MAIN(TestRenamedMeanwhile)
#include "tst_renamedmeanwhile.moc"
