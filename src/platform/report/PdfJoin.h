#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

namespace vek::report {

// Joins PDF files that each hold some of a document's pages into one PDF written to `out`: page n
// of the result is page order[n].second (0-based) of part order[n].first, and every page of every
// part is used once. Each page keeps what it inherits from its part's page tree and the fonts it
// uses, its subset fonts tagged anew so that no two subsets share a tag; the first part gives the
// document information. The result is written with object streams.
// A part that cannot be read (not a PDF, damaged) or an order that loses or repeats a page fails
// the join with the reason in `error`; `out` may then hold the start of a file, which the caller
// discards. The parts' bytes must stay valid until the call returns.
bool joinPdfParts(const QList<QByteArrayView>& parts, const QList<QPair<int, int>>& order, QIODevice* out,
                  QString* error);

} // namespace vek::report
