/*
 * Builds the common frame of the windows that edit rules by effective date and switches it between
 * viewing and editing. The constructor makes the heading, the body and the command bar; a derived
 * window then calls addHeader() and addGrid(), which fill the body from the top in the order
 * called. Button clicks go to virtual slots for the derived window to override. One EditGuard
 * holds the mode, runs the writes and calls readStoredAgain() when the stored values are wanted
 * back. addHeader() must run before setViewing() or setEditing(), as both use the picker.
 */
#include "EffDateWindow.h"

#include "masters/MasterShared.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "shell/CellEditing.h"
#include "shell/ComMod.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

EffDateWindow::EffDateWindow(const QString& name, const QString& caption, const QString& heading,
                             int widthTwips, int heightTwips, bool withNewAndDelete, QWidget* parent)
    : QWidget(parent), m_pickerOffWhileEditing(withNewAndDelete)
{
    FormFrame frame(this, name, caption, FormFrame::Style::Child);
    frame.setOuterMargins({}, 4);
    Label1 = frame.addHeading(QStringLiteral("Label1"), heading, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    m_body = frame.addBody({8, 0, 8, 0}, 4);

    FormFrame::BarLook look;
    look.panelName = QStringLiteral("pctToolBtn");
    look.minButton = twips(855, 495);
    look.fillWidth = false;
    look.centred = true;
    QList<Command> commands;
    if (withNewAndDelete)
        commands << Command{QStringLiteral("cmdNew"), formtext::kNew,
                            QStringLiteral("Click to Add a new Record")};
    commands << Command{QStringLiteral("cmdEdit"), formtext::kEdit,
                        QStringLiteral("Click to Edit the record")};
    if (withNewAndDelete)
        commands << Command{QStringLiteral("cmdDelete"), formtext::kDelete,
                            QStringLiteral("Click to Delete the Record")};
    commands << Command{QStringLiteral("cmdSave"), formtext::kSave,
                        withNewAndDelete ? QStringLiteral("Click to Save the Record")
                                         : QStringLiteral("Click to Save the record")}
             << Command{QStringLiteral("cmdCancel"), formtext::kCancel,
                        QStringLiteral("Click to Cancel the entry")};
    const QList<QPushButton*> buttons = frame.addCommandBar(commands, look);
    pctToolBtn = frame.commandPanel();
    // Buttons are looked up by object name, so cmdNew and cmdDelete stay null when the bar was
    // built without them.
    auto named = [&](const char* n) { return findChild<QPushButton*>(QLatin1String(n)); };
    cmdNew = named("cmdNew");
    cmdEdit = named("cmdEdit");
    cmdDelete = named("cmdDelete");
    cmdSave = named("cmdSave");
    cmdCancel = named("cmdCancel");
    frame.setSizeTwips(widthTwips, heightTwips);

    // Skips the null buttons. Calling through the member pointer at click time reaches the derived
    // window's override, although the connection is made in the base constructor.
    const auto handle = [this](QPushButton* b, void (EffDateWindow::*handler)()) {
        if (b)
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    handle(cmdNew, &EffDateWindow::cmdNew_Click);
    handle(cmdEdit, &EffDateWindow::cmdEdit_Click);
    handle(cmdDelete, &EffDateWindow::cmdDelete_Click);
    handle(cmdSave, &EffDateWindow::cmdSave_Click);
    handle(cmdCancel, &EffDateWindow::cmdCancel_Click);

    m_guard = new EditGuard(this);
    m_guard->setButtons(buttons);
    // One digit per button in bar order, 1 for enabled: "11100" turns on New, Edit and Delete,
    // "00011" Save and Cancel. The short bar holds Edit, Save and Cancel, hence "100" and "011". A
    // changed button order needs changed strings.
    const QString viewing = withNewAndDelete ? QStringLiteral("11100") : QStringLiteral("100");
    const QString editing = withNewAndDelete ? QStringLiteral("00011") : QStringLiteral("011");
    m_guard->setButtonStates(EditMode::Viewing, viewing);
    m_guard->setButtonStates(EditMode::Adding, editing);
    m_guard->setButtonStates(EditMode::Editing, editing);
    m_guard->setSaveButton(cmdSave);
    m_guard->setCloseRefusal(reqtext::kCloseRefused);
    m_guard->setCallbacks({[this] { return isEditing(); }, {}, {}, {}});
    m_guard->setReload([this] { readStoredAgain(); });
    // Set on the guard directly, because setViewing() would use dtpEffDate, which is still null
    // here.
    m_guard->setMode(EditMode::Viewing);
}

// Depends on the window's own Cancel to bring the stored values back, as the base slot is empty. A
// window whose Cancel calls readStoredAgain() must override this method too, or the two would call
// each other without end.
void EffDateWindow::readStoredAgain()
{
    if (isEditing())
        cmdCancel_Click();
}

bool EffDateWindow::runSave(const std::function<bool()>& write)
{
    return m_guard->runWrite(write);
}

// Returns the row so that the window can append its own widgets after the picker. The buddy makes
// the "&" letter of the label move the focus to the picker.
QHBoxLayout* EffDateWindow::addHeader(const char* labelName, const QString& labelText,
                                      const QString& pickerToolTip)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 2, 0, 2);
    auto* label = new QLabel(labelText, this);
    label->setObjectName(QString::fromLatin1(labelName));
    dtpEffDate = new EffDatePicker(this);
    dtpEffDate->setObjectName(QStringLiteral("dtpEffDate"));
    dtpEffDate->setToolTip(pickerToolTip);
    label->setBuddy(dtpEffDate);
    header->addWidget(label);
    header->addWidget(dtpEffDate);
    m_body->addLayout(header);
    return header;
}

// At this point m_guard still exists, so an isEditing() call caused by a focus change still finds
// it.
EffDateWindow::~EffDateWindow()
{
    qDeleteAll(findChildren<CellEditing*>(Qt::FindDirectChildrenOnly));
}

// The stretch of 1 gives the grid the spare height. The callback asks the guard at the time of
// use, so the cells follow the mode without being told of a change.
CellEditing* EffDateWindow::addGrid(const QString& toolTip, QWidget* editor)
{
    msfGrid = new FlexGrid(this);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
    msfGrid->setToolTip(toolTip);
    m_body->addWidget(msfGrid, 1);
    return new CellEditing(
        msfGrid, editor, [this] { return isEditing(); }, this);
}

void EffDateWindow::setViewing()
{
    m_guard->setMode(EditMode::Viewing);
    dtpEffDate->setEnabled(true);
}

// Where the picker is locked, the date that Save writes to remains the one editing began with.
void EffDateWindow::setEditing()
{
    m_guard->setMode(EditMode::Editing);
    dtpEffDate->setEnabled(!m_pickerOffWhileEditing);
}

bool EffDateWindow::isEditing() const
{
    return m_guard->isEntering();
}

bool EffDateWindow::confirmDiscard()
{
    return m_guard->confirmDiscard(reqtext::kDiscardChanges);
}

// `exists` has three answers: no value means the query failed and its error is shown, false means
// there is nothing to delete, true leads to the question. While editing, the call returns false
// without a message. The caller refreshes its own display after true.
bool EffDateWindow::deleteSet(const std::function<std::optional<bool>(DbError*)>& exists,
                              const std::function<bool(DbError*)>& remove)
{
    if (isEditing())
        return false;
    DbError e;
    const std::optional<bool> found = exists(&e);
    if (!found) {
        ShowDbError(e);
        return false;
    }
    if (!*found) {
        MsgBox(reqtext::kNoRecords, vb::Critical);
        return false;
    }
    if (MsgBox(reqtext::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return false;
    const bool removed = m_guard->runWrite([&] {
        if (remove(&e))
            return true;
        showSaveError(e, {reqtext::kRelatedRecords, QString(), QString(), QString()});
        return false;
    });
    if (!removed)
        return false;
    MsgBox(reqtext::kDeleted, vb::Information);
    return true;
}

// The texts go by position: the first is for rows in use, the second for an empty required value.
// The editor is placed after the message box has closed, since the box takes the focus.
void EffDateWindow::saveRefused(const DbError& error, CellEditing* editing, const QString& cannotBeBlank)
{
    showSaveError(error, {reqtext::kRelatedRecords, cannotBeBlank, QString(), QString()});
    editing->place();
}

} // namespace vek
