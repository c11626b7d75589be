/*
 * Builds the first tab of a person's biodata window and moves one record between its boxes and the
 * store. On load the row's values are put into the boxes and ids are turned into combo choices; on
 * save the boxes are read back into a DirectorBiodata and written together with the grid changes.
 * Share figures and the technical-director mark come in through showPerson instead and are not
 * part of what is saved. The town combos follow their country combos through text signals, so a
 * country has to be set before its town.
 */
#include "frmPersonalBioData.h"
#include "platform/ui/TextBoxes.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/FormFrame.h"
#include "shell/ComMod.h"
#include "shell/Session.h"

#include "platform/ui/OptionalDateEdit.h"
#include <QCheckBox>

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vek {

namespace t = xtext::biodata;

namespace {

BiodataConfig directorConfig()
{
    BiodataConfig c;
    c.kind = PersonKind::Director;
    c.name = QStringLiteral("frmPersonalBioData");
    c.caption = t::kDirectorCaption;
    c.heading = t::kDirectorHeading;
    c.personListCaption = t::kDirectorListCaption;
    c.nameEmpty = t::kDirectorNameEmpty;
    // A twip is 1/1440 inch: 11400 by 7800 is about 7.9 by 5.4 inches, or 760 by 520 pixels at 96
    // dpi.
    c.widthTwips = 11400;
    c.heightTwips = 7800;
    return c;
}

void setBlue(QGroupBox* frame)
{
    // The QGroupBox selector keeps the blue and the bold on the frame's own caption; without it
    // the style would pass to the labels and boxes inside the frame.
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #0000c0; font-weight: bold; }"));
}

void setRed(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    w->setPalette(p);
}

} // namespace

std::optional<qint64> chosenId(const DataCombo* combo, bool* typed)
{
    const QString text = combo->currentText().trimmed();
    if (typed)
        *typed = !text.isEmpty();
    // The text is tested before the bound value, so a box the user has emptied gives no id
    // whatever row was chosen earlier.
    if (text.isEmpty())
        return std::nullopt;
    const QVariant bound = combo->boundValue();
    if (!bound.isNull())
        return bound.toLongLong();
    // Reached when a name was typed without a row being bound. MatchFixedString compares the whole
    // text without regard to case: " kenya " is trimmed and finds a row "Kenya", while "Ken" finds
    // nothing and gives nullopt.
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i < 0)
        return std::nullopt;
    return combo->itemData(i).toLongLong();
}

frmPersonalBioData::frmPersonalBioData(QWidget* parent) : BiodataWindow(directorConfig(), parent)
{
    setUp();
    // Fills combos that buildPersonalTab creates, so the tab must have been built by now; before
    // that the pointers are still null.
    loadCodeLists();
}

// Creates the boxes, groups them into four frames under a row of birth details, and connects the
// countries to their towns. Widgets are first given the tab as parent and move to a frame when add
// places them there, so Qt's parent ownership deletes them with the window.
void frmPersonalBioData::buildPersonalTab(QWidget* tab)
{
    auto named = [tab](auto* w, const char* name, const char* tip) {
        w->setParent(tab);
        w->setObjectName(QString::fromLatin1(name));
        w->setToolTip(QString::fromLatin1(tip));
        return w;
    };
    // A passport's dates are the passport's: empty until the user gives them (a citizen has none),
    // never the day of entry.
    auto date = [tab](const char* name, const char* tip) {
        return makeOptionalDateBox(QString::fromLatin1(name), QString::fromLatin1(tip), tab);
    };
    auto combo = [&named](const char* name, const char* tip) {
        auto* c = named(new DataCombo, name, tip);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto frame = [tab](const char* name, const QString& caption) {
        auto* f = new QGroupBox(caption, tab);
        f->setObjectName(QString::fromLatin1(name));
        setBlue(f);
        auto* form = new QFormLayout(f);
        form->setLabelAlignment(Qt::AlignRight);
        return f;
    };
    // Works on frames made by the frame helper alone: the cast relies on the QFormLayout installed
    // there. The buddy makes the label's & shortcut put the focus in the box.
    auto add = [](QGroupBox* f, const QString& label, QWidget* w) {
        auto* l = new QLabel(label, f);
        l->setBuddy(w);
        w->setParent(f);
        static_cast<QFormLayout*>(f->layout())->addRow(l, w);
    };

    // The date of birth is the person's: empty until the user gives it, never the day of entry.
    dtpDOB = makeOptionalDateBox(QStringLiteral("dtpDOB"),
                                 QStringLiteral("Select the Date of birth in DD/MM/YYYY"), tab);
    txtBirthPlace = named(new QLineEdit, "txtBirthPlace", "Enter the place of birth");
    dcbCountry = combo("dcbCountry", "Choose the Nationality");
    auto* top = new QHBoxLayout;
    for (const auto& [label, w] :
         QList<QPair<QString, QWidget*>>{{QStringLiteral("&Date of Birth : "), dtpDOB},
                                         {QStringLiteral("Place of &Birth : "), txtBirthPlace},
                                         {QStringLiteral("&Nationality : "), dcbCountry}}) {
        auto* l = new QLabel(label, tab);
        l->setBuddy(w);
        top->addWidget(l);
        // Stretch 0 keeps the date box at its natural width; the birth place and the nationality
        // share what is left of the row.
        top->addWidget(w, w == dtpDOB ? 0 : 1);
        top->addSpacing(10);
    }

    framRA = frame("framRA", QStringLiteral("&Residential Address "));
    add(framRA, QStringLiteral("&House/Plot/Block No :"),
        txtRAHno = named(new QLineEdit, "txtRAHno", "Enter the House/Plot/Block No."));
    add(framRA, QStringLiteral("&Street :"),
        txtRAStreet = named(new QLineEdit, "txtRAStreet", "Enter the Street"));
    add(framRA, QStringLiteral("Country :"), dcbRACountry = combo("dcbRACountry", "Choose the Country"));
    add(framRA, QStringLiteral("&Town/City :"), dcbRACity = combo("dcbRACity", "Choose the Town/City"));
    add(framRA, QStringLiteral("&Telephone No :"),
        txtRATel = named(new QLineEdit, "txtRATel", "Enter the Telephone No."));

    framPA = frame("framPA", QStringLiteral("&Postal Address "));
    add(framPA, QStringLiteral("&P.O. Box No. :"),
        txtPAPobox = named(new QLineEdit, "txtPAPobox", "Enter the Postal Address PostBox No."));
    add(framPA, QStringLiteral("&Country : "), dcbPACountry = combo("dcbPACountry", "Choose the Country"));
    add(framPA, QStringLiteral("&Town or City :"), dcbPATown = combo("dcbPATown", "Choose the Town/City"));

    framNC = frame("framNC", QStringLiteral("Non-Citi&zen  "));
    add(framNC, QStringLiteral("&Passport No :"),
        txtPassportNo = named(new QLineEdit, "txtPassportNo", "Enter the Passport No."));
    txtPassportNo->setMaxLength(25);
    add(framNC, QStringLiteral("&Date of Issue :"),
        dtpPassIss = date("dtpPassIss", "Select the Date of Issue of the passport in DD/MM/YYYY"));
    add(framNC, QStringLiteral("&Place of Issue :"),
        dcbIssPlace = combo("dcbIssPlace", "Choose the passport issue place"));
    add(framNC, QStringLiteral("&Work/Resident Permit No :"),
        txtWorkPermitNo = named(new QLineEdit, "txtWorkPermitNo", "Enter the Work/Resident permit no."));
    add(framNC, QStringLiteral("&Valid up to :"),
        dtpValidUpto = date("dtpValidUpto", "Select the passport validity date in DD/MM/YYYY"));

    framSH = frame("framSH", QStringLiteral("&Share Holding"));
    add(framSH, QStringLiteral("&No. of Shares :"),
        txtNoOfShares = named(new QLineEdit, "txtNoOfShares", "No. of Shares"));
    add(framSH, QStringLiteral("&Percentage of Shares :"),
        txtPerShares = named(new QLineEdit, "txtPerShares", "% of Shares"));
    // Read-only is set once and stays: enableRecord switches the whole frame on and off but does
    // not make these two boxes editable.
    txtNoOfShares->setReadOnly(true);
    txtPerShares->setReadOnly(true);
    // Filled from the shareholder's row: they look locked and Tab passes them by.
    greyWhenReadOnly(txtNoOfShares);
    greyWhenReadOnly(txtPerShares);
    chkTechDir = named(new QCheckBox(QStringLiteral("&Technical Director(Y/N) :")), "chkTechDir",
                       "Click to select ,if the person is Technical Director");
    chkQlfMeet =
        named(new QCheckBox(QStringLiteral("Meet Qualifications(Y/N) :")), "chkQlfMeet",
              "Click to select if the person's Qualification Meets for the qulification required for  "
              "Technical Director");
    for (QCheckBox* box : {chkTechDir, chkQlfMeet}) {
        // Right-to-left puts the tick box after its caption, in line with the other rows, where
        // the label stands before the field.
        box->setLayoutDirection(Qt::RightToLeft);
        setRed(box);
        box->setParent(framSH);
        static_cast<QFormLayout*>(framSH->layout())->addRow(box);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(framRA, 0, 0);
    grid->addWidget(framPA, 0, 1, Qt::AlignTop);
    grid->addWidget(framNC, 1, 0);
    grid->addWidget(framSH, 1, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* outer = new QVBoxLayout(tab);
    outer->addLayout(top);
    outer->addLayout(grid, 1);

    // The signal fires on each change of the text, typed or set by code, so loading a record fills
    // the town lists by the same path as the user's typing.
    connect(dcbRACountry, &QComboBox::currentTextChanged, this,
            [this] { fillTowns(dcbRACountry, dcbRACity); });
    connect(dcbPACountry, &QComboBox::currentTextChanged, this,
            [this] { fillTowns(dcbPACountry, dcbPATown); });
}

void frmPersonalBioData::loadCodeLists()
{
    QList<QPair<QString, QVariant>> countries;
    QList<QPair<QString, QVariant>> regions;
    DbError e;
    // Both lists are read before a combo is touched, so a failure of either leaves all the combos
    // as they were.
    if (!store().listCountries(&countries, &e) || !store().listRegions(&regions, &e)) {
        ShowDbError(e);
        return;
    }
    for (DataCombo* c : {dcbCountry, dcbRACountry, dcbPACountry})
        c->setItems(countries);
    dcbIssPlace->setItems(regions);
    // A QComboBox can make its first row current when rows are added to an empty list. The reset
    // clears that, so no country is shown that nobody chose.
    resetRecord();
}

// Runs for every change of the country's text, including half-typed names. While the text names no
// country the town list is empty; once it names one, that country's regions are read from the
// store.
void frmPersonalBioData::fillTowns(DataCombo* country, DataCombo* towns)
{
    const std::optional<qint64> id = chosenId(country);
    // The property on the town combo remembers which country its list belongs to. With country 5
    // listed, retyping its name in other letter case gives id 5 again and the chosen town is kept,
    // but a moment of unmatched text in between clears both.
    const QVariant shown = towns->property("countryId");
    if (shown.isValid() && id && shown.toLongLong() == *id)
        return; // the same country spelt again: the list and the choice stay
    towns->setItems({});
    towns->setEditText(QString());
    // Setting an invalid QVariant removes the dynamic property, so the next valid country does not
    // pass for the one already listed.
    towns->setProperty("countryId", id ? QVariant(*id) : QVariant());
    if (!id)
        return;
    QList<QPair<QString, QVariant>> items;
    DbError e;
    if (!store().listRegionsOf(*id, &items, &e)) {
        ShowDbError(e);
        return;
    }
    towns->setItems(items);
    // Emptied again because filling the list can select its first row, which would look like a
    // town the user had chosen.
    towns->setEditText(QString());
}

// Blanks what LoadDirectorBiodata fills. The share boxes, chkTechDir and m_techDir are left alone,
// since they belong to showPerson.
void frmPersonalBioData::resetRecord()
{
    for (QDateEdit* d : {dtpDOB, dtpPassIss, dtpValidUpto})
        setDateBoxValue(d, QDate());
    for (QLineEdit* e :
         {txtBirthPlace, txtRAHno, txtRAStreet, txtRATel, txtPAPobox, txtPassportNo, txtWorkPermitNo})
        e->clear();
    // Emptying a country's text runs fillTowns, which also forgets the remembered country. If that
    // stayed, loading a next person with the same country would return early there and leave the
    // town list empty.
    for (DataCombo* c : {dcbCountry, dcbRACountry, dcbPACountry, dcbIssPlace}) {
        c->clearChoice();
        c->setEditText(QString());
    }
    // Needed besides the signal: a town may hold text typed while no country was given, and then
    // the country's text does not change here.
    for (DataCombo* c : {dcbRACity, dcbPATown}) {
        c->setItems({});
        c->setEditText(QString());
    }
    chkQlfMeet->setChecked(false);
}

// Returns false on a database error, with the boxes still showing what they did before. A missing
// row is no error: it returns true with *found false and blank boxes. `found` is dereferenced, so
// it must not be null.
bool frmPersonalBioData::LoadDirectorBiodata(const BiodataKey& key, bool* found)
{
    DirectorBiodata d;
    DbError e;
    if (!store().loadDirector(key, &d, found, &e)) {
        ShowDbError(e);
        return false;
    }
    resetRecord();
    if (!*found)
        return true;
    // An absent id leaves the combo blank, as the reset made it.
    auto show = [](DataCombo* c, const std::optional<qint64>& id) {
        if (id)
            c->setBoundValue(*id);
    };
    setDateBoxValue(dtpDOB, d.birthDate);
    txtBirthPlace->setText(d.birthPlace);
    show(dcbCountry, d.countryId);
    txtRAHno->setText(d.houseNo);
    txtRAStreet->setText(d.street);
    // The country goes before the city, here and in the postal address: its text change makes
    // fillTowns empty and refill the town combo. In the reverse order the town would be wiped
    // again.
    show(dcbRACountry, d.raCountryId);
    show(dcbRACity, d.raCityId);
    txtRATel->setText(d.telNo);
    txtPAPobox->setText(d.poBoxNo);
    show(dcbPACountry, d.poCountryId);
    show(dcbPATown, d.poCityId);
    txtPassportNo->setText(d.passportNo);
    setDateBoxValue(dtpPassIss, d.passIssue);
    setDateBoxValue(dtpValidUpto, d.passValid);
    show(dcbIssPlace, d.issuePlace);
    txtWorkPermitNo->setText(d.permitNo);
    chkQlfMeet->setChecked(d.qualified);
    return true;
}

// Shows what comes from the person's own row rather than from the biodata row. The nationality is
// replaced only when asked for and when the person has one, so a loaded nationality can be kept.
void frmPersonalBioData::showPerson(const PersonRow& person, bool withNationality)
{
    txtPerShares->setText(person.perShares);
    txtNoOfShares->setText(person.noOfShares);
    if (withNationality && person.countryId)
        dcbCountry->setBoundValue(*person.countryId);
    // Must be set before enableRecord, which reads it to decide on chkQlfMeet.
    m_techDir = person.techDir;
    chkTechDir->setChecked(person.techDir);
    enableRecord(isEditing());
}

// Enabling a frame enables the children that were not disabled themselves, so the two tick boxes
// are settled after the frames.
void frmPersonalBioData::enableRecord(bool editing)
{
    for (QWidget* w :
         {static_cast<QWidget*>(framRA), static_cast<QWidget*>(framPA), static_cast<QWidget*>(framNC),
          static_cast<QWidget*>(framSH), static_cast<QWidget*>(txtBirthPlace), static_cast<QWidget*>(dtpDOB),
          static_cast<QWidget*>(dcbCountry)})
        w->setEnabled(editing);
    // Disabled explicitly, so that it stays locked while its frame is open for editing; the mark
    // is shown here, not changed.
    chkTechDir->setEnabled(false);
    // Open only when both hold: with editing on and m_techDir false the box stays locked.
    chkQlfMeet->setEnabled(editing && m_techDir);
}

QWidget* frmPersonalBioData::firstEditControl() const
{
    return txtBirthPlace;
}

// Checks both addresses from top to bottom and stops at the first gap, handing that box to refuse.
// The telephone number, birth details, passport and permit are not demanded.
bool frmPersonalBioData::ValidateDirectorBiodata()
{
    if (txtRAHno->text().trimmed().isEmpty())
        return refuse(t::kHouseNoEmpty, txtRAHno);
    if (txtRAStreet->text().trimmed().isEmpty())
        return refuse(t::kStreetEmpty, txtRAStreet);
    // Asks for an id, not for text, so a name that is not in the list is refused in the same way
    // as an empty box.
    if (!chosenId(dcbRACountry))
        return refuse(t::kRACountry, dcbRACountry);
    if (!chosenId(dcbRACity))
        return refuse(t::kRACity, dcbRACity);
    if (txtPAPobox->text().trimmed().isEmpty())
        return refuse(t::kPoBoxEmpty, txtPAPobox);
    if (!chosenId(dcbPACountry))
        return refuse(t::kPACountry, dcbPACountry);
    if (!chosenId(dcbPATown))
        return refuse(t::kPATown, dcbPATown);
    return true;
}

// Reads the boxes into a record for the store. Texts are passed as typed, without the trimming
// used in the checks, and a combo whose text names no row gives no id.
DirectorBiodata frmPersonalBioData::stampDirector() const
{
    DirectorBiodata d;
    d.birthDate = dateBoxValue(dtpDOB);
    d.birthPlace = txtBirthPlace->text();
    d.countryId = chosenId(dcbCountry);
    d.houseNo = txtRAHno->text();
    d.street = txtRAStreet->text();
    d.raCountryId = chosenId(dcbRACountry);
    d.raCityId = chosenId(dcbRACity);
    d.telNo = txtRATel->text();
    d.poBoxNo = txtPAPobox->text();
    d.poCountryId = chosenId(dcbPACountry);
    d.poCityId = chosenId(dcbPATown);
    d.passportNo = txtPassportNo->text();
    d.passIssue = dateBoxValue(dtpPassIss);
    d.passValid = dateBoxValue(dtpValidUpto);
    d.issuePlace = chosenId(dcbIssPlace);
    d.permitNo = txtWorkPermitNo->text();
    d.qualified = chkQlfMeet->isChecked();
    return d;
}

// Takes the record from the boxes at the moment of the call and checks nothing itself, so
// ValidateDirectorBiodata has to come first. An error is handed back through `error` and not shown
// here, unlike on load.
bool frmPersonalBioData::SaveDirectorBiodata(const BiodataKey& key, const BiodataStore::GridChanges& training,
                                             const BiodataStore::GridChanges& work, DbError* error)
{
    return store().saveDirector(key, stampDirector(), training, work, gstrUserId, error);
}

} // namespace vek
