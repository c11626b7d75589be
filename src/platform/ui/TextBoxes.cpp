#include "TextBoxes.h"

#include "MsgBox.h"
#include "platform/db/KeyRule.h"
#include "platform/db/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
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

// The number rule (readTypedNumber) within the limit: digits, thousands separators between groups
// of three and, where the limit has a scale, one decimal point. A key that brings in another
// character, a second point or a digit past the limit is Invalid (refused at once); a comma that
// separates no thousands is Intermediate, since the typing may be on its way to one ("12," and
// "12,5" before "12,500"): the box settles it when the typing ends (NumberKeys).
class NumberValidator : public QValidator
{
public:
    NumberValidator(const NumberLimit& limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    const NumberLimit& limit() const { return m_limit; }

    State validate(QString& input, int&) const override { return numberTextState(input, m_limit); }

private:
    NumberLimit m_limit;
};

// A text of at most `length` characters besides the thousands separators.
class NumberLengthValidator : public QValidator
{
public:
    NumberLengthValidator(int length, QObject* parent) : QValidator(parent), m_length(length) {}

    int length() const { return m_length; }

    State validate(QString& input, int&) const override
    {
        return input.size() - input.count(u',') > m_length ? Invalid : Acceptable;
    }

private:
    int m_length;
};

const NumberValidator* numberValidator(const QLineEdit* box)
{
    return dynamic_cast<const NumberValidator*>(box->validator());
}

// The keys of a number box. A key or a paste that would make the box's text no number of its limit
// is refused with the box's rule and the text stays as it was. A text that is no number by the rule
// ("12,5", "5000,5") is settled when the typing ends (the focus leaves for another control, Enter, a
// shortcut, and the window's Save through takeTypedNumbers): it is refused in words and the box shows again
// the text it had before the typing began.
class NumberKeys : public QObject
{
public:
    explicit NumberKeys(QLineEdit* box) : QObject(box), m_box(box), m_last(box->text())
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] {
            if (!m_typing) {
                m_typing = true;
                m_before = m_last;
            }
            m_edited = true;
        });
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            // A text the program sets ends any typing: it is the box's settled text.
            if (!m_edited)
                m_typing = false;
            m_edited = false;
            m_last = text;
        });
    }

    // False after the refusal of a text that is no number, with the text before the typing shown
    // again.
    bool settle()
    {
        const bool typing = m_typing;
        m_typing = false;
        const NumberValidator* v = numberValidator(m_box);
        QString text = m_box->text();
        int at = 0;
        if (!typing || !v || v->validate(text, at) == QValidator::Acceptable)
            return true;
        const QString typed = m_box->text();
        m_box->setText(m_before);
        MsgBox(notANumberText(captionOf(m_box), typed), vb::Critical, numbertext::kTitle);
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || m_box->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride: {
            // A shortcut (Save, an access key) acts on what the box holds: a typed text is settled
            // first, and a refused one keeps the shortcut from acting.
            if (m_typing && isWindowShortcut(static_cast<QKeyEvent*>(event)) && !settle()) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::FocusOut: {
            // The focus going to another window or to a pop-up leaves the typing as it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                settle();
            return false;
        }
        default:
            return false;
        }
    }

private:
    bool keyPress(QKeyEvent* key)
    {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return !settle();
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

    QLineEdit* m_box;
    QString m_last;        // the text shown
    QString m_before;      // the text shown when the typing began
    bool m_typing = false; // the text was typed and is not settled
    bool m_edited = false; // the text change under way is the user's
};

NumberKeys* numberKeys(const QLineEdit* box)
{
    for (QObject* child : box->children())
        if (auto* keys = dynamic_cast<NumberKeys*>(child))
            return keys;
    return nullptr;
}

// A key a clerk reads (KeyRule.h) as it is typed: its forms folded; Invalid when it holds what no key
// takes (a blank text is the search's and the save's to judge).
class KeyValidator : public QValidator
{
public:
    KeyValidator(const QString& what, QObject* parent) : QValidator(parent), m_what(what) {}

    QString refusal(const QString& text) const
    {
        return storedKey(text).isEmpty() ? QString() : keyRefusal(m_what, text);
    }

    State validate(QString& input, int& pos) const override
    {
        if (!refusal(input).isEmpty())
            return Invalid;
        pos = int(foldedForms(input.left(pos)).size());
        input = foldedForms(input);
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }

private:
    QString m_what;
};

// The keys of a key box: a key or a paste that would make a text no key takes is refused in the
// rule's words, which say where.
class KeyKeys : public QObject
{
public:
    explicit KeyKeys(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || m_box->isReadOnly() || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QString inserted;
        if (key->matches(QKeySequence::Paste))
            inserted = QApplication::clipboard()->text();
        else if (!key->text().isEmpty() && key->text().at(0).unicode() >= 0x20 &&
                 key->text().at(0).unicode() != 0x7f &&
                 !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            inserted = key->text();
        const auto* v = dynamic_cast<const KeyValidator*>(m_box->validator());
        if (inserted.isEmpty() || !v)
            return false;
        QString text = m_box->text();
        const int at = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
        text.remove(at, m_box->selectedText().size());
        text.insert(at, inserted);
        const QString why = v->refusal(text);
        if (why.isEmpty())
            return false;
        MsgBox(why, vb::Critical);
        return true;
    }

private:
    QLineEdit* m_box;
};

} // namespace

QValidator::State numberTextState(const QString& text, const NumberLimit& limit)
{
    int whole = 0;
    int fraction = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++(point ? fraction : whole);
        else if (c == u'.' && !point && limit.scale > 0)
            point = true;
        else if (c != u',' || point)
            return QValidator::Invalid;
    }
    if (whole > limit.wholeDigits() || fraction > limit.scale)
        return QValidator::Invalid;
    const TypedNumber n = readTypedNumber(text);
    return n.shape == TypedNumber::Shape::Empty || n.isPlainNumber() ? QValidator::Acceptable
                                                                     : QValidator::Intermediate;
}

QString numberRuleText(const QString& caption, const NumberLimit& limit)
{
    return limit.scale > 0 ? numberboxtext::kDecimal.arg(caption).arg(limit.wholeDigits()).arg(limit.scale)
                           : numberboxtext::kWhole.arg(caption).arg(limit.wholeDigits());
}

QString typedNumberRefusal(const QString& caption, const QString& typed,
                           const std::optional<NumberLimit>& limit)
{
    const TypedNumber n = readTypedNumber(typed);
    if (n.shape == TypedNumber::Shape::Empty)
        return {};
    if (!n.isPlainNumber())
        return notANumberText(caption, typed);
    if (n.negative && n.value != 0)
        return limit ? numberRuleText(caption, *limit) : numberboxtext::kNotNegative.arg(caption);
    if (limit && (n.wholeDigits > limit->wholeDigits() || n.fractionDigits > limit->scale))
        return numberRuleText(caption, *limit);
    return {};
}

QString numberStoredOtherwise(const QString& caption, const QString& typed,
                              const std::optional<NumberLimit>& column)
{
    const TypedNumber n = readTypedNumber(typed);
    if (!n.isNumber())
        return {};
    // The column's digits, at most kExactDigits before the point: the amount columns take the
    // largest amount (kMaxAmount) whole.
    std::optional<NumberLimit> held;
    if (column)
        held = NumberLimit{qMin(column->wholeDigits(), kExactDigits) + column->scale, column->scale};
    static const QRegularExpression exponent(QStringLiteral("^[eE][+-]?[0-9]"));
    if (exponent.match(n.tail).hasMatch())
        return held ? numberRuleText(caption, *held) : notANumberText(caption, typed);
    if (n.negative && n.value != 0)
        return numberboxtext::kNotNegative.arg(caption);
    if (!held)
        return {};
    if (n.wholeDigits > held->wholeDigits() || n.fractionDigits > held->scale)
        return numberRuleText(caption, *held);
    if (n.wholeDigits + n.fractionDigits > kExactDigits)
        return numberboxtext::kAllDigits.arg(caption).arg(kExactDigits);
    return {};
}

bool isWindowShortcut(const QKeyEvent* key)
{
    const bool modified = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool modifierAlone = key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
                               key->key() == Qt::Key_Meta || key->key() == Qt::Key_Shift ||
                               key->key() == Qt::Key_AltGr;
    const bool editing = key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                         key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                         key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
    return modified && !modifierAlone && !editing;
}

void setNumberLength(QLineEdit* box, int length)
{
    box->setMaxLength(32767);
    box->setValidator(new NumberLengthValidator(length, box));
}

int numberLength(const QLineEdit* box)
{
    const auto* v = dynamic_cast<const NumberLengthValidator*>(box->validator());
    return v ? v->length() : box->maxLength();
}

void numberBox(QLineEdit* box, const NumberLimit& limit)
{
    const bool watched = numberValidator(box) != nullptr;
    box->setValidator(new NumberValidator(limit, box));
    if (!watched)
        new NumberKeys(box);
}

bool takeTypedNumber(QLineEdit* box)
{
    NumberKeys* keys = numberKeys(box);
    return !keys || keys->settle();
}

bool takeTypedNumbers(QWidget* window)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!takeTypedNumber(box)) {
            box->setFocus();
            return false;
        }
    }
    return true;
}

std::optional<NumberLimit> typedNumberLimit(Connection& connection, const QString& table,
                                            const QString& column)
{
    std::optional<NumberLimit> limit = numberLimit(connection, table, column);
    if (!limit)
        return std::nullopt;
    // The windows carry a figure as a double, exact to 15 digits: a longer one would be stored as
    // another number.
    limit->precision = qMin(limit->precision, kExactDigits);
    limit->scale = qMin(limit->scale, limit->precision);
    return limit;
}

void numberBox(QLineEdit* box, Connection& connection, const QString& table, const QString& column)
{
    if (const std::optional<NumberLimit> limit = typedNumberLimit(connection, table, column))
        numberBox(box, *limit);
}

QString numberRule(const QLineEdit* box)
{
    const NumberValidator* v = numberValidator(box);
    if (!v)
        return {};
    return numberRuleText(captionOf(box), v->limit());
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

namespace {

QString labelWords(const QLabel* label)
{
    QString text = label->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

const QLabel* asLabel(const QLayoutItem* item)
{
    return item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
}

// Whether `item` is `target` (a widget or a layout).
bool isItem(QLayoutItem* item, const QObject* target)
{
    return item && (item->widget() == target || item->layout() == target);
}

// The layouts from `layout` down to the one holding `target` as an item, outermost first; empty
// when none does.
QList<QLayout*> layoutsDownTo(QLayout* layout, const QObject* target)
{
    if (!layout)
        return {};
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (isItem(item, target))
            return {layout};
        if (QLayout* inner = item ? item->layout() : nullptr) {
            QList<QLayout*> path = layoutsDownTo(inner, target);
            if (!path.isEmpty()) {
                path.prepend(layout);
                return path;
            }
        }
    }
    return {};
}

int indexOfItem(const QLayout* layout, const QObject* target)
{
    for (int i = 0; i < layout->count(); ++i)
        if (isItem(layout->itemAt(i), target))
            return i;
    return -1;
}

// The label `layout` places beside its item `target`: the label of a form's row; in a grid, the
// nearest label to its left in its row, else the one just above it; in a row of items, the
// nearest label before it; in a column, the label just above it.
const QLabel* labelBesideIn(QLayout* layout, const QObject* target)
{
    const int index = indexOfItem(layout, target);
    if (index < 0)
        return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::FieldRole ? asLabel(form->itemAt(row, QFormLayout::LabelRole)) : nullptr;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (int c = column - 1; c >= 0; --c)
            if (const QLabel* label = asLabel(grid->itemAtPosition(row, c)))
                return label;
        return row > 0 ? asLabel(grid->itemAtPosition(row - 1, column)) : nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const bool across =
            box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
        for (int i = index - 1; i >= 0; --i) {
            if (const QLabel* label = asLabel(box->itemAt(i)))
                return label;
            if (!across && box->itemAt(i)->widget())
                return nullptr;
        }
    }
    return nullptr;
}

} // namespace

void keyBox(QLineEdit* box, const QString& what)
{
    box->setValidator(new KeyValidator(what, box));
    new KeyKeys(box);
}

const QLabel* labelOf(const QWidget* box)
{
    for (const QLabel* label : box->window()->findChildren<QLabel*>())
        if (label->buddy() == box)
            return label;
    // From the layout that holds the box out: a box in a row of its own (beside a check box, say)
    // takes the label beside that row, and a box alone in a plain widget that only lays it out
    // takes the label beside that widget.
    const QWidget* item = box;
    for (const QWidget* parent = box->parentWidget(); parent; parent = parent->parentWidget()) {
        QList<QLayout*> path = layoutsDownTo(parent->layout(), item);
        const QObject* inner = item;
        while (!path.isEmpty()) {
            QLayout* layout = path.takeLast();
            if (const QLabel* label = labelBesideIn(layout, inner))
                return label;
            inner = layout;
        }
        if (parent->isWindow() || parent->metaObject() != &QWidget::staticMetaObject)
            break;
        item = parent;
    }
    return nullptr;
}

QString captionOf(const QWidget* box)
{
    if (const QLabel* label = labelOf(box))
        return labelWords(label);
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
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
