#pragma once

// Every window that saves, each opened on a stored record of the generated office (GeneratedOffice.h)
// as a clerk finds it: the list the suites of what a save writes go through, one row a window and
// record, and the steps a clerk takes before he types (Edit, every tab looked at).

#include "StoredRecordDrives.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vek {
class FlexGrid;
}

namespace vek::test {

// A window of the list, opened fresh on a stored record as a clerk finds it (in viewing, or already
// editing where the window's Edit is the search). Where the record must first be stored through the
// window, the opener clicks that Save through the SaveClick it is given, in a window of its own.
using Opener = std::function<std::unique_ptr<QWidget>(const SaveClick&)>;

struct WindowThatSaves
{
    QString window; // its registered name
    QString record; // in words
    Opener open;
    // Empty: Edit opens the record. Else why no stored record is ever saved again: the window
    // never enables Edit, and shows Save disabled with the record.
    QString notEdited = QString();
};

// Every registered window with a Save button, with the records it is opened on.
const QList<WindowThatSaves>& windowsThatSave();

// Every tab of a window shown once, as a clerk looking through the file: a tab's rows are read when
// it is first shown.
void showEveryTabOf(QWidget* w);
// Edit of an opened window, as the clerk begins it (where Save is not enabled yet), and every tab
// shown once; false when Save is not enabled then.
bool beginEdit(QWidget* w);
// Shows the tab pages that hold `w`, as the clerk brings a control into view.
void bringIntoView(QWidget* w);
// Whether `w` is a part of another control of `window` (a date box's or a combo's text, an editor
// inside a grid, a calendar).
bool partOfAnother(QWidget* w, QWidget* window);
// The editor `window` lays over the current cell of `grid`: a box of the window (a text, a list or a
// date box), outside the grid and no part of another control, shown over the cell; null when none
// is.
QWidget* editorOver(QWidget* window, FlexGrid* grid);

} // namespace vek::test

Q_DECLARE_METATYPE(vek::test::Opener)
