/*
 * Lays one text, list or date editor over the current cell of a flex grid and carries the value in
 * and out. PlaceCellEditor positions the editor, loads the cell and gives it focus;
 * CommitCellEditor later writes the editor's value to whichever cell is current then, so it has to
 * run before the grid's current cell moves. Dates and list ids are kept as cell data beside the
 * shown text. Placing failures are shown through ShowDbError and come back as false.
 */
#include "GridEditors.h"
#include "platform/ui/OptionalDateEdit.h"

#include "ComMod.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vek {

namespace {

// Editors sit this much above the cell's top edge, so their frame lines up with the grid lines.
constexpr int kRaiseTwips = 35;

// Shows the numbered error and returns false, so a caller can report and leave in one statement.
bool fail(const QString& number, const QString& text)
{
    ShowDbError(DbError::make(DbErrorKind::Invalid, text, number));
    return false;
}

bool noObject()
{
    return fail(QStringLiteral("91"), QStringLiteral("Object variable or With block variable not set"));
}

bool noMember()
{
    return fail(QStringLiteral("438"), QStringLiteral("Object doesn't support this property or method"));
}

// Chooses the entry of a list editor that a cell shows: by the cell's id, else by its text.
bool loadList(QComboBox* combo, const QString& text, const QVariant& id)
{
    if (!id.isNull()) {
        // An id that is not in the list falls through to the text, so the cell can still be
        // matched by what it shows.
        const int i = combo->findData(id);
        if (i >= 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        return true;
    }
    // MatchFixedString compares whole texts without regard to case, so "CIVIL" finds an entry
    // "Civil".
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i >= 0) {
        combo->setCurrentIndex(i);
        return true;
    }
    if (combo->isEditable()) {
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        return true;
    }
    // A fixed list cannot show a text it has no entry for, so the placing stops here and the combo
    // keeps its earlier choice.
    return fail(QStringLiteral("383"), QStringLiteral("'Text' property is read-only"));
}

} // namespace

// The three Create functions leave the editor hidden until PlaceCellEditor shows it. The object
// name matters: the placing by names finds the editor through it.
QLineEdit* CreateTextEditor(QWidget* container, const QString& name)
{
    auto* e = new QLineEdit(container);
    e->setObjectName(name);
    e->hide();
    return e;
}

QComboBox* CreateListEditor(QWidget* container, const QString& name)
{
    auto* e = new QComboBox(container);
    e->setObjectName(name);
    e->hide();
    return e;
}

QDateEdit* CreateDateEditor(QWidget* container, const QString& name)
{
    auto* e = new DateBox(kCellDateFormat, container);
    e->setObjectName(name);
    e->hide();
    return e;
}

QDate CellEditorDate(QDateEdit* editor)
{
    // The typed text is settled first: a date the typing only passed through never reaches the
    // cell, and a text that is no date is refused in words with the editor's date kept.
    if (auto* box = qobject_cast<DateBox*>(editor))
        box->takeTyped();
    return editor->date();
}

QDate ParseCellDate(const QString& text)
{
    // The date part of the text; a time after it ("31/12/1999 00:00:00") is ignored. A date typed
    // without separators ("20111970") reads as the date boxes read it.
    const QString datePart = text.trimmed().section(QLatin1Char(' '), 0, 0);
    if (datePart.isEmpty())
        return {};
    // The formats are tried in turn and the first valid date wins. "2004-03-05" is read by
    // yyyy-MM-dd, and "20111970" by ddMMyyyy as 20 November 1970.
    for (const QString& format : {kCellDateFormat, QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("ddMMyyyy")}) {
        const QDate d = QDate::fromString(datePart, format);
        if (d.isValid())
            return d;
    }
    return {};
}

// Keeps an empty value apart from an unreadable one: empty gives nullopt with `readable` true,
// while a text that is no date gives an invalid QDate with `readable` false. Test `readable`
// before using the date.
std::optional<QDate> CellValueDate(const QVariant& value, bool* readable)
{
    *readable = true;
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate d = ParseCellDate(text);
    *readable = d.isValid();
    return d;
}

QDate CellDate(const FlexGrid* grid, int row, int col)
{
    // The stored date is preferred to the text, which is parsed only when the cell data holds no
    // valid date.
    const QVariant v = grid->cellData(row, col);
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid())
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
        return v.toDateTime().date();
    return ParseCellDate(grid->textMatrix(row, col));
}

void SetCellDate(FlexGrid* grid, int row, int col, const QDate& date)
{
    // Text and date are written together, so CellDate can later take the date without parsing the
    // text.
    if (date.isValid())
        grid->setCell(row, col, date.toString(kCellDateFormat), date);
    else
        grid->setTextMatrix(row, col, QString());
}

QVariant CellId(const FlexGrid* grid, int row, int col)
{
    return grid->cellData(row, col);
}

void SetCellChoice(FlexGrid* grid, int row, int col, const QString& text, const QVariant& id)
{
    grid->setCell(row, col, text, id);
}

// Works on the grid's current cell. Each refusal is shown before false is returned, so callers
// need not report it again.
bool PlaceCellEditor(FlexGrid* grid, QWidget* editor)
{
    if (!grid || !editor)
        return noObject();
    const int row = grid->row();
    const int col = grid->col();
    const QRect cell = grid->cellRect(row, col);
    // Heading rows are not edited, and a cell without an area gives the editor nowhere to stand.
    if (row < grid->fixedRows() || cell.isEmpty())
        return fail(QStringLiteral("30009"), QStringLiteral("Invalid Row value"));

    // 1-4: over the cell, a little higher, as wide as the cell; text boxes as high as it.
    QWidget* container = editor->parentWidget();
    QPoint topLeft = cell.topLeft();
    // mapTo works only towards an ancestor; when the container does not hold the grid, the point
    // goes through screen coordinates instead.
    if (container && container->isAncestorOf(grid))
        topLeft = grid->mapTo(container, topLeft);
    else if (container)
        topLeft = container->mapFromGlobal(grid->mapToGlobal(topLeft));
    // Half a pixel's twips is added so that the division rounds to the nearest pixel; at 15 twips
    // per pixel, (35 + 7) / 15 gives 2.
    topLeft.ry() -= (kRaiseTwips + FlexGrid::kTwipsPerPixel / 2) / FlexGrid::kTwipsPerPixel;
    const bool textBox = qobject_cast<QLineEdit*>(editor) || qobject_cast<QPlainTextEdit*>(editor);
    int height = editor->height();
    // An editor that was never sized has no meaningful height yet, so its size hint is used. The
    // setGeometry call below sets WA_Resized, so later placings keep that height.
    if (!textBox && !editor->testAttribute(Qt::WA_Resized))
        height = editor->sizeHint().height();
    editor->setGeometry(topLeft.x(), topLeft.y(), cell.width(), textBox ? cell.height() : height);
    // Named, in what it says, by the heading of the column it stands in.
    if (grid->fixedRows() > 0)
        editor->setAccessibleName(grid->textMatrix(0, col).simplified());

    // 5: the cell's value.
    const QString text = grid->textMatrix(row, col);
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        date->setDisplayFormat(kCellDateFormat);
        // Today is offered only for a cell with neither text nor data. A cell holding something
        // that is no date is refused, so that its content is not silently replaced by today.
        QDate value = QDate::currentDate();
        if (!text.trimmed().isEmpty() || !grid->cellData(row, col).isNull()) {
            value = CellDate(grid, row, col);
            if (!value.isValid())
                return fail(QStringLiteral("13"), QStringLiteral("Type mismatch"));
        }
        date->setDate(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (!loadList(combo, text, grid->cellData(row, col)))
            return false;
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else {
        SetControlText(editor, text);
    }

    // 6: shown, enabled and focused.
    editor->setVisible(true);
    editor->setEnabled(true);
    editor->raise();
    // Focus comes after enabling because a disabled widget does not accept it.
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

bool PlaceCellEditor(QWidget* window, const QString& gridName, const QString& editorName)
{
    if (!window)
        return noObject();
    auto* grid = window->findChild<FlexGrid*>(gridName);
    auto* editor = window->findChild<QWidget*>(editorName);
    // A name that is missing, or that belongs to a widget other than a FlexGrid for the grid, is
    // reported as error 438.
    if (!grid || !editor)
        return noMember();
    return PlaceCellEditor(grid, editor);
}

void CommitCellEditor(FlexGrid* grid, QWidget* editor, bool hide)
{
    if (!grid || !editor)
        return;
    // The target is the current cell at this moment, not one remembered from the placing.
    const int row = grid->row();
    const int col = grid->col();
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        SetCellDate(grid, row, col, CellEditorDate(date));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->currentIndex();
        // Typing in an editable list can leave the index on an older entry. If "Civil" is current
        // and "Civil works" is typed, the texts differ, so only the typed text is stored and not
        // the id of "Civil".
        if (i >= 0 && combo->itemText(i) == combo->currentText())
            SetCellChoice(grid, row, col, combo->itemText(i), combo->itemData(i));
        else if (combo->isEditable())
            grid->setTextMatrix(row, col, combo->currentText());
        else
            grid->setTextMatrix(row, col, QString());
    } else {
        grid->setTextMatrix(row, col, ControlText(editor));
    }
    if (hide)
        editor->hide();
}

QWidget* ActiveChildWindow()
{
    QMdiArea* area = nullptr;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (!qobject_cast<QMainWindow*>(w))
            continue;
        if (auto* a = w->findChild<QMdiArea*>()) {
            // The first main window with an MDI area serves until one named MDIVekReg is found,
            // which takes precedence.
            if (!area || w->objectName() == QStringLiteral("MDIVekReg"))
                area = a;
        }
    }
    if (!area)
        return nullptr;
    QMdiSubWindow* sub = area->activeSubWindow();
    // No subwindow counts as active while another top-level window has the focus; currentSubWindow
    // still gives the last active one.
    if (!sub)
        sub = area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

namespace {
void place(QWidget* window, const char* grid, const char* editor)
{
    // Without a window the active child is used; if there is none either, PlaceCellEditor reports
    // error 91. The result can be dropped because failures have already been shown.
    PlaceCellEditor(window ? window : ActiveChildWindow(), QString::fromLatin1(grid),
                    QString::fromLatin1(editor));
}
} // namespace

// This and the Place functions below tie one grid to one editor by object name, so renaming either
// widget in a window makes its placing fail with error 438.
void PlaceTxtHidden(QWidget* window)
{
    place(window, "msfGrid", "txtHidden");
}

void PlaceCmb1(QWidget* window)
{
    place(window, "msfGrid", "cmb1");
}

void PlaceTxtHiddenQual(QWidget* window)
{
    place(window, "msfGridQual", "txtHiddenQual");
}

void PlaceCmb3(QWidget* window)
{
    place(window, "msfGridQual", "cmb3");
}

void PlaceTxtHiddenExp(QWidget* window)
{
    place(window, "msfGridExp", "txtHiddenExp");
}

void PlaceCmb2(QWidget* window)
{
    place(window, "msfGridExp", "cmb2");
}

void PlaceDcb1(QWidget* window)
{
    place(window, "msfGrid", "dcb1");
}

void PlaceDtpHidden(QWidget* window)
{
    place(window, "msfGrid", "dtpHidden");
}

QString ControlText(const QWidget* control)
{
    if (!control)
        return {};
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // Other controls are read through their "text" property; one without it gives an empty text.
    return control->property("text").toString();
}

void SetControlText(QWidget* control, const QString& text)
{
    if (!control)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A fixed list without a matching entry ends with no selection and no error, unlike
        // loadList, which reports it.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        control->setProperty("text", text);
}

} // namespace vek
