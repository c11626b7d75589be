#include "MsgBox.h"

#include "OwnedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vek {

namespace {

MessageResponder& messageResponder()
{
    static MessageResponder responder;
    return responder;
}

DialogResponder& dialogResponder()
{
    static DialogResponder responder;
    return responder;
}

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int result;
};

QList<ButtonSpec> buttonsOf(int set)
{
    switch (set) {
    case vb::OKCancel:
        return {{QMessageBox::Ok, vb::OK}, {QMessageBox::Cancel, vb::Cancel}};
    case vb::AbortRetryIgnore:
        return {{QMessageBox::Abort, vb::Abort},
                {QMessageBox::Retry, vb::Retry},
                {QMessageBox::Ignore, vb::Ignore}};
    case vb::YesNoCancel:
        return {{QMessageBox::Yes, vb::Yes}, {QMessageBox::No, vb::No}, {QMessageBox::Cancel, vb::Cancel}};
    case vb::YesNo:
        return {{QMessageBox::Yes, vb::Yes}, {QMessageBox::No, vb::No}};
    case vb::RetryCancel:
        return {{QMessageBox::Retry, vb::Retry}, {QMessageBox::Cancel, vb::Cancel}};
    default:
        return {{QMessageBox::Ok, vb::OK}};
    }
}

// A box is at least as wide as its title needs in the window manager's title bar (the text,
// and room for the bar's icon and buttons): a short message never cuts its title.
void fitTitle(QMessageBox& box)
{
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
}

// Holds the windows behind a box still while it is up. A modal box keeps their input events from
// them, but not every way of pressing a button: a screen reader presses one through the
// accessibility interface, which clicks it directly. What that button does would run inside the
// box's own event loop, in the middle of the work that asked (a grid's cell check is in the middle
// of ending the cell's edit, and an Add Row run there ends and deletes the very editor the grid
// goes on to close). So every button, action and group of them that exists when the box is made
// keeps its signals to itself until the box is closed, and a check state changed meanwhile is set
// back: nothing of those windows runs or changes. The box's own buttons, made after, answer.
class HeldBehind
{
public:
    HeldBehind()
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            hold(window);
            for (QObject* o : window->findChildren<QObject*>())
                hold(o);
        }
    }
    ~HeldBehind()
    {
        // A check mark set back last, so that an exclusive group gets back the one it had.
        for (const bool checkedBefore : {false, true})
            for (const Held& h : std::as_const(m_held))
                if (h.object && h.checkable && h.checked == checkedBefore)
                    setChecked(h.object, checkedBefore);
        for (const Held& h : std::as_const(m_held))
            if (h.object)
                h.object->blockSignals(h.blocked);
    }
    HeldBehind(const HeldBehind&) = delete;
    HeldBehind& operator=(const HeldBehind&) = delete;

private:
    struct Held
    {
        QPointer<QObject> object;
        bool blocked = false;
        bool checkable = false;
        bool checked = false;
    };

    void hold(QObject* o)
    {
        Held h{o, false, false, false};
        if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            h.checkable = b->isCheckable();
            h.checked = b->isChecked();
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            h.checkable = a->isCheckable();
            h.checked = a->isChecked();
        } else if (!qobject_cast<QButtonGroup*>(o) && !qobject_cast<QActionGroup*>(o)) {
            return;
        }
        h.blocked = o->blockSignals(true);
        m_held.append(h);
    }

    static void setChecked(QObject* o, bool checked)
    {
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isChecked() != checked)
            b->setChecked(checked);
        else if (auto* a = qobject_cast<QAction*>(o); a && a->isChecked() != checked)
            a->setChecked(checked);
    }

    QList<Held> m_held;
};

} // namespace

void setMessageResponder(MessageResponder responder)
{
    messageResponder() = std::move(responder);
}

bool hasMessageResponder()
{
    return bool(messageResponder());
}

void setDialogResponder(DialogResponder responder)
{
    dialogResponder() = std::move(responder);
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    MessageRecord rec;
    rec.text = prompt;
    rec.title = title.isEmpty() ? kApplicationTitle : title;
    rec.buttons = style & 0x0F;
    rec.icon = style & 0x70;
    rec.defaultButton = (style & 0x300) >> 8;
    const QList<ButtonSpec> buttons = buttonsOf(rec.buttons);
    if (messageResponder())
        return messageResponder()(rec, nullptr);

    const HeldBehind held;
    QMessageBox box(workingWindow());
    box.setWindowTitle(rec.title);
    box.setText(prompt);
    switch (rec.icon) {
    case vb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case vb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons set;
    for (const ButtonSpec& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.value(std::min<int>(rec.defaultButton, int(buttons.size()) - 1)).button);
    fitTitle(box);
    // A box shown while work runs under the wait cursor gets the ordinary pointer.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int chosen = box.exec();
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    for (const ButtonSpec& b : buttons)
        if (b.button == chosen)
            return b.result;
    // Closed by Escape or the close box: the cancelling button, else the last.
    for (const ButtonSpec& b : buttons)
        if (b.result == vb::Cancel)
            return vb::Cancel;
    return buttons.constLast().result;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    MessageRecord rec;
    rec.kind = MessageRecord::Kind::Input;
    rec.text = prompt;
    rec.title = title.isEmpty() ? kApplicationTitle : title;
    rec.buttons = vb::OKCancel;
    rec.defaultInput = defaultText;
    if (messageResponder()) {
        QString text = defaultText;
        const int r = messageResponder()(rec, &text);
        return r == vb::OK ? text : QString();
    }
    const HeldBehind held;
    bool ok = false;
    const QString text =
        QInputDialog::getText(workingWindow(), rec.title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

int execDialog(QDialog* dialog)
{
    if (dialogResponder()) {
        dialog->setModal(true);
        dialog->show();
        const int result = dialogResponder()(dialog);
        if (dialog->isVisible())
            dialog->done(result);
        return result;
    }
    return dialog->exec();
}

} // namespace vek
