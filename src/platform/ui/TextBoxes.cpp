#include "TextBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace vek {

namespace {

// Follows one box's read-only state with its background.
class ReadOnlyLook : public QObject
{
public:
    explicit ReadOnlyLook(QLineEdit* box) : QObject(box), m_box(box), m_focus(box->focusPolicy())
    {
        box->installEventFilter(this);
        // A text longer than the box reads from its start (a firm's name, not its tail).
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (m_box->isReadOnly() && !m_box->hasFocus())
                m_box->setCursorPosition(0);
        });
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::ReadOnlyChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        QPalette p = m_box->palette();
        const QPalette normal = QApplication::palette(m_box);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::Base,
                       m_box->isReadOnly() ? p.color(QPalette::Disabled, QPalette::Base)
                                           : normal.color(group, QPalette::Base));
        m_box->setPalette(p);
        // Tab passes a locked box by; a click still selects its text to copy.
        m_box->setFocusPolicy(m_box->isReadOnly() ? Qt::ClickFocus : m_focus);
        if (m_box->isReadOnly() && !m_box->hasFocus())
            m_box->setCursorPosition(0);
    }

    QLineEdit* m_box;
    Qt::FocusPolicy m_focus;
};

} // namespace

QLineEdit* textBox(const QString& name, const QString& tip, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(tip);
    return e;
}

void greyWhenReadOnly(QLineEdit* box)
{
    new ReadOnlyLook(box);
}

QString captionOf(const QWidget* box)
{
    for (const QLabel* label : box->window()->findChildren<QLabel*>()) {
        if (label->buddy() != box)
            continue;
        QString text = label->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    }
    return box->toolTip().isEmpty() ? box->objectName() : box->toolTip();
}

void greyReadOnlyBoxes(QWidget* window)
{
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (e->objectName().startsWith(u"txt"))
            greyWhenReadOnly(e);
    }
}

} // namespace vek
