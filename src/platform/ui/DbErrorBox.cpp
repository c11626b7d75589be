#include "DbErrorBox.h"

#include "MsgBox.h"
#include "TextBoxes.h"
#include "platform/db/Connection.h"
#include "platform/db/StorableText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>

namespace vek {

namespace {

QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return {};
}

// The first box under `scope` whose text the database cannot take.
QWidget* unusableBoxIn(QWidget* scope)
{
    if (!scope)
        return nullptr;
    QList<QWidget*> boxes;
    for (QLineEdit* box : scope->findChildren<QLineEdit*>())
        boxes << box;
    for (QPlainTextEdit* box : scope->findChildren<QPlainTextEdit*>())
        boxes << box;
    for (QWidget* box : std::as_const(boxes))
        if (!storableText(textOf(box)))
            return box;
    return nullptr;
}

// The box with the unusable text: the focused one, else one of the focused window (the work-area
// window inside the main window), else one of any window shown.
QWidget* unusableBox()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) &&
        !storableText(textOf(focus)))
        return focus;
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w) || w->isWindow())
            if (QWidget* box = unusableBoxIn(w))
                return box;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (QWidget* box = unusableBoxIn(top))
                return box;
    return nullptr;
}

} // namespace

QString dbErrorBoxText(const DbError& error)
{
    if (error.kind == DbErrorKind::Invalid && error.text == dbtext::kUnstorableText) {
        if (QWidget* box = unusableBox()) {
            // The edit box of a combo is named by the combo's label.
            QWidget* named = qobject_cast<QComboBox*>(box->parentWidget()) ? box->parentWidget() : box;
            return dbtext::unusableIn(captionOf(named));
        }
    }
    return error.userText();
}

namespace {
thread_local HeldConflictBox* tHeld = nullptr;
} // namespace

HeldConflictBox::HeldConflictBox() : m_outer(tHeld)
{
    tHeld = this;
}

HeldConflictBox::~HeldConflictBox()
{
    tHeld = m_outer;
}

QStringList HeldConflictBox::texts() const
{
    return m_texts;
}

void showDbErrorBox(const DbError& error)
{
    if (tHeld && error.kind == DbErrorKind::Conflict) {
        tHeld->m_texts << dbErrorBoxText(error);
        return;
    }
    // A withdrawn sign-in fails every statement of what the user does: he is told once for it.
    static bool toldWithdrawn = false;
    const bool withdrawn = error.userText() == dbtext::kLoginWithdrawn;
    if (withdrawn && toldWithdrawn)
        return;
    MsgBox(dbErrorBoxText(error), vb::OKOnly | vb::Critical);
    if (withdrawn) {
        toldWithdrawn = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { toldWithdrawn = false; });
    }
}

} // namespace vek
