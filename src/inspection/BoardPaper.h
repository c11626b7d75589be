#pragma once

#include "applicant/AppDetailTables.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace vek {

// What the inspection window's Board Paper button hands to the evaluation and the board papers:
// the bound application and what the window shows of it.
struct BoardPaperRequest
{
    AppDetailKey key;
    QString classApplied, contractorType, subType, category;
    QDate inspectionDate;
    QWidget* owner = nullptr;
};

// The evaluation's entry point, registered by the library that offers it; empty until then, and
// the button then does nothing beyond its own refusals.
using BoardPaperHandler = std::function<void(const BoardPaperRequest&)>;
void setBoardPaperHandler(BoardPaperHandler handler);
const BoardPaperHandler& boardPaperHandler();

} // namespace vek
