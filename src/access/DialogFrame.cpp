/*
 * Stacks the heading, the form and the button row of an access dialog from top to bottom and hands
 * the two buttons back to the caller.
 */
#include "DialogFrame.h"

#include "AccessTexts.h"
#include "platform/ui/FormFrame.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek::access {

void layOutDialog(QDialog* dialog, const QString& name, const QString& title, QWidget* heading, QLayout* form,
                  int minimumWidth, QPushButton*& ok, QPushButton*& cancel)
{
    FormFrame frame(dialog, name, title, FormFrame::Style::Dialog);
    frame.setOuterMargins({11, 11, 11, 11}, 0);
    QVBoxLayout* layout = frame.layout();
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(12);
    FormFrame::BarLook look;
    look.minButton = {80, 0};
    look.fillWidth = false;
    look.trailing = true;
    frame.addCommandBar({{QStringLiteral("cmdOK"), texts::kOk, QString()},
                         {QStringLiteral("cmdCancel"), texts::kCancel, QString()}},
                        look, {&ok, &cancel});
    // The buttons exist only once the command bar has filled both pointers.
    ok->setDefault(true);
    dialog->setMinimumWidth(minimumWidth);

    // Only Cancel is connected here; OK is left to the dialog, which has to check its input before
    // it accepts.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace vek::access
