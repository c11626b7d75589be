#pragma once

// The reference-number definitions window driven through its controls.

#include "MasterSql.h"
#include "WindowDriver.h"

#include "masters/frmControl.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace vek::test {

// Finds the controls by name and enters a definition as a user does.
class ControlDriver : public WindowDriver
{
public:
    ControlDriver() : w(mastersql::openWindow<frmControl>(QStringLiteral("frmControl")))
    {
        setWindow(w.get());
    }

    std::unique_ptr<frmControl> w;

    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QRadioButton* option(int index) const
    {
        return control<QRadioButton>(QStringLiteral("optPS(%1)").arg(index));
    }
    FlexGrid* grid() const { return control<FlexGrid>(QStringLiteral("msfControl")); }

    // "NEDSC": 1 for each enabled button.
    QString buttons() const { return commandButtons(); }
    // The enabled entry controls, in a fixed order.
    QStringList enabledEntries() const
    {
        QStringList out;
        for (const char* name :
             {"txtPrefix", "txtPostfix", "txtStNum", "txtLstIncNo", "chkDtInc", "dcbCntrctType", "cmbModule",
              "optPS(0)", "optPS(1)", "optPS(2)", "optPS(3)"})
            if (control(QLatin1String(name))->isEnabled())
                out << QLatin1String(name);
        return out;
    }

    // A whole entry as a user makes it: New, the option, the boxes, the type and the module.
    void enter(int mode, const QString& prefix, const QString& postfix, bool year, qint64 typeId,
               const QString& start, const QString& increment, int module = 0)
    {
        click("cmdNew");
        option(mode)->click();
        QTest::keyClicks(edit("txtPrefix"), prefix);
        QTest::keyClicks(edit("txtPostfix"), postfix);
        control<QCheckBox>(QStringLiteral("chkDtInc"))->setChecked(year);
        control<DataCombo>(QStringLiteral("dcbCntrctType"))->setBoundValue(typeId);
        control<QComboBox>(QStringLiteral("cmbModule"))->setCurrentIndex(module);
        QTest::keyClicks(edit("txtStNum"), start);
        QTest::keyClicks(edit("txtLstIncNo"), increment);
    }
    // Makes the grid row showing `type` and `module` current; false when none does.
    bool choose(const QString& type, const QString& module)
    {
        for (int r = 1; r < grid()->rows(); ++r)
            if (grid()->textMatrix(r, 0) == type && grid()->textMatrix(r, 1) == module) {
                grid()->setRow(r);
                return true;
            }
        return false;
    }
};

} // namespace vek::test
