#include "MasterShared.h"

#include "MasterGrid.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace vek {

KeyPreview::KeyPreview(QObject* owner, Handler handler) : QObject(owner), m_handler(std::move(handler)) {}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return m_handler(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    return false;
}

bool previewMasterKey(QWidget* window, MasterGrid* grid, QWidget* target, QKeyEvent* key)
{
    if (target != window && !window->isAncestorOf(target))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (target == grid || grid->isAncestorOf(target)) {
            grid->moveDown();
        } else {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &down);
        }
        return true;
    }
    const QString text = key->text();
    const QString upper = text.toUpper();
    if (!text.isEmpty() && text != upper) {
        QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                          ushort(key->count()));
        QCoreApplication::sendEvent(target, &capital);
        return true;
    }
    return false;
}

void toggleButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->setEnabled(!b->isEnabled());
}

bool focusIsIn(const QWidget* window, const QWidget* grid)
{
    const QWidget* f = window->focusWidget();
    return f && (f == grid || grid->isAncestorOf(f));
}

bool showSaveError(const DbError& error, const SaveErrorTexts& texts)
{
    QString message;
    QString title;
    switch (error.kind) {
    case DbErrorKind::ForeignKey:
        message = texts.relatedRecords;
        break;
    case DbErrorKind::NotNull:
        message = texts.cannotBeBlank;
        break;
    case DbErrorKind::DuplicateKey:
        message = texts.duplicate;
        title = texts.duplicateTitle;
        break;
    default:
        break;
    }
    if (message.isEmpty()) {
        ShowDbError(error);
        return false;
    }
    MsgBox(message, vb::Critical, title);
    return true;
}

} // namespace vek
