#pragma once

// The contractor types window, with its sub-type grid, driven through its controls.

#include "MasterSql.h"
#include "WindowDriver.h"

#include "masters/frmContractorType.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

namespace vek::test {

// Drives the contractor types window through its controls, found by their names.
class ContractorTypeDriver : public WindowDriver
{
public:
    ContractorTypeDriver() : w(mastersql::openWindow<frmContractorType>(QStringLiteral("frmContractorType")))
    {
        setWindow(w.get());
    }

    std::unique_ptr<frmContractorType> w;

    void navigate(int index) { click(QStringLiteral("cmdNavigate(%1)").arg(index)); }
    QString desc() const { return control<QLineEdit>(QStringLiteral("txtCntrctType"))->text(); }
    bool active() const { return control<QCheckBox>(QStringLiteral("chkActive"))->isChecked(); }

    // "NEDSC" + the four navigation buttons: 1 for each enabled button.
    QString buttons() const
    {
        return commandButtons() +
               enabled({QStringLiteral("cmdNavigate(0)"), QStringLiteral("cmdNavigate(1)"),
                        QStringLiteral("cmdNavigate(2)"), QStringLiteral("cmdNavigate(3)")});
    }

    // The header typed as a user types it.
    void typeHeader(const QString& desc, const QString& classes)
    {
        retype(QStringLiteral("txtCntrctType"), desc);
        retype(QStringLiteral("txtMaxClasses"), classes);
    }

    DataGrid* grid() const { return control<DataGrid>(QStringLiteral("dgdCntrctType")); }
    QAbstractItemModel* model() const { return grid()->model(); }
    int descColumn() const { return w->subTypeModel()->columnOfField(QStringLiteral("vTypeDesc")); }
    int subRows() const { return w->subTypes()->recordCount(); }
    QStringList subNames() const
    {
        QStringList out;
        for (int r = 0; r < subRows(); ++r)
            out << model()->index(r, descColumn()).data().toString();
        return out;
    }
    qint64 subId(int row) const
    {
        return w->subTypes()->valueAt(row, QStringLiteral("npTypeId")).toLongLong();
    }
    // Ends the edit of a sub-type cell with `text`; false when the edit was refused.
    bool typeSub(int row, const QString& text)
    {
        return model()->setData(model()->index(row, descColumn()), text);
    }
    // Pop-up "&Add", then the name into the new-row line.
    bool addSub(const QString& text)
    {
        action(QStringLiteral("mnudbgEdit"))->trigger();
        return typeSub(subRows(), text);
    }
    void makeSubCurrent(int row) { grid()->setCurrentIndex(model()->index(row, descColumn())); }
};

} // namespace vek::test
