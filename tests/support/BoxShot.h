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
    // it as `name` (XSession::shootScreen), keeps its text and buttons, and clicks `answer`. What
    // kept the shot from being taken is kept in why().
    BoxShot(const XSession& x, const QString& name, QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, &x, name, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_taken)
                return;
            m_taken = true;
            m_watch.stop();
            if (!QTest::qWaitForWindowExposed(box, kWaitMs))
                m_why = QStringLiteral("the box \"%1\" was not exposed within %2 s; ")
                            .arg(box->text())
                            .arg(kWaitMs / 1000);
            else if (QString unframed; !x.waitUntilFramed(box, &unframed))
                m_why = unframed + QStringLiteral("; ");
            m_text = box->text();
            m_buttons = box->standardButtons();
            QString unshot;
            m_path = x.shootScreen(box, name, &unshot);
            m_why += unshot;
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
    // What kept the box from being shot as the clerk sees it ("" when nothing did): the box not
    // exposed or not framed, the screen never still, the file not written.
    QString why() const { return m_why.isEmpty() && !m_taken ? QStringLiteral("no box was shown") : m_why; }

private:
    QTimer m_watch;
    bool m_taken = false;
    QString m_path;
    QString m_why;
    QString m_text;
    QMessageBox::StandardButtons m_buttons;
};

} // namespace vek::test
