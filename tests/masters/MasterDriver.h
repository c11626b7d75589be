#pragma once

// Drives a code-table window headless through its controls, found by their names.

#include "TestSupport.h"

#include "masters/GridMaster.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace vek {
void registerMasters();
}

namespace vek::test {

// Opens a window through the registry, as the main window does.
inline std::unique_ptr<frmGridMaster> openMaster(const QString& name)
{
    static const bool registered = [] {
        registerMasters();
        return true;
    }();
    Q_UNUSED(registered);
    const WindowFactory factory = windowFactory(name);
    if (!factory)
        return nullptr;
    std::unique_ptr<frmGridMaster> w(qobject_cast<frmGridMaster*>(factory()));
    if (w) {
        w->show();
        w->activateWindow();
    }
    return w;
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
    DbError e;
    if (!cnVEK().exec(sql, values, &e))
        qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
}

class MasterDriver
{
public:
    explicit MasterDriver(frmGridMaster* window) : w(window) {}

    frmGridMaster* w;

    QTableView* grid() const { return w->findChild<QTableView*>(w->config().gridName); }
    QAbstractItemModel* model() const { return grid()->model(); }
    QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(QLatin1String(name)); }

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
    bool gridHasFocus() const
    {
        QWidget* f = w->focusWidget();
        return f && (f == grid() || grid()->isAncestorOf(f));
    }
    // A click as the mouse gives it: the button takes the focus when the grid lets it go.
    void mouseClick(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void click(const char* name) { button(name)->click(); }

    // "NEDSC": 1 for each enabled button, in the order Add Row, Edit, Del Row, Save, Cancel.
    QString buttons() const
    {
        QString s;
        for (const char* name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel"})
            s += button(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    bool locked() const
    {
        if (model()->rowCount() == 0)
            return w->model()->isLocked();
        return !(model()->flags(model()->index(0, column(w->config().descField))) & Qt::ItemIsEditable);
    }
    bool newRowLine() const { return model()->rowCount() == records() + 1; }
};

} // namespace vek::test
