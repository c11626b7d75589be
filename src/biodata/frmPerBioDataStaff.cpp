/*
 * Supplies the staff side of the shared biodata window: its texts and size, and a first tab with
 * passport and permit details beside three experience figures. The constructor hands the
 * configuration to the base, builds the window through setUp and then fills the list of issue
 * places from the store. After that the tab's controls hold the working values: LoadStaffBiodata
 * fills them from a stored row, stampStaff collects them again, and SaveStaffBiodata passes the
 * result with both grids' changes to the store.
 */
#include "frmPerBioDataStaff.h"

#include "frmPersonalBioData.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ComMod.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include "platform/ui/OptionalDateEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace t = xtext::biodata;

namespace {

// A free function, because the base constructor needs the configuration before this class has any
// members of its own.
BiodataConfig staffConfig()
{
    BiodataConfig c;
    c.kind = PersonKind::Staff;
    c.name = QStringLiteral("frmPerBioDataStaff");
    c.caption = t::kStaffCaption;
    c.heading = t::kStaffHeading;
    c.personListCaption = t::kStaffListCaption;
    c.nameEmpty = t::kStaffNameEmpty;
    c.widthTwips = 11400;
    c.heightTwips = 6675;
    return c;
}

} // namespace

frmPerBioDataStaff::frmPerBioDataStaff(QWidget* parent) : BiodataWindow(staffConfig(), parent)
{
    setUp();
    QList<QPair<QString, QVariant>> regions;
    DbError e;
    // A failed read is reported but does not keep the window from opening; the combo then gets
    // whatever the list holds. This must follow setUp, which creates the combo.
    if (!store().listRegions(&regions, &e))
        ShowDbError(e);
    dcbIssPlace->setItems(regions);
    // Filling a combo can leave an entry chosen, so the reset already done in setUp is repeated to
    // start with no place.
    resetRecord();
}

void frmPerBioDataStaff::buildPersonalTab(QWidget* tab)
{
    auto frame = [tab](const char* name, const QString& caption) {
        auto* f = new QGroupBox(caption, tab);
        f->setObjectName(QString::fromLatin1(name));
        f->setStyleSheet(QStringLiteral("QGroupBox { color: #0000c0; font-weight: bold; }"));
        auto* form = new QFormLayout(f);
        form->setLabelAlignment(Qt::AlignRight);
        form->setVerticalSpacing(14);
        return f;
    };
    // Takes a control created without a parent and gives it to the frame, which then owns it. The
    // cast holds because the frame function above gives its group boxes a form layout.
    auto add = [](QGroupBox* f, const QString& label, QWidget* w, const char* name, const char* tip) {
        w->setParent(f);
        w->setObjectName(QString::fromLatin1(name));
        w->setToolTip(QString::fromLatin1(tip));
        auto* l = new QLabel(label, f);
        l->setBuddy(w);
        static_cast<QFormLayout*>(f->layout())->addRow(l, w);
    };
    // A passport's dates are the passport's: empty until the user gives them, never the day of entry.
    auto date = [] { return new OptionalDateEdit(QStringLiteral("dd/MM/yyyy")); };
    framNC = frame("framNC", QStringLiteral("Staff Permanent Residence Permit / Passport Number Details"));
    add(framNC, QStringLiteral("&Passport No :"), txtPassportNo = new QLineEdit, "txtPassportNo",
        "Enter the Passport No.");
    add(framNC, QStringLiteral("&Date of Issue :"), dtpPassIss = date(), "dtpPassIss",
        "Select the Date of Issue of the passport in DD/MM/YYYY");
    dcbIssPlace = new DataCombo;
    // Text can be typed, but NoInsert keeps it from being added to the list of places.
    dcbIssPlace->setEditable(true);
    dcbIssPlace->setInsertPolicy(QComboBox::NoInsert);
    add(framNC, QStringLiteral("&Place of Issue :"), dcbIssPlace, "dcbIssPlace",
        "Choose the passport issue place");
    add(framNC, QStringLiteral("&Work/Resident Permit No :"), txtWorkPermitNo = new QLineEdit,
        "txtWorkPermitNo", "Enter the Work/Resident permit no.");
    add(framNC, QStringLiteral("&Valid up to :"), dtpValidUpto = date(), "dtpValidUpto",
        "Select the passport validity date in DD/MM/YYYY");

    frFirmExp = frame("frFirmExp", QStringLiteral("Staff Experience Details"));
    add(frFirmExp, QStringLiteral("&Years of practice in the field of Application :"),
        txtYrExp = new QLineEdit, "txtYrExp", "Enter the Years of practice in the field of Application");
    add(frFirmExp, QStringLiteral("&Average size of atleast 3 projects supervised :"),
        txtAvgSize = new QLineEdit, "txtAvgSize", "Enter the Average size of atleast 3 projects supervised");
    add(frFirmExp, QStringLiteral("&Maximum size of any single project supervised :"),
        txtMaxSize = new QLineEdit, "txtMaxSize", "Enter the Maximum size of Single project supervised");
    for (QLineEdit* e : {txtYrExp, txtAvgSize, txtMaxSize}) {
        e->setAlignment(Qt::AlignRight);
        setFieldWidthTwips(e, 1800);
    }
    for (const auto& [figure, column] : {std::pair{txtYrExp, "nYrsExp"}, std::pair{txtAvgSize, "nAvgSize"},
                                         std::pair{txtMaxSize, "nMaxSize"}})
        numberBox(figure, cnVEK(), QStringLiteral("regStaffPbDtls"), QLatin1String(column));
    // The three captions are longer than the frame leaves beside a box: each stands above its box.
    auto* experience = static_cast<QFormLayout*>(frFirmExp->layout());
    experience->setRowWrapPolicy(QFormLayout::WrapAllRows);
    experience->setVerticalSpacing(4);

    auto* row = new QHBoxLayout(tab);
    row->addWidget(framNC, 1);
    row->addWidget(frFirmExp, 1);
}

// Null dates empty the two date boxes. The combo takes two steps, since typed text need not match
// an entry and has to go along with the choice.
void frmPerBioDataStaff::resetRecord()
{
    setDateBoxValue(dtpPassIss, QDate());
    setDateBoxValue(dtpValidUpto, QDate());
    for (QLineEdit* e : {txtPassportNo, txtWorkPermitNo, txtYrExp, txtAvgSize, txtMaxSize})
        e->clear();
    dcbIssPlace->clearChoice();
    dcbIssPlace->setEditText(QString());
}

// The controls are reset only after a successful read, so a failure leaves them as they were.
// Resetting before the row is shown keeps a value of the previous person from standing where this
// row has none. A missing row is not an error: the result is true, with found false and the
// controls empty.
bool frmPerBioDataStaff::LoadStaffBiodata(const BiodataKey& key, bool* found)
{
    StaffBiodata s;
    DbError e;
    if (!store().loadStaff(key, &s, found, &e)) {
        ShowDbError(e);
        return false;
    }
    resetRecord();
    if (!*found)
        return true;
    txtPassportNo->setText(s.passportNo);
    setDateBoxValue(dtpPassIss, s.passIssue);
    setDateBoxValue(dtpValidUpto, s.passValid);
    if (s.issuePlace)
        dcbIssPlace->setBoundValue(*s.issuePlace);
    txtWorkPermitNo->setText(s.permitNo);
    // A missing figure gives an empty box, which stampStaff reads back as no figure, so loading
    // and saving does not turn it into 0.
    for (const auto& [box, figure] :
         {std::pair{txtYrExp, s.yrsExp}, std::pair{txtAvgSize, s.avgSize}, std::pair{txtMaxSize, s.maxSize}})
        box->setText(figure ? fullNumberText(*figure) : QString());
    return true;
}

// Disabling a group box also disables the controls inside it, so the two frames cover the whole
// tab.
void frmPerBioDataStaff::enableRecord(bool editing)
{
    framNC->setEnabled(editing);
    frFirmExp->setEnabled(editing);
}

QWidget* frmPerBioDataStaff::firstEditControl() const
{
    return txtPassportNo;
}

StaffBiodata frmPerBioDataStaff::stampStaff() const
{
    StaffBiodata s;
    s.passportNo = txtPassportNo->text();
    s.passIssue = dateBoxValue(dtpPassIss);
    s.passValid = dateBoxValue(dtpValidUpto);
    s.issuePlace = chosenId(dcbIssPlace);
    s.permitNo = txtWorkPermitNo->text();
    // A figure left empty is no figure, never 0.
    const auto figure = [](const QLineEdit* box) {
        // Blank text is caught before leadingNumber sees it: spaces alone give no value, while a
        // typed 0 gives 0 and 12.5 gives 12.5.
        return box->text().trimmed().isEmpty() ? std::nullopt
                                               : std::optional<double>(leadingNumber(box->text()));
    };
    s.yrsExp = figure(txtYrExp);
    s.avgSize = figure(txtAvgSize);
    s.maxSize = figure(txtMaxSize);
    return s;
}

// Shows no message itself. The error goes back to the caller, and saveAll reports a failed save
// once.
bool frmPerBioDataStaff::SaveStaffBiodata(const BiodataKey& key, const BiodataStore::GridChanges& training,
                                          const BiodataStore::GridChanges& work, DbError* error)
{
    return store().saveStaff(key, stampStaff(), training, work, gstrUserId, error);
}

} // namespace vek
