#include "AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace vek {

namespace {

// The index of the letter an access-key mark stands before; -1 when the caption has none.
qsizetype accessKeyIndex(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i; // "&&" is an ampersand
            continue;
        }
        return i + 1;
    }
    return -1;
}

QString withoutMark(const QString& caption)
{
    const qsizetype at = accessKeyIndex(caption);
    return at < 0 ? caption : caption.left(at - 1) + caption.mid(at);
}

// The caption with its mark before the first letter or digit not in `taken`; without a mark when
// every one is taken.
QString remarked(const QString& caption, const QSet<QChar>& taken, QChar* key)
{
    const QString plain = withoutMark(caption);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == u'&') {
            ++i; // an escaped ampersand
            continue;
        }
        if (c.isLetterOrNumber() && !taken.contains(c.toUpper())) {
            *key = c.toUpper();
            return plain.left(i) + u'&' + plain.mid(i);
        }
    }
    *key = QChar();
    return plain;
}

void setAccessCaption(const AccessKeyHolder& h, const QString& text)
{
    if (h.tabIndex >= 0) {
        static_cast<QTabWidget*>(h.widget)->setTabText(h.tabIndex, text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(h.widget)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(h.widget)) {
        g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(h.widget)) {
        l->setText(text);
    }
}

class AccessKeyKeeper : public QObject
{
public:
    explicit AccessKeyKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("vekAccessKeyKeeper"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_done) {
            m_done = true;
            makeAccessKeysUnique(m_window);
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_done = false;
};

} // namespace

QString shownCaption(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

QChar accessKeyOf(const QString& caption)
{
    const qsizetype at = accessKeyIndex(caption);
    return at < 0 ? QChar() : caption.at(at).toUpper();
}

QList<AccessKeyHolder> accessKeyHolders(QWidget* window, bool hiddenToo)
{
    QList<AccessKeyHolder> holders;
    const auto shown = [&](QWidget* w) { return hiddenToo || w == window || w->isVisibleTo(window); };
    const auto mine = [&](QWidget* w) { return w->window() == window->window() && shown(w); };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!mine(w))
            continue;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            holders.append({w, -1, AccessKeyHolder::CommandButton, b->text()});
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            holders.append({w, -1, AccessKeyHolder::Choice, static_cast<QAbstractButton*>(w)->text()});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            holders.append({w, -1, AccessKeyHolder::Frame, g->title()});
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->buddy() && l->textFormat() != Qt::RichText)
                holders.append({w, -1, AccessKeyHolder::Label, l->text()});
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    holders.append({w, i, AccessKeyHolder::Tab, t->tabText(i)});
        }
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const AccessKeyHolder& a, const AccessKeyHolder& b) { return a.rank < b.rank; });
    return holders;
}

namespace {

// `text` with an access key no other caption of `taken` has: as it is when its key is free, its key
// moved to another letter when taken; the key it ends with joins `taken`. Nothing when the text
// keeps what it had (no key, or a free one).
std::optional<QString> withUniqueAccessKey(const QString& text, QSet<QChar>* taken)
{
    const QChar key = accessKeyOf(text);
    if (key.isNull())
        return std::nullopt;
    if (!taken->contains(key)) {
        taken->insert(key);
        return std::nullopt;
    }
    QChar moved;
    QString changed = remarked(text, *taken, &moved);
    if (!moved.isNull())
        taken->insert(moved);
    return changed;
}

} // namespace

bool isQtOwnMenu(const QMenu* menu)
{
    for (const QObject* o = menu; o; o = o->parent())
        if (o->objectName().startsWith(QLatin1String("qt_")))
            return true;
    return false;
}

QSet<QChar> menuBarAccessKeys(const QWidget* window)
{
    QSet<QChar> keys;
    const QWidget* sub = window;
    while (sub && !qobject_cast<const QMdiSubWindow*>(sub))
        sub = sub->isWindow() ? nullptr : sub->parentWidget();
    const auto* frame = sub ? qobject_cast<const QMainWindow*>(sub->window()) : nullptr;
    const auto* bar = frame ? qobject_cast<const QMenuBar*>(frame->menuWidget()) : nullptr;
    if (!bar)
        return keys;
    for (const QAction* a : bar->actions())
        if (a->isVisible() && !accessKeyOf(a->text()).isNull())
            keys.insert(accessKeyOf(a->text()));
    return keys;
}

void makeAccessKeysUnique(QWidget* window)
{
    QSet<QChar> taken = menuBarAccessKeys(window);
    for (const AccessKeyHolder& h : accessKeyHolders(window, true))
        if (const auto text = withUniqueAccessKey(h.text, &taken))
            setAccessCaption(h, *text);
    // The window's own menus (a grid's row menu), each on its own; Qt's own menus (a calendar's
    // months) are left as they are.
    for (QMenu* menu : window->findChildren<QMenu*>())
        if (menu->parentWidget() && menu->parentWidget()->window() == window->window() && !isQtOwnMenu(menu))
            makeAccessKeysUnique(menu);
}

void makeAccessKeysUnique(QMenu* menu)
{
    QSet<QChar> taken;
    QList<QAction*> unmarked;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            makeAccessKeysUnique(a->menu());
        if (accessKeyOf(a->text()).isNull())
            unmarked << a;
        else if (const auto text = withUniqueAccessKey(a->text(), &taken))
            a->setText(*text);
    }
    // An item without a key gets the first letter of its caption still free, in the menu's order;
    // when that leaves an item without one, the items with the fewest free letters choose first,
    // so that each gets a key where the letters allow.
    const auto assign = [&taken](const QList<QAction*>& order, QHash<QAction*, QString>* texts) {
        QSet<QChar> used = taken;
        int without = 0;
        for (QAction* a : order) {
            QChar key;
            const QString text = remarked(a->text(), used, &key);
            if (key.isNull()) {
                ++without;
                continue;
            }
            used.insert(key);
            texts->insert(a, text);
        }
        return without;
    };
    QHash<QAction*, QString> texts;
    if (assign(unmarked, &texts) > 0) {
        const auto freeLetters = [&taken](const QAction* a) {
            QSet<QChar> letters;
            for (const QChar c : withoutMark(a->text()))
                if (c.isLetterOrNumber() && !taken.contains(c.toUpper()))
                    letters.insert(c.toUpper());
            return letters.size();
        };
        QList<QAction*> constrained = unmarked;
        std::stable_sort(constrained.begin(), constrained.end(),
                         [&](const QAction* x, const QAction* y) { return freeLetters(x) < freeLetters(y); });
        QHash<QAction*, QString> other;
        if (assign(constrained, &other) < assign(unmarked, &texts))
            texts = other;
    }
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        it.key()->setText(it.value());
}

void keepAccessKeysUnique(QWidget* window)
{
    // By name: the keeper has no meta-object of its own to be found by type.
    if (!window->findChild<QObject*>(QStringLiteral("vekAccessKeyKeeper"), Qt::FindDirectChildrenOnly))
        new AccessKeyKeeper(window);
}

} // namespace vek
