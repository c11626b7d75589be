#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

namespace vek::report {

// Joins PDF files that each hold some of a document's pages, as Qt's PDF writer writes them (one
// cross-reference table, a flat page tree), into one PDF written to `out`: page n of the result is
// page order[n].second (0-based) of part order[n].first, and every page of every part is used once.
// The objects of each part are numbered anew; the first part gives the document information and
// the catalog, and one page tree lists every page. Subset fonts of later parts get tags of their
// own, as different subsets in one file must. Anything the joiner does not expect (an incremental
// update, a compressed cross-reference, a nested page tree, a dangling reference) fails the join
// with the reason in `error`, rather than writing a broken file.
bool joinPdfParts(const QList<QByteArrayView>& parts, const QList<QPair<int, int>>& order, QIODevice* out,
                  QString* error);

} // namespace vek::report
