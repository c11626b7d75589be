#pragma once

// The message boxes a window puts up while a click runs, caught on any display (offscreen too):
// each box is handed to `shoot` with its number (1, 2, …) while it is up, its text kept, and then
// answered. Pictures of a real display with its window manager are BoxShot's.

#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vek::test {

class ShownBoxes
{
public:
    using Shoot = std::function<void(QMessageBox* box, int number)>;

    // `answer`: the button clicked where the box has it; otherwise its default button, otherwise
    // its first.
    explicit ShownBoxes(Shoot shoot, QMessageBox::StandardButton answer = QMessageBox::NoButton,
                        int everyMs = 200)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, shoot = std::move(shoot), answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_texts << box->text();
            shoot(box, int(m_texts.size()));
            if (QAbstractButton* b = box->button(answer))
                b->click();
            else if (QPushButton* d = box->defaultButton())
                d->click();
            else
                box->buttons().constFirst()->click();
        });
        m_watch.start(everyMs);
    }

    const QStringList& texts() const { return m_texts; }
    int count() const { return int(m_texts.size()); }

private:
    QTimer m_watch;
    QStringList m_texts;
};

// Saves each box as `folder/prefixN.png`, and on a real display the whole screen beside it
// (`prefixN-screen.png`: the box as its window manager frames it, over its window).
inline ShownBoxes::Shoot saveBoxesAs(const QString& folder, const QString& prefix)
{
    return [folder, prefix](QMessageBox* box, int n) {
        const QString path = folder + QLatin1Char('/') + prefix + QString::number(n);
        box->grab().save(path + QStringLiteral(".png"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && box->screen())
            stillScreen(box->screen()).save(path + QStringLiteral("-screen.png"));
    };
}

} // namespace vek::test
