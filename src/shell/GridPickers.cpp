/*
 * Builds the two callbacks that a grid's button cell runs to let the user choose a value: one
 * opens the shell's pick list, the other a calendar. Both only return the choice, or nullopt when
 * there is none, and leave the writing of the cell to the grid.
 */
#include "GridPickers.h"

#include "ComMod.h"
#include "VEKDatEnv.h"
#include "clsLOV.h"
#include "frmLOV.h"
#include "frmdtpMonthView.h"
#include "platform/ui/MsgBox.h"

#include <memory>

namespace vek {

EditableDetailGrid::Picker listPicker(const QString& query, const QString& caption, const QString& title,
                                      int widthTwips, std::function<QVariantList()> values,
                                      std::function<QString()> emptyHint)
{
    // Held through a shared pointer because the lambda's own captures are const, and so that
    // copies of the callback count as one.
    const auto told = std::make_shared<bool>(false);
    return [=](const EditableDetailGrid::PickRequest& request) -> std::optional<EditableDetailGrid::Pick> {
        const QVariantList bound = values ? values() : QVariantList();
        if (emptyHint && !*told) {
            DbError e;
            const bool rows = LOVHasRows(cnVEK(), query, bound, &e);
            if (e.isError()) {
                ShowDbError(e);
                return std::nullopt;
            }
            if (!rows) {
                *told = true;
                MsgBox(emptyHint(), vb::OKOnly | vb::Information, detailgridtext::kCheckTitle);
                return std::nullopt;
            }
        }
        // The query's column order is turned round for the result: a row {"Engineer", "7"} comes
        // back as Pick{"7", "Engineer"}.
        SetupLOV(query, caption, title, QString(), widthTwips, 0, 2, 1, bound);
        const std::optional<QStringList> row = ShowLOVRow(request.owner, request.typed);
        if (!row || row->size() < 2)
            return std::nullopt;
        return EditableDetailGrid::Pick{row->at(1), row->at(0)};
    };
}

EditableDetailGrid::Picker calendarPicker()
{
    return [](const EditableDetailGrid::PickRequest& request) -> std::optional<EditableDetailGrid::Pick> {
        frmdtpMonthView calendar(request.owner);
        // The pop-up writes nothing itself: the grid writes the date through its cell rule.
        calendar.setTarget(nullptr);
        // An empty cell gives an invalid date here, which leaves the calendar on its own start.
        const QDate start = request.current.toDate();
        if (start.isValid()) {
            calendar.dtpMonView->setSelectedDate(start);
            calendar.dtpMonView->setCurrentPage(start.year(), start.month());
        }
        const QDate date = calendar.showAt(request.globalPos);
        if (!date.isValid())
            return std::nullopt;
        return EditableDetailGrid::Pick{date, QString()};
    };
}

} // namespace vek
