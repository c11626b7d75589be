/*
 * Keeps a data window in step with its editing mode and puts checks in front of closing, leaving
 * the grid and saving. Event filters on the window, its host dialog and the guarded buttons refuse
 * a close or a press, while a filter on the application rewrites keys. save() runs its checks in
 * turn and hands the write to runWrite(), which compares two counters before and after to tell a
 * plain failure from a stale refusal or a lost COMMIT. A Save button that writes by itself gets
 * the same comparison through watchSaveClicks(). Reading again ends in
 * readAgainAfterUnknownOutcome() on both paths.
 */
#include "EditGuard.h"

#include "DbErrorBox.h"
#include "MsgBox.h"
#include "OptionalDateEdit.h"
#include "TextBoxes.h"
#include "platform/db/CommitOutcome.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/StorableText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace vek {

namespace {
const char* const kCausesValidation = "vekCausesValidation";
} // namespace

void setCausesValidation(QWidget* control, bool causes)
{
    control->setProperty(kCausesValidation, causes);
}

// A null control, or one never given the property, counts as causing validation; only a property
// that was set to false turns it off.
bool causesValidation(const QWidget* control)
{
    const QVariant v = control ? control->property(kCausesValidation) : QVariant();
    return !v.isValid() || v.toBool();
}

// Sees every key typed in the program before the control that has the focus.
class EditGuard::KeyFilter : public QObject
{
public:
    explicit KeyFilter(EditGuard* guard) : QObject(guard), m_guard(guard) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter is also offered events for objects that are no widgets, such as
        // the native window object, and the cast below holds only for widgets.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            return m_guard->previewKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    EditGuard* m_guard;
};

EditGuard::EditGuard(QWidget* window) : QObject(window), m_window(window)
{
    m_window->installEventFilter(this);
    // A click gives the button the focus before the button sees the press: remember that the
    // focus came from the grid, so the press is still checked as leaving the grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!m_grid)
            return;
        auto* button = qobject_cast<QPushButton*>(now);
        const bool fromGrid = m_grid && old && (old == m_grid || m_grid->isAncestorOf(old));
        const bool guarded = button && m_buttons.contains(button);
        // A later focus change to anything else clears the note, so a press counts as leaving the
        // grid only when the focus came straight from it.
        m_leftGridFor = fromGrid && guarded ? button : nullptr;
        const bool toWindow =
            now && !(now == m_grid || m_grid->isAncestorOf(now)) && m_window->isAncestorOf(now);
        // Guarded buttons are left out because their press runs the check; running it here too
        // could show the same refusal twice. Putting the focus back raises this signal again, but
        // the focus then lies in the grid, toWindow is false and the check does not repeat.
        if (m_checkOnLeaving && fromGrid && toWindow && !guarded && causesValidation(now) && m_gridCheck &&
            !m_gridCheck())
            m_grid->setFocus();
    });
}

EditGuard::~EditGuard()
{
    // The filter is a child, deleted only by the QObject destructor, when the members of this
    // class are already gone. Taking it off first keeps a key from reaching previewKey() in
    // between.
    if (m_keyFilter)
        qApp->removeEventFilter(m_keyFilter);
}

void EditGuard::setButtons(const QList<QPushButton*>& buttons)
{
    // The list holds plain pointers, so the buttons of the previous call must still exist here.
    for (QPushButton* b : std::as_const(m_buttons))
        b->removeEventFilter(this);
    m_buttons = buttons;
    for (QPushButton* b : buttons)
        b->installEventFilter(this);
}

void EditGuard::exempt(QPushButton* button)
{
    // Both records are needed: the set lets a mouse press through in eventFilter(), the property
    // keeps the focus handler from running the grid check when the focus moves to this button.
    m_exempt.insert(button);
    setCausesValidation(button, false);
}

void EditGuard::setSaveButton(QPushButton* save)
{
    m_save = save;
    // A hidden window is connected by its Show event later; a visible one may get no further Show,
    // so it is connected at once.
    if (m_window->isVisible())
        watchSaveClicks();
}

void EditGuard::setButtonStates(EditMode mode, const QString& states)
{
    m_states.insert(mode, states);
}

void EditGuard::setCloseRefusal(const QString& text, const QString& title)
{
    m_closeText = text;
    m_closeTitle = title;
}

void EditGuard::setGrid(QWidget* grid, std::function<bool()> check, std::function<void()> moveDown)
{
    m_grid = grid;
    m_gridCheck = std::move(check);
    m_moveDown = std::move(moveDown);
}

void EditGuard::setKeyPreview(EnterKey enter, bool capitals)
{
    m_enter = enter;
    m_capitals = capitals;
    // Later calls change only the settings, so a guard never has two filters on the application.
    if (!m_keyFilter) {
        m_keyFilter = new KeyFilter(this);
        qApp->installEventFilter(m_keyFilter);
    }
}

void EditGuard::setMode(EditMode mode)
{
    // The buttons are set before the signal goes out, so a receiver can still adjust single ones.
    // The signal is sent even when the mode stays the same.
    m_mode = mode;
    applyButtonStates();
    emit modeChanged(mode);
}

void EditGuard::applyButtonStates()
{
    const auto row = m_states.constFind(m_mode);
    if (row == m_states.constEnd())
        return;
    // The shorter of the two lists sets the limit. With five buttons and "110", the first two are
    // enabled, the third is disabled and the last two keep their state.
    for (int i = 0; i < m_buttons.size() && i < row->size(); ++i)
        m_buttons.at(i)->setEnabled(row->at(i) == QLatin1Char('1'));
}

void EditGuard::toggleButtons()
{
    for (QPushButton* b : std::as_const(m_buttons))
        b->setEnabled(!b->isEnabled());
}

bool EditGuard::gridHasFocus() const
{
    if (!m_grid)
        return false;
    // The window's own focus widget is asked, not the application's, so the answer does not change
    // while a message box is active.
    const QWidget* f = m_window->focusWidget();
    return f && (f == m_grid || m_grid->isAncestorOf(f));
}

bool EditGuard::leaveGrid()
{
    if (!gridHasFocus() || !m_gridCheck)
        return true;
    return m_gridCheck();
}

bool EditGuard::begin(EditMode mode)
{
    if (!leaveGrid())
        return false;
    setMode(mode);
    return true;
}

bool EditGuard::save()
{
    if (!leaveGrid())
        return false;
    // True means that no box was refused and the save goes on.
    if (!refuseUnstorableBox())
        return false;
    // A date box with a typed text that is no date refuses by name before the window's own checks.
    if (!takeTypedDates(m_window))
        return false;
    if (m_callbacks.validate && !m_callbacks.validate())
        return false;
    // Without a save callback the write counts as done, and the window just returns to the viewing
    // mode.
    if (!runWrite(m_callbacks.save ? m_callbacks.save : std::function<bool()>([] { return true; })))
        return false;
    setMode(EditMode::Viewing);
    return true;
}

bool EditGuard::runWrite(const std::function<bool()>& write)
{
    // Only a change in the counters matters, as earlier writes may have moved them. An unknown
    // count of 2 before and 3 after means that a commit during this write ended without a known
    // outcome.
    const int unknownBefore = commitsOfUnknownOutcome();
    const int staleBefore = staleRefusals();
    QStringList refusals; // the Conflict boxes the write held back
    bool saved = false;
    {
        // The inner block ends the holder's life before a box below is shown, so its texts have to
        // be copied out first.
        const HeldConflictBox held;
        saved = write();
        refusals = held.texts();
    }
    const bool unknown = commitsOfUnknownOutcome() != unknownBefore;
    const bool stale = staleRefusals() != staleBefore;
    // Handled here: the check after the Save button's click finds nothing more to do.
    m_unknownBeforeSave = commitsOfUnknownOutcome();
    m_staleBeforeSave = staleRefusals();
    if (saved)
        return true;
    // A refusal because another user saved first is one box: why, then whether to read again.
    if (stale && !unknown && !refusals.isEmpty()) {
        // The last held text becomes the reason in the question, and earlier ones are shown on
        // their own. With texts A and B the user sees A, then one box with B and the question.
        const QString why = refusals.takeLast();
        for (const QString& text : std::as_const(refusals))
            MsgBox(text, vb::OKOnly | vb::Critical);
        offerReadAgain(why);
        return false;
    }
    for (const QString& text : std::as_const(refusals))
        MsgBox(text, vb::OKOnly | vb::Critical);
    // An unknown outcome goes before a stale refusal: the rows may already be stored, so reading
    // again is not left to the user.
    if (unknown)
        readAgainAfterUnknownOutcome();
    else if (stale)
        offerReadAgain();
    return false;
}

void EditGuard::readAgainAfterUnknownOutcome()
{
    if (m_reload) {
        m_reload();
    } else if (m_callbacks.cancel) {
        m_callbacks.cancel();
    } else if (QPushButton* cancel = cancelButton()) {
        // The window's own Cancel drops what was typed and shows the stored data again.
        cancel->click();
    }
    // Set last, so the viewing row of the button table applies over whatever the reload or the
    // Cancel handler left.
    setMode(EditMode::Viewing);
}

QPushButton* EditGuard::cancelButton() const
{
    // An exempt button acts unchecked, as a Cancel does; a window that guards none of its buttons
    // (only its Save) still has its Cancel by name.
    for (QPushButton* b : std::as_const(m_exempt))
        if (b && b != m_save && m_window->isAncestorOf(b))
            return b;
    for (QPushButton* b : std::as_const(m_buttons))
        if (b != m_save && b->objectName() == QLatin1String("cmdCancel"))
            return b;
    // The search goes through all levels of children, so a Cancel inside a frame or panel is found
    // too.
    auto* named = m_window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    return named != m_save ? named : nullptr;
}

void EditGuard::offerReadAgain(const QString& why)
{
    const QString text = why.isEmpty() ? readchecktext::kReadAgain : why + QStringLiteral("\n\n") + readchecktext::kReadAgain;
    if (MsgBox(text, vb::YesNo | vb::Question, m_closeTitle) == vb::Yes)
        readAgainAfterUnknownOutcome();
}

void EditGuard::watchSaveClicks()
{
    // This runs at each Show of the window; without the test the handlers would pile up on the
    // same button.
    if (!m_save || m_watchedSave == m_save)
        return;
    if (m_watchedSave)
        disconnect(m_watchedSave, nullptr, this, nullptr);
    m_watchedSave = m_save;
    // pressed comes before clicked, also when code calls click(), so these are the counts from
    // before the window's handler writes.
    connect(m_save, &QAbstractButton::pressed, this, [this] {
        m_unknownBeforeSave = commitsOfUnknownOutcome();
        m_staleBeforeSave = staleRefusals();
    });
    // Qt calls slots in the order they were connected, so handlers connected earlier have finished
    // here. If the count was 4 at the press and the handler's own write raised it to 5, the data
    // is read again; had it used runWrite(), both would be 5 and nothing would follow.
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        const bool stale = staleRefusals() != m_staleBeforeSave;
        m_staleBeforeSave = staleRefusals();
        if (commitsOfUnknownOutcome() != m_unknownBeforeSave) {
            m_unknownBeforeSave = commitsOfUnknownOutcome();
            readAgainAfterUnknownOutcome();
        } else if (stale) {
            offerReadAgain();
        }
    });
}

bool EditGuard::refuseUnstorableBox()
{
    QList<QWidget*> boxes;
    for (QLineEdit* box : m_window->findChildren<QLineEdit*>())
        if (!storableText(box->text()))
            boxes << box;
    for (QPlainTextEdit* box : m_window->findChildren<QPlainTextEdit*>())
        if (!storableText(box->toPlainText()))
            boxes << box;
    if (boxes.isEmpty())
        return true;
    // One box is reported per attempt, line edits ahead of plain text edits whatever their place
    // on the screen.
    QWidget* box = boxes.constFirst();
    // The edit box of a combo is named by the combo's label.
    QWidget* named = qobject_cast<QComboBox*>(box->parentWidget()) ? box->parentWidget() : box;
    MsgBox(dbtext::unstorableIn(captionOf(named)), vb::Critical, m_closeTitle);
    box->setFocus();
    return false;
}

void EditGuard::cancel()
{
    if (m_callbacks.cancel)
        m_callbacks.cancel();
    setMode(EditMode::Viewing);
}

bool EditGuard::canClose()
{
    // A window without a Save button, or whose button has been destroyed, may close.
    if (!m_save || !m_save->isEnabled())
        return true;
    MsgBox(m_closeText, vb::Critical, m_closeTitle);
    return false;
}

bool EditGuard::confirmDiscard(const QString& text, const QString& title)
{
    // Without an isDirty callback nothing counts as unsaved and no question is asked. No is the
    // default answer, so a hasty Enter keeps the changes.
    if (!m_callbacks.isDirty || !m_callbacks.isDirty())
        return true;
    return MsgBox(text, vb::YesNo | vb::Question | vb::DefaultButton2, title) == vb::Yes;
}

void EditGuard::watchHost()
{
    // An embedded window gets no close event when the dialog around it closes, so the dialog is
    // filtered as well. A new parent can mean a new host, and the filter has to move with it.
    QWidget* top = m_window->window();
    QWidget* host = top != m_window && qobject_cast<QDialog*>(top) ? top : nullptr;
    if (host == m_host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
}

bool EditGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::ParentChange || type == QEvent::Show))
        watchHost();
    if (watched == m_window && type == QEvent::Show)
        watchSaveClicks();
    if (watched == m_window || (m_host && watched == m_host)) {
        if (type == QEvent::Close && !canClose()) {
            // Returning true only stops the delivery; Qt goes on to close the window unless the
            // event is marked as ignored.
            event->ignore();
            return true;
        }
        // Esc closes a dialog: refused in the same way.
        if (type == QEvent::KeyPress && qobject_cast<QDialog*>(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !canClose())
                return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled() || m_exempt.contains(button))
            return false;
        const bool fromGrid = m_leftGridFor == button;
        m_leftGridFor = nullptr;
        if (!gridHasFocus() && !fromGrid)
            return false;
        if (!m_gridCheck || m_gridCheck())
            return false;
        // Swallowing the press keeps the button from going down, so no click follows and its
        // handler does not run.
        m_grid->setFocus();
        return true;
    }
    return false;
}

bool EditGuard::previewKey(QWidget* target, QKeyEvent* key)
{
    // The filter sees the keys of the whole program; those for other windows pass untouched, so
    // several guards can work side by side.
    if (target != m_window && !m_window->isAncestorOf(target))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_grid && m_moveDown && (target == m_grid || m_grid->isAncestorOf(target))) {
            m_moveDown();
            return true;
        }
        if (m_enter == EnterKey::None)
            return false;
        // The replacement passes this filter again. It is neither Return nor Enter and carries no
        // text, so it goes on to the control instead of looping.
        QKeyEvent next(QEvent::KeyPress, m_enter == EnterKey::Down ? Qt::Key_Down : Qt::Key_Tab,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(target, &next);
        return true;
    }
    if (!m_capitals)
        return false;
    const QString text = key->text();
    // A typed "a" is replaced by "A". The new event comes through here too, but its text already
    // equals its upper form, as a digit's does, and is let through.
    const QString upper = text.toUpper();
    if (text.isEmpty() || text == upper)
        return false;
    QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                      ushort(key->count()));
    QCoreApplication::sendEvent(target, &capital);
    return true;
}

} // namespace vek
