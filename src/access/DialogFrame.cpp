#include "DialogFrame.h"

#include "AccessTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek::access {

void layOutDialog(QDialog* dialog, QWidget* heading, QLayout* form, int minimumWidth, QPushButton*& ok,
                  QPushButton*& cancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    ok = buttons->addButton(texts::kOk, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(minimumWidth);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace vek::access
