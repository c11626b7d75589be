#pragma once

// Drives a code-table window headless through its controls, found by their names.

#include "MasterSql.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "masters/GridMaster.h"

#include <QTableView>
#include <memory>

namespace vek::test {

// Opens a code-table window through the registry, as the main window does.
inline std::unique_ptr<frmGridMaster> openMaster(const QString& name)
{
    return mastersql::openWindow<frmGridMaster>(name);
}

inline QVariant scalarOf(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.message()));
    return v;
}

inline void execSql(const QString& sql, const QVariantList& values = {})
{
    mastersql::exec(sql, values);
}

// The window driver with the code-table grid's cells and states.
class MasterDriver : public WindowDriver
{
public:
    explicit MasterDriver(frmGridMaster* window) : WindowDriver(window), w(window) {}

    frmGridMaster* w;

    QTableView* grid() const { return control<QTableView>(w->config().gridName); }
    QAbstractItemModel* model() const { return grid()->model(); }

    int column(const QString& field) const
    {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (w->recordset()->fieldName(c).compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    int records() const { return w->recordset()->recordCount(); }
    // The row showing `text` in the description column; -1 when none does.
    int rowOf(const QString& text) const
    {
        const int c = column(w->config().descField);
        for (int r = 0; r < records(); ++r)
            if (model()->index(r, c).data().toString() == text)
                return r;
        return -1;
    }
    QString text(int row, const QString& field) const
    {
        return model()->index(row, column(field)).data().toString();
    }
    QVariant value(int row, const QString& field) const { return w->recordset()->valueAt(row, field); }
    // Types into a cell, as ending the edit of the cell does; false when the edit was refused.
    bool type(int row, const QString& field, const QString& text)
    {
        return model()->setData(model()->index(row, column(field)), text);
    }
    bool typeDesc(int row, const QString& text) { return type(row, w->config().descField, text); }
    // Types into the new-row line.
    bool typeNew(const QString& field, const QString& text) { return type(records(), field, text); }
    void makeCurrent(int row, const QString& field = QString())
    {
        grid()->setCurrentIndex(model()->index(row, column(field.isEmpty() ? w->config().descField : field)));
    }
    void focusGrid() { grid()->setFocus(); }
    bool gridHasFocus() const { return focusIsIn(grid()); }

    // "NEDSC": 1 for each enabled button, in the order Add Row, Edit, Del Row, Save, Cancel.
    QString buttons() const { return commandButtons(); }
    bool locked() const
    {
        if (model()->rowCount() == 0)
            return w->model()->isLocked();
        return !(model()->flags(model()->index(0, column(w->config().descField))) & Qt::ItemIsEditable);
    }
    bool newRowLine() const { return model()->rowCount() == records() + 1; }
};

// Adds a checklist group through the criteria group window (Add Row, its name, "Check List Item" Y,
// "Criteria Distribution" N, Save), as a new office makes one; false when a cell refused its text.
inline bool addChecklistGroup(frmGridMaster* criteriaGroups, const QString& name)
{
    MasterDriver d(criteriaGroups);
    d.click("cmdNew");
    if (!d.typeNew(QStringLiteral("vCritGrpName"), name))
        return false;
    const int row = d.rowOf(name);
    if (!d.type(row, QStringLiteral("cChkLstGrp"), QStringLiteral("Y")) ||
        !d.type(row, QStringLiteral("cDistCrit"), QStringLiteral("N")))
        return false;
    d.click("cmdSave");
    return true;
}

} // namespace vek::test
