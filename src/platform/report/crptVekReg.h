#pragma once

#include "ReportDocument.h"
#include "ReportEngine.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vek {

// The report control: a run sets the template, the named formulas, the record-selection formula
// and the destination, then calls RunReport. The control keeps nothing from one run to the next:
// RunReport hands what was set to the report engine as one request and clears it, so a run that
// skips ResetReport starts as empty as one that calls it. Only ReportPageCount (and the laid-out
// document) of the last run stay readable.
//
// A caller never hands the control SQL: where a report needs another query, the template carries
// it as a named variant, chosen with ReportQueryVariant.
class crptVekReg : public QObject
{
    Q_OBJECT
public:
    enum Destination
    {
        Window = 0,
        Printer = 1,
        File = 2,
        Email = 3
    };

    // Runs reports on the data of `connection`, which outlives the control.
    explicit crptVekReg(Connection& connection, QObject* parent = nullptr);

    // The request of the next run.
    QString ReportFile;             // the template: "<program folder>\Reports\mctrcat.rpt"
    int ReportDestination = Window; // 0 window, 1 printer, 2 file, 3 e-mail
    int ReportWindowState = 0;      // 2 shows the preview maximised
    QString ReportQueryVariant;     // a named data variant of the template, "" for its own data
    int PageNumberOffset = 0;       // added to every printed page number (a series of reports)

    // Accepted as the callers set them; the engine reads fresh data on every run and has one
    // fixed preview toolbar, so they change nothing.
    QString ReportConnect;
    bool StartFlag = false;
    bool ReportFlag = false;
    bool ReportRefreshFlag = false;
    bool WindowOptionA = false;
    bool WindowOptionB = false;
    bool WindowOptionC = false;
    bool WindowOptionD = false;
    bool WindowOptionE = false;
    void ReportActionA() {}
    void ReportActionB() {}
    void ReportActionC() {}

    // Formula `index` (from 1), a text "Name='value'".
    QString& ReportFormula(int index) { return m_formulas[index]; }
    void ResetReport();
    void ApplySelection(const QString& formula) { m_selection = formula; }

    // Produces the report at the destination. On an error nothing is shown and the error says what
    // went wrong (a missing template, a malformed formula, an unknown field, a database error).
    bool RunReport(DbError* error = nullptr);

    int ReportPageCount() const { return m_pageCount; }
    const DbError& lastError() const { return m_lastError; }
    const report::ReportDocument& lastDocument() const { return m_document; }
    const QString& selection() const { return m_selection; }

    // The request RunReport would send now.
    bool request(report::ReportRequest* request, QString* error) const;

    // Where the preview window goes. By default it opens in front of the window that ran the
    // report, with the focus: over a modal window as a window of its own modal to it; over a
    // free-standing window as a window of its own owned by it; else as a sub-window of the main
    // window's workspace (the main window in front), or as a window of its own when there is none.
    using PreviewHost = std::function<void(QWidget* preview, bool maximised)>;
    static void setPreviewHost(PreviewHost host);

private:
    void clearRequest();

    Connection& m_connection;
    QMap<int, QString> m_formulas;
    QString m_selection;
    int m_pageCount = 0;
    DbError m_lastError;
    report::ReportDocument m_document;
};

// Holds back the previews that report runs of this thread open while it lives: release() shows
// them in the order their reports ran; the previews it still holds when it goes are deleted
// unseen. A series of reports that must show all or nothing runs under one. Holders nest: the
// innermost holds, and what it releases goes to the one outside it.
class HeldPreviews
{
public:
    HeldPreviews();
    ~HeldPreviews();
    HeldPreviews(const HeldPreviews&) = delete;
    HeldPreviews& operator=(const HeldPreviews&) = delete;

    void release();
    // `asking` is the window that was active when the report ran: the preview comes up in front
    // of it when released.
    void hold(QWidget* preview, bool maximised, QWidget* asking = nullptr);
    int count() const { return int(m_previews.size()); }

private:
    struct Held
    {
        QPointer<QWidget> preview;
        bool maximised = false;
        QPointer<QWidget> asking;
    };
    HeldPreviews* m_outer;
    QList<Held> m_previews;
};

} // namespace vek
