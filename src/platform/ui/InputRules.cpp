/*
 * Puts one event filter on the application object, where it sees events before the widgets do. A
 * key press with Alt that would type into an input is swallowed there, and an input being shown is
 * named by its label before the event goes on to it. The last name given is kept as a property on
 * the input, which is how a name set elsewhere is told apart.
 */
#include "InputRules.h"

#include "TextBoxes.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vek {

namespace {

// The name nameByItsLabel gave an input last: a name other than it is the window's own.
const char* const kLabelName = "vekLabelName";

// Keeps the rules for every input of the program (see InputRules.h).
class InputRuleFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Seen before the input itself and its own filters: the key is dropped.
            return isAccessKeyPress(static_cast<QKeyEvent*>(event)) && takesTypedKeys(watched);
        case QEvent::Show:
            // Objects that are not widgets, such as a QWindow, get show events too, so the type is
            // checked before the cast.
            if (watched->isWidgetType() && isNamedInput(static_cast<QWidget*>(watched)))
                nameByItsLabel(static_cast<QWidget*>(watched));
            return false;
        default:
            return false;
        }
    }
};

void keepTheInputRules()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app)
        app->installEventFilter(new InputRuleFilter(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepTheInputRules)

bool isAccessKeyPress(const QKeyEvent* key)
{
    const QString text = key->text();
    // Alt+S carries the text "s" and counts; Alt+Left carries no text and still reaches the input.
    return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
           !text.isEmpty() && text.at(0).isPrint();
}

bool takesTypedKeys(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QComboBox*>(object);
}

bool isNamedInput(const QWidget* widget)
{
    if (!takesTypedKeys(widget))
        return false;
    for (const QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return false;
    return true;
}

void nameByItsLabel(QWidget* input)
{
    const QString given = input->property(kLabelName).toString();
    // At first both names are empty, so the label's is taken. If the label gave "Name" and the
    // window then sets "Owner", the two differ and "Owner" stays. Name and property must change
    // together, or the next show would mistake the label's name for the window's.
    if (input->accessibleName() != given)
        return;
    const QString name = labelOf(input) ? captionOf(input) : QString();
    if (name == given)
        return;
    input->setAccessibleName(name);
    input->setProperty(kLabelName, name);
}

} // namespace vek
