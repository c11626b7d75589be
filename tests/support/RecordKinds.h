#pragma once

// The kinds of record a window's save treats apart, as the program tells them apart: for each window
// whose save writes otherwise by the record it is opened on (the type of the application it binds,
// whether its contractor is registered, the body of a meeting, the part of the window that shows),
// every kind in words, and the kind of the record an opened window shows. The kinds are the
// program's own distinctions, read from the window or its store, not the records the list of the
// windows that save (WindowsThatSave.h) names: that list holds a record of every kind. A window
// not named here treats every record of it alike.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vek::test {

struct RecordKinds
{
    QString window;
    QStringList kinds; // every kind, in words
    // The kind of the record `w` (a window of `window`, opened on a record as a clerk finds it)
    // shows; empty when it shows none the program tells apart.
    std::function<QString(QWidget* w)> kindShown;
};

const QList<RecordKinds>& recordKinds();
// The kinds of `window`, or null when it treats every record alike.
const RecordKinds* recordKindsOf(const QString& window);

} // namespace vek::test
