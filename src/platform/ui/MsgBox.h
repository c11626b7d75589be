#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace vek {

// Message boxes, questions, input boxes and modal dialogs of the whole program go through this
// service, so that a test can record each one and answer it.
//
// Buttons, icons and results keep the classic message-box numbering that the windows are
// written against.
namespace vb {
enum Style : int
{
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};
enum Result : int
{
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};
} // namespace vb

// The title that a box naming none shows.
inline const QString kApplicationTitle = QStringLiteral("PrjVekRegistration");

struct MessageRecord
{
    enum class Kind
    {
        Message,
        Input
    };
    Kind kind = Kind::Message;
    QString text;
    QString title;
    int buttons = vb::OKOnly; // the button set (low four bits of the style)
    int icon = 0;             // vb::Critical, Question, Exclamation, Information or 0
    int defaultButton = 0;    // 0, 1, 2 for the first, second, third button
    QString defaultInput;     // input boxes: the text offered
};

// Shows a message box and returns the button chosen (vb::Result). An empty title shows the
// application title. While the box is up, no button or action of the windows behind it runs,
// however it is pressed (a screen reader's press included), and a check mark changed meanwhile
// is set back when the box closes.
int MsgBox(const QString& prompt, int style = vb::OKOnly, const QString& title = QString());

// Asks for a line of text; returns the text, or an empty text when cancelled. The windows behind
// are held as behind a message box.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

// Runs a modal dialog and returns its result code (QDialog::Accepted or Rejected).
int execDialog(QDialog* dialog);

// Test hooks. A message responder answers every box once it is up: the box is shown as the clerk
// meets it (the windows behind it held) and the responder, given the record, returns the answer,
// which the box's own button then gives (for input boxes vb::OK, with the text it sets typed into
// the box, or vb::Cancel); kAnswerByEscape closes the box by the Escape key. A program without
// windows (the command-line tools) shows no box: its responder's answer is returned as it stands.
using MessageResponder = std::function<int(const MessageRecord&, QString* inputText)>;
void setMessageResponder(MessageResponder responder);
bool hasMessageResponder();
// A responder's answer that closes the box by the Escape key, as the clerk may.
constexpr int kAnswerByEscape = -1;

// A dialog responder gets each modal dialog (already shown) and must close it (accept or
// reject) or return the result it wants.
using DialogResponder = std::function<int(QDialog*)>;
void setDialogResponder(DialogResponder responder);

} // namespace vek
