#pragma once

// Every window the program registers, opened by name as the main window opens it.

#include "platform/ui/MsgBox.h"
#include "shell/WindowNames.h"
#include "shell/WindowRegistry.h"

#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <memory>

namespace vek {
void registerApplicant();
void registerBiodata();
void registerBoard();
void registerCriteria();
void registerInspection();
void registerIntake();
void registerMasters();
void registerRegister();
void registerReports();
void registerRequirements();
void registerTempReg();
void registerTransfer();
} // namespace vek

namespace vek::test {

// Registers the windows of every library once and gives their names.
inline QStringList everyWindowName()
{
    static const bool registered = [] {
        registerMasters();
        registerCriteria();
        registerRequirements();
        registerIntake();
        registerApplicant();
        registerBiodata();
        registerInspection();
        registerBoard();
        registerTempReg();
        registerRegister();
        registerTransfer();
        registerReports();
        return true;
    }();
    Q_UNUSED(registered);
    return registeredWindowNames();
}

// Answers every box as a user who keeps his work does: No to a question, Cancel where offered; the
// texts shown are kept in order.
class KeepingAnswers
{
public:
    // `yesNo` answers each question of Yes and No (unset: No); any other box is cancelled where it
    // can be, else acknowledged.
    explicit KeepingAnswers(std::function<int(const MessageRecord&)> yesNo = {})
    {
        setMessageResponder([this, yesNo](const MessageRecord& rec, QString*) {
            texts << rec.text;
            records << rec;
            switch (rec.buttons) {
            case vb::YesNo:
                return yesNo ? yesNo(rec) : int(vb::No);
            case vb::YesNoCancel:
            case vb::OKCancel:
            case vb::RetryCancel:
                return int(vb::Cancel);
            default:
                return rec.kind == MessageRecord::Kind::Input ? int(vb::Cancel) : int(vb::OK);
            }
        });
    }
    ~KeepingAnswers() { setMessageResponder(nullptr); }
    KeepingAnswers(const KeepingAnswers&) = delete;
    KeepingAnswers& operator=(const KeepingAnswers&) = delete;

    // The texts shown since the first `from` that begin with `start`.
    QStringList since(qsizetype from, const QString& start) const
    {
        QStringList out;
        for (qsizetype i = from; i < texts.size(); ++i)
            if (texts.at(i).startsWith(start))
                out << texts.at(i);
        return out;
    }

    QStringList texts;
    QList<MessageRecord> records; // the boxes whole (icon, buttons), in the same order
};

// Brings `control` within the clerk's reach as its window shows it: its tab page current and the
// frames around it shown and enabled. A window keeps some boxes locked until a record is loaded;
// the rules checked over every window are the box's own, so such a box is unlocked for them.
inline void reach(QWidget* window, QWidget* control)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control))
                tabs->setCurrentIndex(i);
    for (QWidget* p = control; p && p != window; p = p->parentWidget()) {
        if (p->isHidden())
            p->show();
        if (p->testAttribute(Qt::WA_Disabled))
            p->setEnabled(true);
    }
}

// Opens every registered window in turn, as the main window makes it (shown when `show`), hands it
// to `visit` and closes it; a name the factory makes no window for is passed over.
inline void forEveryWindow(bool show, const std::function<void(const QString& name, QWidget* window)>& visit)
{
    for (const QString& name : everyWindowName()) {
        const std::unique_ptr<QWidget> w(windowFactory(name)());
        if (!w)
            continue;
        if (show)
            w->show();
        visit(name, w.get());
    }
}

} // namespace vek::test
