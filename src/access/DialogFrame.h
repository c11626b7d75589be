#pragma once

class QDialog;
class QLayout;
class QPushButton;
class QWidget;

namespace vek::access {

// Lays out a sign-in style dialog: the heading, the form and an OK (default) / Cancel row below,
// with Cancel rejecting the dialog. The buttons are named cmdOK and cmdCancel.
void layOutDialog(QDialog* dialog, QWidget* heading, QLayout* form, int minimumWidth, QPushButton*& ok,
                  QPushButton*& cancel);

} // namespace vek::access
