#pragma once

// A biodata window opened as the main window opens it and driven through its controls by name.

#include "WindowDriver.h"

#include "biodata/BiodataWindow.h"

#include <QComboBox>
#include <QLineEdit>

namespace vek::test::biodata {

inline const QString kDirector = QStringLiteral("frmPersonalBioData");
inline const QString kStaff = QStringLiteral("frmPerBioDataStaff");

struct BiodataDriver : WindowDriver
{
    std::unique_ptr<BiodataWindow> w;
    explicit BiodataDriver(const QString& name) : w(openRegistered<BiodataWindow>(name))
    {
        setWindow(w.get());
    }
    BiodataWindow* operator->() const { return w.get(); }

    // Searches the reference and, when given, chooses the person by serial.
    void search(const QString& ref, const QString& sno = {})
    {
        control<QLineEdit>("txtRefNo")->setText(ref);
        click("cmdSearch");
        if (!sno.isEmpty())
            choose(QStringLiteral("cmbCntrctId"), sno);
    }
    void choose(const QString& combo, const QString& text)
    {
        auto* c = control<QComboBox>(combo);
        c->setCurrentIndex(c->findText(text));
    }
    void type(const QString& name, const QString& text) { control<QLineEdit>(name)->setText(text); }
    // Types into an editable combo without choosing from its list.
    void typeInCombo(const QString& combo, const QString& text)
    {
        control<QComboBox>(combo)->setEditText(text);
    }
    QString text(const QString& name) const { return control<QLineEdit>(name)->text(); }
    QString comboText(const QString& name) const { return control<QComboBox>(name)->currentText(); }
};

// Fills every required field of the director's first tab: residential Borland / Port Town,
// postal Arland / Hill Town.
inline void fillRequired(const WindowDriver& w)
{
    auto choose = [&w](const char* combo, const char* text) {
        auto* c = w.control<QComboBox>(combo);
        c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
    };
    w.control<QLineEdit>("txtRAHno")->setText(QStringLiteral("12"));
    w.control<QLineEdit>("txtRAStreet")->setText(QStringLiteral("Main Street"));
    choose("dcbRACountry", "Borland");
    choose("dcbRACity", "Port Town");
    w.control<QLineEdit>("txtPAPobox")->setText(QStringLiteral("PO 9"));
    choose("dcbPACountry", "Arland");
    choose("dcbPATown", "Hill Town");
}

} // namespace vek::test::biodata
