#include "TextBoxes.h"

#include "MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>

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

// Digits, thousands separators and one decimal point where the limit has a scale, within the limit.
class NumberValidator : public QValidator
{
public:
    NumberValidator(const NumberLimit& limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    const NumberLimit& limit() const { return m_limit; }

    State validate(QString& input, int&) const override
    {
        int whole = 0;
        int fraction = 0;
        bool point = false;
        for (const QChar c : input) {
            if (c.isDigit() && c.unicode() < 128) {
                (point ? fraction : whole) += 1;
            } else if (c == u',' && !point) {
                continue;
            } else if (c == u'.' && !point && m_limit.scale > 0) {
                point = true;
            } else {
                return Invalid;
            }
        }
        return whole <= m_limit.wholeDigits() && fraction <= m_limit.scale ? Acceptable : Invalid;
    }

private:
    NumberLimit m_limit;
};

const NumberValidator* numberValidator(const QLineEdit* box)
{
    return dynamic_cast<const NumberValidator*>(box->validator());
}

// Refuses, with the box's rule, a key or a paste that would make the box's text no number of its
// limit; the text stays as it was.
class NumberKeys : public QObject
{
public:
    explicit NumberKeys(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress || m_box->isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->matches(QKeySequence::Paste))
            inserted = QApplication::clipboard()->text();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                 !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            inserted = key->text();
        else
            return false;
        QString text = m_box->text();
        int at = m_box->cursorPosition();
        if (m_box->hasSelectedText()) {
            at = m_box->selectionStart();
            text.remove(at, m_box->selectedText().size());
        }
        text.insert(at, inserted);
        const NumberValidator* v = numberValidator(m_box);
        if (!v || v->validate(text, at) != QValidator::Invalid)
            return false;
        MsgBox(numberRule(m_box), vb::Critical);
        return true;
    }

private:
    QLineEdit* m_box;
};

} // namespace

void numberBox(QLineEdit* box, const NumberLimit& limit)
{
    const bool watched = numberValidator(box) != nullptr;
    box->setValidator(new NumberValidator(limit, box));
    if (!watched)
        new NumberKeys(box);
}

void numberBox(QLineEdit* box, Connection& connection, const QString& table, const QString& column)
{
    std::optional<NumberLimit> limit = numberLimit(connection, table, column);
    if (!limit)
        return;
    // The windows carry a figure as a double, exact to 15 digits: a longer one would be stored as
    // another number.
    limit->precision = qMin(limit->precision, kExactDigits);
    limit->scale = qMin(limit->scale, limit->precision);
    numberBox(box, *limit);
}

QString numberRule(const QLineEdit* box)
{
    const NumberValidator* v = numberValidator(box);
    if (!v)
        return {};
    const NumberLimit& l = v->limit();
    return l.scale > 0 ? numberboxtext::kDecimal.arg(captionOf(box)).arg(l.wholeDigits()).arg(l.scale)
                       : numberboxtext::kWhole.arg(captionOf(box)).arg(l.wholeDigits());
}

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
