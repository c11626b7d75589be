#pragma once

#include <QString>

class QDialog;
class QLayout;
class QPushButton;
class QWidget;

namespace vek::access {

// Lays out a sign-in style dialog on the program's window frame: its name, title and font, the
// heading, the form and an OK (default) / Cancel row at the right below, with Cancel rejecting the
// dialog. The buttons are named cmdOK and cmdCancel.
void layOutDialog(QDialog* dialog, const QString& name, const QString& title, QWidget* heading, QLayout* form,
                  int minimumWidth, QPushButton*& ok, QPushButton*& cancel);

} // namespace vek::access
