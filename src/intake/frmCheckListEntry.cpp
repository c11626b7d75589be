/*
 * Shows a received application with its particulars and sub-type choice, and supplies the base
 * window with its checklist items, answers, save and letter. A load clears the grid, asks the
 * store for the items of the bound application and then lays the stored answers over them. Reading
 * the answers passes m_linesRead to the store and saving passes it again. Saving, scope and letter
 * all dereference the bound application, so a search has to succeed before them.
 */
#include "frmCheckListEntry.h"

#include "ApplicationReceipts.h"

#include "platform/ui/FlexGrid.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vek {

frmCheckListEntry::frmCheckListEntry(QWidget* parent)
    : ChecklistEntryWindow(QStringLiteral("frmCheckListEntry"), QStringLiteral("Check List Entry"), 12300,
                           7200, parent)
{
    txtApplType = particular("txtApplType", QStringLiteral("ApplicationType : "), 0, 0);
    txtCat = particular("txtCat", QStringLiteral("Contractor Category :"), 0, 2);
    txtClass = particular("txtClass", QStringLiteral("Contractor Class :"), 1, 0);
    txtCntrctType = particular("txtCntrctType", QStringLiteral("Contractor Type :"), 1, 2);
    cmbSubType = new QComboBox(this);
    cmbSubType->setObjectName(QStringLiteral("cmbSubType"));
    cmbSubType->setToolTip(QStringLiteral("Choose the Contractor Sub Type"));
    auto* subLabel = new QLabel(QStringLiteral("Sub Type :"), this);
    subLabel->setBuddy(cmbSubType);
    particulars()->addWidget(subLabel, 2, 2);
    particulars()->addWidget(cmbSubType, 2, 3);
    // Captions stand in columns 0 and 2 and values in 1 and 3, so stretching 1 and 3 gives spare
    // width to the values.
    particulars()->setColumnStretch(1, 1);
    particulars()->setColumnStretch(3, 1);
    SetupChecklistGrid();
    // The lookup has to follow SetupChecklistGrid, whose call of buildLower creates the command
    // bar and, through its true argument, the referee form button.
    cmdRefFrm = findChild<QPushButton*>(QStringLiteral("cmdRefFrm"));
}

QLabel* frmCheckListEntry::particular(const char* name, const QString& caption, int row, int col)
{
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    particulars()->addWidget(new QLabel(caption, this), row, col);
    particulars()->addWidget(value, row, col + 1);
    return value;
}

void frmCheckListEntry::SetupChecklistGrid()
{
    buildLower({}, true);
}

void frmCheckListEntry::showParticulars(const ChecklistApplication& app)
{
    txtApplType->setText(app.applTypeText);
    txtCat->setText(app.categoryText);
    txtClass->setText(app.classText);
    txtCntrctType->setText(app.typeText);
    cmbSubType->clear();
    cmbSubType->addItem(QString(), QVariant());
    DbError e;
    for (const CodeItem& sub : subTypesOf(cnVEK(), app.typeId, &e))
        cmbSubType->addItem(sub.text, sub.id);
    if (e)
        ShowDbError(e);
    // Index 0 is the empty choice and findData gives -1 for an id not listed, so both cases end at
    // 0. With sub-types 4 and 7 listed and 7 stored, the index is 2.
    const int stored = cmbSubType->findData(app.subTypeId);
    cmbSubType->setCurrentIndex(app.subTypeId > 0 && stored > 0 ? stored : 0);
}

void frmCheckListEntry::clearParticulars()
{
    for (QLabel* l : {txtApplType, txtCat, txtClass, txtCntrctType})
        l->clear();
    cmbSubType->clear();
}

bool frmCheckListEntry::LoadChecklistItems()
{
    // Clearing comes before the tests, so a failed read leaves an empty grid and not the items of
    // the application shown before.
    answers()->clearRows();
    if (!application())
        return false;
    DbError e;
    ChecklistEntryStore store(cnVEK());
    const std::optional<QList<ChecklistItem>> items = store.items(*application(), &e);
    if (!items) {
        ShowDbError(e);
        return false;
    }
    answers()->showItems(*items);
    LoadChecklistAnswers();
    return true;
}

void frmCheckListEntry::LoadChecklistAnswers()
{
    if (!application())
        return;
    DbError e;
    const QList<ChecklistAnswer> stored = ChecklistEntryStore(cnVEK()).answers(*application(), &e, &m_linesRead);
    if (e)
        ShowDbError(e);
    answers()->showAnswers(stored);
}

bool frmCheckListEntry::saveLines(DbError* error)
{
    // The empty sub-type entry carries no data, which toLongLong turns into 0, so 0 reaches the
    // store when none is chosen.
    return ChecklistEntryStore(cnVEK()).save(*application(), answers()->lines(),
                                             cmbSubType->currentData().toLongLong(), gstrUserId,
                                             QDate::currentDate(), nullptr, error, &m_linesRead);
}

AnswerLineScope frmCheckListEntry::scope() const
{
    return ChecklistEntryStore::scopeOf(*application());
}

LetterRequest frmCheckListEntry::letter() const
{
    return checklistLetter(*application(), QDate::currentDate());
}

QString frmCheckListEntry::savedWithoutItems() const
{
    const ChecklistApplication& app = *application();
    DbError e;
    const std::optional<ChecklistGap> gap = ChecklistEntryStore(cnVEK()).whyNoItems(app, &e);
    // The reason could not be read: the error is shown and the general text goes out alone,
    // trimmed of the blank line that would have led to the reason.
    if (!gap) {
        ShowDbError(e);
        return entrytext::kSavedWithoutItems.trimmed();
    }
    switch (*gap) {
    case ChecklistGap::NoChecklist:
        return entrytext::kSavedWithoutItems +
               entrytext::kNoChecklistHere.arg(app.locCode, app.applTypeText, app.categoryText);
    case ChecklistGap::NoItemForClass:
        return entrytext::kSavedWithoutItems + entrytext::kNoItemForClass.arg(app.classText);
    // This case leaves the switch for the return below, so that a value is returned on every path.
    case ChecklistGap::NoItemOfType:
        break;
    }
    return entrytext::kSavedWithoutItems + entrytext::kNoItemOfType.arg(app.classText, app.typeText);
}

bool frmCheckListEntry::gridEditable() const
{
    // The test is on the category text on screen, so an application whose category has no text
    // keeps its grid closed after Edit.
    return !txtCat->text().trimmed().isEmpty();
}

} // namespace vek
