// The record guard of the application windows: the command buttons of each mode, and closing with
// Save enabled refused or let through as the window chooses.

#include "TestSupport.h"

#include "applicant/ApplicationFinder.h"
#include "platform/ui/MsgBox.h"

#include <QDialog>
#include <QPushButton>

using namespace vek;

namespace {

// Builds a small dialog with five command buttons, puts a record guard on it and checks what the
// guard does to both. The mode set on the guard decides which buttons are enabled, and states()
// turns that into a string of digits for comparison. The second test closes the dialog in viewing
// and in editing mode and compares the result and the message boxes raised.
struct GuardedDialog
{
    QDialog dialog;
    QList<QPushButton*> buttons;
    EditGuard* guard = nullptr;
    GuardedDialog()
    {
        // The order here is the order of the digits in states(): "11100" means New, Edit and
        // Delete enabled, Save and Cancel disabled.
        for (const char* name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel"}) {
            auto* b = new QPushButton(&dialog);
            b->setObjectName(QLatin1String(name));
            buttons << b;
        }
        guard = makeRecordGuard(&dialog, buttons, QStringLiteral("Title"), {});
        dialog.show();
    }
    QString states() const
    {
        QString s;
        for (const QPushButton* b : buttons)
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

} // namespace

class TestApplicationFinder : public QObject
{
    Q_OBJECT
private slots:
    void theButtonsFollowTheMode();
    void closingIsRefusedOnlyWhileEntering_data();
    void closingIsRefusedOnlyWhileEntering();
};

void TestApplicationFinder::theButtonsFollowTheMode()
{
    GuardedDialog d;
    QCOMPARE(d.states(), QStringLiteral("11100"));
    d.guard->setMode(EditMode::Adding);
    QCOMPARE(d.states(), QStringLiteral("00011"));
    d.guard->setMode(EditMode::Editing);
    QCOMPARE(d.states(), QStringLiteral("00011"));
    d.guard->setMode(EditMode::Viewing);
    QCOMPARE(d.states(), QStringLiteral("11100"));
}

void TestApplicationFinder::closingIsRefusedOnlyWhileEntering_data()
{
    QTest::addColumn<bool>("entering");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("boxes");
    const QStringList refused{editguardtext::kCloseRefused};
    QTest::newRow("viewing: closes") << false << true << QStringList();
    QTest::newRow("entering: refused") << true << false << refused;
}

void TestApplicationFinder::closingIsRefusedOnlyWhileEntering()
{
    QFETCH(bool, entering);
    QFETCH(bool, closes);
    QFETCH(QStringList, boxes);
    GuardedDialog d;
    if (entering)
        d.guard->setMode(EditMode::Editing);
    // Has to exist before close(), so that the box of a refused close is collected and its text
    // and title can be compared.
    test::Messages shown;
    QCOMPARE(d.dialog.close(), closes);
    QCOMPARE(shown.texts(), boxes);
    if (!boxes.isEmpty())
        QCOMPARE(shown.last().title, QStringLiteral("Title"));
}

VEK_TEST_MAIN(TestApplicationFinder)
#include "tst_applicationfinder.moc"
