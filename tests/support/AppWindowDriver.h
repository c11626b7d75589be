#pragma once

// The driver of the application windows (a reference box, Search, Edit and detail grids): the
// window opened by its registered name or an open one taken over, a search and an edit as the
// user starts them, a cell typed and a row picked from the list a button cell opens.

#include "TestSupport.h"
#include "WindowDriver.h"

#include "applicant/DetailSections.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "shell/frmLOV.h"

#include <QLineEdit>
#include <memory>

namespace vek::test {

template <typename W> struct AppWindowDriver : WindowDriver
{
    std::unique_ptr<W> w;
    // Opens the window registered as `name`, or drives `existing` (opened elsewhere) when given.
    AppWindowDriver(const QString& name, W* existing)
    {
        if (existing)
            setWindow(existing);
        else {
            w = openRegistered<W>(name);
            setWindow(w.get());
        }
    }
    W* f() const { return static_cast<W*>(window()); }
    void search(const QString& ref)
    {
        f()->txtRefNo->setText(ref);
        click("cmdSearch");
    }
    void edit(const QString& ref)
    {
        f()->txtRefNo->setText(ref);
        click("cmdEdit");
    }
    // Types a value into a grid's cell as the user does.
    static bool type(EditableDetailGrid* m, int row, const char* field, const QVariant& value)
    {
        return m->setData(m->index(row, m->columnOfField(QLatin1String(field))), value);
    }
    static bool type(DetailGridSection* s, int row, const char* field, const QVariant& value)
    {
        return type(s->model(), row, field, value);
    }
    // Picks row `listRow` of the list the button cell opens.
    bool pick(EditableDetailGrid* m, int row, const char* field, int listRow)
    {
        Dialogs dialogs;
        dialogs.then([listRow](QDialog* d) -> int {
            static_cast<frmLOV*>(d)->ListOfValues1->msfLOV->setRow(listRow);
            d->close();
            return d->result();
        });
        return m->pressButton(row, QLatin1String(field), f());
    }
    bool pick(DetailGridSection* s, int row, const char* field, int listRow)
    {
        return pick(s->model(), row, field, listRow);
    }
};

} // namespace vek::test
