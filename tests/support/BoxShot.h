#pragma once

// A message box a window puts up while a click runs, caught as the clerk sees it on a real X
// display: the whole screen is saved while the box is up, then the box is answered.

#include "XSession.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace vek::test {

class BoxShot
{
public:
    // Watches for the first box shown after this is made (make it just before the click); shoots
    // it as `name` (XSession::shootScreen), keeps its text and buttons, and clicks `answer`.
    BoxShot(const XSession& x, const QString& name, QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, &x, name, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_taken)
                return;
            m_taken = true;
            m_watch.stop();
            if (QTest::qWaitForWindowExposed(box, kWaitMs))
                x.waitUntilFramed(box);
            m_text = box->text();
            m_buttons = box->standardButtons();
            m_path = x.shootScreen(box, name);
            if (QAbstractButton* b = box->button(answer))
                b->click();
            else
                box->reject();
        });
        m_watch.start(100);
    }

    QString path() const { return m_path; }
    QString text() const { return m_text; }
    QMessageBox::StandardButtons buttons() const { return m_buttons; }

private:
    QTimer m_watch;
    bool m_taken = false;
    QString m_path;
    QString m_text;
    QMessageBox::StandardButtons m_buttons;
};

} // namespace vek::test
