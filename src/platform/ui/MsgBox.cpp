#include "MsgBox.h"

#include "OwnedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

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
//
// Each object is held once, however many of the windows it is found under (a dialog is a window
// of its own and a child of the window that owns it), and is given back the state it had before
// the box: a box shown while another is up holds the first box's buttons too and leaves the
// windows behind both held until the first closes.
class HeldBehind
{
public:
    HeldBehind()
    {
        QSet<QObject*> seen;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            hold(window, &seen);
            for (QObject* o : window->findChildren<QObject*>())
                hold(o, &seen);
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

    void hold(QObject* o, QSet<QObject*>* seen)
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
        if (seen->contains(o))
            return;
        seen->insert(o);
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

// Gives the window that was active before a box its activation back when the box closes, as a
// window manager gives it back to the window a box belonged to: the control that had the focus has
// it again, and a window that puts the focus on a field after the box puts it there. Where the
// platform has no window manager to do it (an offscreen display), nothing else would.
class ActiveAgain
{
public:
    ActiveAgain() : m_window(QApplication::activeWindow()) {}
    ~ActiveAgain()
    {
        if (m_window && m_window->isVisible() && QApplication::activeWindow() != m_window)
            QApplication::setActiveWindow(m_window);
    }
    ActiveAgain(const ActiveAgain&) = delete;
    ActiveAgain& operator=(const ActiveAgain&) = delete;

private:
    QPointer<QWidget> m_window;
};

// Keeps the edit the clerk is in while a box is up: the box takes the activation from his window,
// and the control that had the focus would be told it lost it (a cell's editor would end the cell
// and check it, a text box would finish its text) for no act of his. That notice is held back; the
// control has the focus again when the box closes and the edit goes on as it was.
class EditKeptBehind : public QObject
{
public:
    EditKeptBehind() { QCoreApplication::instance()->installEventFilter(this); }
    ~EditKeptBehind() override { QCoreApplication::instance()->removeEventFilter(this); }
    EditKeptBehind(const EditKeptBehind&) = delete;
    EditKeptBehind& operator=(const EditKeptBehind&) = delete;

    // The box itself, whose own controls are told as usual.
    void setBox(QWidget* box) { m_box = box; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut || !watched->isWidgetType())
            return false;
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        return !m_box || w->window() != m_box;
    }

private:
    QPointer<QWidget> m_box;
};

// The boxes open, counted from the first: a box is the innermost one while its level is the count.
// Made before a box's other guards, it ends after them, once the windows behind the box have been
// given back.
class BoxLevel
{
public:
    BoxLevel() : m_level(++open()) {}
    ~BoxLevel() { --open(); }
    BoxLevel(const BoxLevel&) = delete;
    BoxLevel& operator=(const BoxLevel&) = delete;

    int level() const { return m_level; }
    static int innermost() { return open(); }

private:
    static int& open()
    {
        static int count = 0;
        return count;
    }
    int m_level;
};

// Whether boxes can be shown: a program of windows. The command-line tools run without them, and
// their responder answers in place of a box.
bool canShowBoxes()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Runs `answer` once `box` is up, its event loop runs and it is the box on top: the box is shown and
// answered as the clerk meets it, and the windows behind it are held meanwhile. A box that another
// comes up over (work of a window that ran while it was up showed one) is answered once that one has
// closed and given its windows back (until then this box's own buttons are held too), as the clerk
// answers the box in front first.
void whenUp(QDialog* box, const BoxLevel& level, std::function<void()> answer)
{
    class Shown : public QObject
    {
    public:
        Shown(QDialog* box, int level, std::function<void()> answer)
            : QObject(box), m_box(box), m_level(level), m_answer(std::move(answer))
        {
            box->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            // After the show, inside the loop that exec runs.
            if (event->type() == QEvent::Show && m_answer)
                QTimer::singleShot(0, this, [this] { answerOnTop(); });
            return false;
        }

    private:
        void answerOnTop()
        {
            if (!m_answer || !m_box->isVisible())
                return;
            if (BoxLevel::innermost() != m_level || QApplication::activeModalWidget() != m_box) {
                QTimer::singleShot(5, this, [this] { answerOnTop(); });
                return;
            }
            std::exchange(m_answer, {})();
        }

        QDialog* m_box;
        int m_level;
        std::function<void()> m_answer;
    };
    new Shown(box, level.level(), std::move(answer));
}

// Closes `box` by the Escape key, as the clerk does. A box that Escape does not close (it has no
// button that Escape stands for) is told so and closed as its close box would.
void pressEscape(QDialog* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &release);
    if (box->isVisible()) {
        qWarning("MsgBox: Escape does not close the box \"%s\"; closed by its close box",
                 qPrintable(box->windowTitle()));
        box->close();
    }
}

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
    if (messageResponder() && !canShowBoxes())
        return messageResponder()(rec, nullptr);

    const BoxLevel level;
    const ActiveAgain activeAgain;
    EditKeptBehind editKept;
    const HeldBehind held;
    QMessageBox box(workingWindow());
    editKept.setBox(&box);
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
    if (messageResponder()) {
        // The responder chooses the answer once the box is up; the box's button (or the Escape
        // key) gives it.
        whenUp(&box, level, [&box, &rec, &buttons] {
            const int answer = messageResponder() ? messageResponder()(rec, nullptr) : kAnswerByEscape;
            for (const ButtonSpec& b : buttons)
                if (b.result == answer) {
                    box.button(b.button)->click();
                    return;
                }
            if (answer != kAnswerByEscape)
                qWarning("MsgBox: the answer %d is not a button of the box \"%s\"; closed by Escape", answer,
                         qPrintable(rec.text));
            pressEscape(&box);
        });
    }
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
    if (messageResponder() && !canShowBoxes()) {
        QString text = defaultText;
        const int r = messageResponder()(rec, &text);
        return r == vb::OK ? text : QString();
    }
    const BoxLevel level;
    const ActiveAgain activeAgain;
    EditKeptBehind editKept;
    const HeldBehind held;
    QInputDialog box(workingWindow());
    editKept.setBox(&box);
    box.setWindowTitle(rec.title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(defaultText);
    if (messageResponder()) {
        // The responder's text is typed into the box's line, and its OK or Cancel pressed.
        whenUp(&box, level, [&box, &rec] {
            QString text = box.textValue();
            const int answer = messageResponder() ? messageResponder()(rec, &text) : kAnswerByEscape;
            const auto* buttonBox = box.findChild<QDialogButtonBox*>();
            if (answer == vb::OK || answer == vb::Cancel) {
                if (answer == vb::OK) {
                    if (auto* line = box.findChild<QLineEdit*>()) {
                        line->selectAll();
                        line->insert(text);
                    }
                }
                if (QAbstractButton* button =
                        buttonBox ? buttonBox->button(answer == vb::OK ? QDialogButtonBox::Ok
                                                                       : QDialogButtonBox::Cancel)
                                  : nullptr) {
                    button->click();
                    return;
                }
            }
            pressEscape(&box);
        });
    }
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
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
