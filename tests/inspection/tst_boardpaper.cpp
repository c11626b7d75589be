/*
 * Runs the board paper of the contractor evaluation end to end and checks what it decides, stores
 * and prints. The text and template rules are tested as plain functions. The other tests seed an
 * application with criteria weights, run it through a Series (or BoardPaper directly for
 * simultaneous runs), and compare the outcome, the database rows and the laid-out documents or
 * their PDFs. The helpers above the test class build applications whose points are known in
 * advance and find printed lines by their position. Previews reach a Series through a host set on
 * crptVekReg, so a Series must stay alive while its previews are read. Seeding has to be finished
 * before the run, which is given only the application's key.
 */
#include "EvaluationFixture.h"
#include "ReportTestSupport.h"

#include "inspection/BoardPaperSeries.h"
#include "inspection/StaffDetailText.h"
#include "platform/db/Dialect.h"
#include "platform/report/ReportPreview.h"

#include <QDir>
#include <QRegularExpression>

#include <QPointer>

using namespace vek;
using namespace vek::test;
using namespace vek::test::evaluation;

namespace {

// The expected texts are put together with the program's own break constant, so they follow it if
// it changes. staffDetailText compares it once with the literal LF CR, which is what pins its
// value.
const QString LF = kStaffTextBreak;
// The ten blanks stand before a further qualification and before each line of work experience in
// the expected staff texts.
const QString kIndent10(10, QLatin1Char(' '));

// Key staff (marks 60), finance (30) and experience (10), for classes 3 and 4 of type 5.
// Class 3: the engineer counts half (30) and the finance fails (cash and assets below 80 % of the
// class's requirement): weak in finance, 40 points. Class 4: everything (100 points).
EvaluationInput applicationOfClassThree(qint64 ctr = 700001,
                                        const QString& ref = QStringLiteral("VEK/B/0042/26"))
{
    // The application is made as type 11 for class 3. A test that wants another type or class
    // changes the rows afterwards.
    const EvaluationInput app = application(ctr, ref, 11, 3);
    // The rules belong to the database, the rows after this block to one applicant. A second
    // application in the same database finds regCritDist filled and adds only its own rows;
    // inserting the rules again would repeat fixed ids such as 341.
    if (number(QStringLiteral("SELECT COUNT(*) FROM regCritDist")) == 0) {
        experienceAndFinanceRows(10, 30);
        scoredGroup(34, 60, QStringLiteral("key staff"));
        distRow(341, 34, QStringLiteral("availability of key staff"), 60);
        // Set ids are the class times ten plus 4 (key staff), 5 (experience) or 2 (finance): 34,
        // 35 and 32 for class 3, 44, 45 and 42 for class 4. The engineer's value is the only
        // weight that differs: 0.5 of 60 marks gives class 3 its 30 points, 1 gives class 4 all
        // 60.
        for (qint64 cls : {3, 4}) {
            weightSet(cls * 10 + 4, 34, cls);
            weight(cls * 10 + 4, kEngineer, 1, cls == 3 ? 0.5 : 1);
            weightSet(cls * 10 + 5, 45, cls);
            weight(cls * 10 + 5, 38, 1, 1);
            weight(cls * 10 + 5, 39, 1, 1);
            weightSet(cls * 10 + 2, 32, cls);
            for (qint64 item : {28, 29, 30})
                weight(cls * 10 + 2, item, 1, 1);
        }
        // Only class 3 gets a requirement row, of 1000000 twice. The 500000 and 200000 entered for
        // the applicant below are 50 % and 20 % of it, both under the 80 % line, so finance fails
        // for class 3 and not for class 4.
        condition(1, kGreater, 5);
        band(44, kEngineer, 1, 10);
        requirement(1, 3, QDate(2025, 1, 1), 0, 1000000, 1000000);
    }
    // The staff number is the contractor id times ten plus one, for example 7000011 for 700001.
    // Tests rebuild it by the same formula to attach training and work rows, and two applications
    // in one database do not collide.
    registeredEngineer(app, ctr * 10 + 1);
    // The apostrophe in the name takes a quote through the staff detail text, the stored rows and
    // the printed report. The 12 years are the figure expected under the "Years" caption.
    sql(QStringLiteral("UPDATE regFUStaff SET nTotExp = 12, vStaffName = 'Amina O''Neill' WHERE npSno = ?"),
        {ctr * 10 + 1});
    staffFigures(app, ctr * 10 + 1, 12, 100, 100);
    profile(app, 500000);
    asset(app, 200000);
    return app;
}

// The percentage is fixed at 50 whatever number of shares is passed, which is why a holder of 600
// shares is expected with "50.00". The row takes its type from `app`, so a test that changes
// applTypeId must do so before calling this.
void shareholder(const EvaluationInput& app, qint64 sno, const QString& first, const QString& last,
                 double shares)
{
    sql(QStringLiteral(
            "INSERT INTO regTFURegShareHolders (npSno, vFname, vSurName, nPerShares, cTechDir, nApplTypeID,"
            " cpLocCode, npCtrId, vfkRefNo, nNoOfShares) VALUES (?, ?, ?, 50, 'N', ?, ?, ?, ?, ?)"),
        {sno, first, last, app.applTypeId, app.locCode, app.ctrId, app.refNo, shares});
}

// The staff number goes into nfkShareID, the column that ties a biodata row to its person. Of the
// date only the year is printed, so 1 July 2001 appears as "2001" after the institute.
void training(const EvaluationInput& app, qint64 staffSno, const QString& cert, const QString& inst,
              const QDate& to)
{
    sql(QStringLiteral(
            "INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dToDate, vInstName,"
            " vCertAward) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {app.locCode, app.ctrId, app.refNo, staffSno, sqlDate(to), inst, cert});
}

// The parameters are position and then employer, as they are printed, while the statement lists
// vEmployer before vPosition; the bound values are swapped to match the columns. The two dates
// print as years, "2002 - 2012".
void work(const EvaluationInput& app, qint64 staffSno, const QDate& from, const QDate& to,
          const QString& position, const QString& employer)
{
    sql(QStringLiteral(
            "INSERT INTO regStaffWrkExp (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate,"
            " vEmployer, vPosition) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {app.locCode, app.ctrId, app.refNo, staffSno, sqlDate(from), sqlDate(to), employer, position});
}

// The lines the recommendation sentence was laid out in on the main paper's first page: the text
// op that begins it and those below it in its box.
QStringList recLines(const report::ReportDocument& doc, const QString& rec)
{
    // Reads the first page's operations in the order they were laid out, so the document must have
    // at least one page. The list stays empty when no text begins the sentence, and
    // laidOutAsStored then reports a failure.
    QStringList lines;
    double x = -1;
    for (const report::ReportOp& op : doc.data().pages.at(0).ops) {
        if (op.kind != report::ReportOp::Text)
            continue;
        // The sentence may be wrapped, so no single operation need hold all of it; the first 24
        // characters of an operation are enough to recognise its beginning. A negative x means
        // that the beginning has not been found yet.
        if (x < 0 && !op.text.isEmpty() && rec.startsWith(op.text.left(24))) {
            x = op.rect.x();
            lines << op.text;
        } else if (x >= 0) {
            // Continuation lines share the left edge of the first one. The first text with another
            // left edge belongs to a different element and ends the sentence; the 0.01 absorbs
            // rounding of the coordinates.
            if (qAbs(op.rect.x() - x) > 0.01)
                break;
            lines << op.text;
        }
    }
    return lines;
}

// Whether the first page's shaded box behind the recommendation `rec` holds every line it was laid
// out on (a long sentence grows the band, and the box with it).
bool recShaded(const report::ReportDocument& doc, const QString& rec)
{
    // The first loop gathers the rectangles of the sentence's lines by the same test as recLines,
    // the second looks for the box behind them. A sentence that is not found counts as not shaded.
    const QList<report::ReportOp>& ops = doc.data().pages.at(0).ops;
    QList<QRectF> lines;
    for (const report::ReportOp& op : ops) {
        if (op.kind != report::ReportOp::Text)
            continue;
        if (lines.isEmpty() && !op.text.isEmpty() && rec.startsWith(op.text.left(24)))
            lines << op.rect;
        else if (!lines.isEmpty() && qAbs(op.rect.x() - lines.first().x()) < 0.01)
            lines << op.rect;
        else if (!lines.isEmpty())
            break;
    }
    if (lines.isEmpty())
        return false;
    // The first filled box containing the top left corner of the first line decides the result;
    // boxes with fill 0 are passed over. Each line's bottom edge must lie within that box, so a
    // sentence that wraps to one more line than the box has grown for fails here.
    for (const report::ReportOp& op : ops)
        if (op.kind == report::ReportOp::Box && op.fill != 0 && op.rect.contains(lines.first().topLeft()))
            return std::all_of(lines.cbegin(), lines.cend(),
                               [&](const QRectF& line) { return line.bottom() <= op.rect.bottom() + 0.01; });
    return false;
}

// Whether `lines` are `text` as stored, broken at blanks: each line the text from where the last
// ended, the blanks at a break left out.
bool laidOutAsStored(const QStringList& lines, const QString& text)
{
    // `from` is the position in the stored text up to which the lines account for it. With "weak
    // finance. No Class" laid out as "weak finance." and "No Class", it goes from 0 to 13, skips
    // the blank to 14 and ends at 22, the length of the text.
    qsizetype from = 0;
    for (const QString& line : lines) {
        // Blanks are skipped only after the first line, so a blank at the very start of the text
        // must be printed. A line that alters or drops a character anywhere else no longer matches
        // the text at `from`.
        while (from > 0 && from < text.size() && text.at(from) == QLatin1Char(' '))
            ++from;
        if (text.mid(from, line.size()) != line)
            return false;
        from += line.size();
    }
    // Reaching the end of the text exactly rules out a sentence cut off at the bottom. No lines at
    // all is a failure too, even for an empty text.
    return !lines.isEmpty() && from == text.size();
}

// A line of text as a report printed it: its page and the box of its element's line.
struct PrintedLine
{
    // Pages count from 0. The text is kept trimmed so that it can be compared by how it begins,
    // while the rectangle stays that of the laid-out element, which is what ties a value to its
    // column.
    int page = 0;
    QRectF rect;
    QString text;
};

// Every text line of a laid-out report, page by page and in the order printed.
QList<PrintedLine> printedLines(const report::ReportDocument& doc)
{
    // Texts of blanks only are left out, so that an empty field does not count as a line. The
    // indexes into this list serve as the bounds of the paper's parts in the functions below.
    QList<PrintedLine> lines;
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const report::ReportOp& op : doc.data().pages.at(page).ops)
            if (op.kind == report::ReportOp::Text && !op.text.trimmed().isEmpty())
                lines.append({page, op.rect, op.text.trimmed()});
    return lines;
}

// The index of the first line from `from` on (before `to`, -1: to the end) that begins `text`; -1 when
// none does.
qsizetype lineStarting(const QList<PrintedLine>& lines, const QString& text, qsizetype from,
                       qsizetype to = -1)
{
    // `to` itself is not searched, so the start of one part can be passed as the end of the part
    // before it. A negative `from` is not allowed; callers check an index found earlier before
    // they pass it on.
    for (qsizetype i = from; i < (to < 0 ? lines.size() : to); ++i)
        if (lines.at(i).text.startsWith(text))
            return i;
    return -1;
}

// The lines from `from` to `to` as printed, each with the left of its box, for a message.
QString printed(const QList<PrintedLine>& lines, qsizetype from, qsizetype to)
{
    QStringList part;
    for (qsizetype i = from; i < to; ++i)
        part << QStringLiteral("%1 @%2").arg(lines.at(i).text).arg(lines.at(i).rect.left());
    return part.join(QStringLiteral(" | "));
}

// Whether, between the lines `from` and `to` (a part of the paper), a line beginning `value` stands
// in the column headed by the caption beginning `caption`: in its box, below it on its page. Else
// what that part printed, for the message.
QString underCaption(const QList<PrintedLine>& lines, qsizetype from, qsizetype to, const QString& caption,
                     const QString& value)
{
    // When the caption is missing, the loop starts at `to` and does not run, so `lines.at(head)`
    // is never reached with -1 and the message is returned. Only the first matching caption in the
    // part is used.
    const qsizetype head = lineStarting(lines, caption, from, to);
    for (qsizetype i = head < 0 ? to : head + 1; i < to; ++i) {
        const PrintedLine& line = lines.at(i);
        // Left edge and width must both agree, so a value in a box that merely starts at the same
        // place does not count. The value needs only to begin the line: "BSc Civil Engineering"
        // finds "BSc Civil Engineering, Tech University, 2001". An empty result means that the
        // value was found.
        if (line.text.startsWith(value) && line.page == lines.at(head).page &&
            qAbs(line.rect.left() - lines.at(head).rect.left()) < 0.01 &&
            qAbs(line.rect.width() - lines.at(head).rect.width()) < 0.01)
            return {};
    }
    return QStringLiteral("no \"%1\" under \"%2\" in: %3").arg(value, caption, printed(lines, from, to));
}

// An application of `cls` whose only staff member has no professional registration: classes 4 and 6
// score 100 on the key staff, class 5 50 (no pass). Classes below 5 then fail on the key-staff rule.
EvaluationInput applicationWithoutARegisteredEngineer(qint64 cls)
{
    // The class is worked into the keys: class 4 gives contractor 700034 and reference
    // VEK/B/34/26. The class applied for changes the sentence but not the rules, which are the
    // same for every `cls`.
    const EvaluationInput app =
        application(700030 + cls, QStringLiteral("VEK/B/%1/26").arg(30 + cls), 11, cls);
    scoredGroup(34, 100, QStringLiteral("key staff"));
    distRow(341, 34, QStringLiteral("availability of key staff"), 100);
    // The set id is simply the class here. One engineer is required in each class, so the value
    // alone sets the points: 1 gives 100 and 0.5 gives 50. Classes 4 and 5 both drop out, for
    // different reasons, and class 6 is the one left to recommend.
    for (const auto& [c, value] : QList<std::pair<qint64, double>>{{4, 1}, {5, 0.5}, {6, 1}}) {
        weightSet(c, 34, c);
        weight(c, kEngineer, 1, value);
    }
    staff(app, {.sno = app.ctrId * 10 + 1});
    return app;
}

// Status rows of the application (as received, type 11): codes and their dates.
void statuses(const EvaluationInput& app, const QList<std::pair<int, QDate>>& rows)
{
    for (const auto& [code, date] : rows)
        sql(QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode,"
                " dStatus_date) VALUES (?, ?, 11, ?, ?, ?)"),
            {app.locCode, app.ctrId, app.regProcId, code, sqlDate(date)});
}

// The key holds neither the reference nor the class nor the application type. A test that changes
// those must change the database rows, because a change to the struct alone does not reach the
// run. The user "tester" is later looked for in the status row.
BoardPaperKey keyOf(const EvaluationInput& app)
{
    return {app.locCode, app.ctrId, app.regProcId, QStringLiteral("tester")};
}

// An unset class comes back as a null QVariant, which toLongLong turns into 0. Tests that care
// about the difference ask isNull.
QVariant classApproved(const EvaluationInput& app)
{
    return sql(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = ?"), {app.ctrId});
}

// Counts status 20 by contractor whatever the application type of the row, so that a second row
// written under another type is noticed as well.
int statusRows(const EvaluationInput& app)
{
    return int(
        number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = ? AND npStatusCode = 20"),
               {app.ctrId}));
}

// A series run as the window runs it: previews caught, their documents saved as PDFs.
struct Series
{
    // The host is put in place before any report can run, so the windows end up in `previews` and
    // not on the screen.
    Series() : own(cnVEK()), main(cnVEK()) { catchPreviews(previews); }
    // The host set by `run` captures this object, so it is taken away before the object is gone.
    // The previews are closed first, while the two report controls still exist.
    ~Series()
    {
        closePreviews(previews);
        crptVekReg::setPreviewHost({});
    }
    // Returns what BoardPaper::run returns, with details and any error left in `outcome`. Without
    // a folder the previews are only collected and `pdfs` stays empty, which is enough for tests
    // that look at rows and not at print.
    bool run(const EvaluationInput& app, const QString& pdfFolder = QString())
    {
        own.setObjectName(QStringLiteral("own"));
        // The paper is given this object's two controls and not its own, so the first report's
        // document can still be read from `own` after the local `paper` is gone.
        BoardPaper paper(cnVEK(), &own, &main);
        // Each report's document is saved when its preview opens: report 1 as the own control
        // laid it out (the only report it ran), the others as their previews show them.
        crptVekReg::setPreviewHost([this, pdfFolder](QWidget* preview, bool maximised) {
            // The preview is added before its number is used, so a size of 1 below means the first
            // report and the file numbers start at 1.
            previews.append(preview);
            maximisedAll = maximisedAll && maximised;
            if (pdfFolder.isEmpty())
                return;
            // The cast relies on the host being handed report previews. The first report is read
            // from the control, so its PDF is made from the same document that recLines and
            // recShaded examine.
            const report::ReportDocument& document =
                previews.size() == 1 ? own.lastDocument()
                                     : static_cast<report::ReportPreview*>(preview)->document();
            // The test function and its data row go into the file name, so the rows of one test do
            // not overwrite each other's papers. Blanks in the row's name become underscores.
            const QString name = QStringLiteral("%1-%2").arg(
                QString::fromLatin1(QTest::currentTestFunction()),
                QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
            QString why;
            const QString path =
                reportPdfPath(pdfFolder, QStringLiteral("%1-%2").arg(previews.size()).arg(name));
            // Only a PDF that was written is listed. A failed write therefore shows as a shorter
            // list, and the positions in `pdfs` match the report order only when the count is as
            // expected, which is why tests compare the size before they use the entries.
            if (document.writePdf(path, &why))
                pdfs.append(path);
        });
        return paper.run(keyOf(app), crptVekReg::Window, &outcome);
    }
    crptVekReg own, main;
    QList<QPointer<QWidget>> previews;
    QStringList pdfs;
    bool maximisedAll = true;
    BoardPaperOutcome outcome;
};

} // namespace

// Qt Test runs the private slots in the order declared, each with the data of its `_data` slot
// where there is one. No test relies on rows left by another, since `init` starts each from a new
// database.
class TestBoardPaper : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix how the four templates are picked. The main paper depends on whether class 7 is
    // recommended and, if so, whether it was also applied for. The third name is empty when the
    // recommended class is the applied one. Types 12 and 15 take the upgrading submission whatever
    // the class.
    void chooseTemplates_data()
    {
        QTest::addColumn<qint64>("recommended");
        QTest::addColumn<qint64>("applied");
        QTest::addColumn<qint64>("applType");
        QTest::addColumn<int>("classValue");
        QTest::addColumn<QStringList>("templates");
        QTest::newRow("applied class passes")
            << qint64(3) << qint64(3) << qint64(11) << 3
            << QStringList{"BoardPap", "BrdPapCurrClassDet", "", "BrdPapSubDet"};
        QTest::newRow("a higher class")
            << qint64(4) << qint64(3) << qint64(11) << 3
            << QStringList{"BoardPap", "BrdPapCurrClassDet", "BrdPapSugClassDet", "BrdPapSubDet"};
        QTest::newRow("no class: report 3 for class 0")
            << qint64(0) << qint64(6) << qint64(12) << 6
            << QStringList{"BoardPap", "BrdPapCurrClassDet", "BrdPapSugClassDet", "BrdPapSubDetUPP"};
        QTest::newRow("class 7 applied and recommended, first registration")
            << qint64(7) << qint64(7) << qint64(11) << 7
            << QStringList{"BoardPapCls7", "BrdPapCurrCls7Det", "", "BrdPapSubDetCls7"};
        QTest::newRow("class 7 recommended for another class")
            << qint64(7) << qint64(5) << qint64(11) << 5
            << QStringList{"BoardPapOthCls", "BrdPapCurrClassDet", "BrdPapSugCls7Det", "BrdPapSubDet"};
        QTest::newRow("class 7 applied, none recommended")
            << qint64(0) << qint64(7) << qint64(11) << 7
            << QStringList{"BoardPap", "BrdPapCurrCls7Det", "BrdPapSugClassDet", "BrdPapSubDet"};
        QTest::newRow("review in class 7 uses the upgrading submission")
            << qint64(7) << qint64(7) << qint64(15) << 7
            << QStringList{"BoardPapCls7", "BrdPapCurrCls7Det", "", "BrdPapSubDetUPP"};
        // The class value, here 8, affects only the submission template: the main and applied
        // papers still go by the id 7. The class 7 submission needs a first registration with
        // class 7 recommended and a class value of 7.
        QTest::newRow("class id 7 whose description is not class 7")
            << qint64(7) << qint64(7) << qint64(11) << 8
            << QStringList{"BoardPapCls7", "BrdPapCurrCls7Det", "", "BrdPapSubDet"};
    }
    void chooseTemplates()
    {
        QFETCH(qint64, recommended);
        QFETCH(qint64, applied);
        QFETCH(qint64, applType);
        QFETCH(int, classValue);
        QFETCH(QStringList, templates);
        const boardpaper::Templates t =
            boardpaper::chooseTemplates(recommended, applied, applType, classValue);
        // An empty name stands for a report that is not part of the series. classSevenSeries
        // accordingly expects three templates, not four, when class 7 is both applied for and
        // recommended.
        QCOMPARE((QStringList{t.main, t.applied, t.recommended, t.submission}), templates);
    }

    // The sentence names the classes as the window does, never by their ids, prints nothing of
    // the set-up and keeps one blank between its words.
    void recText_data()
    {
        // The sentence has three forms: the applied class is registered, another class is
        // registered after the applied one is refused, or no class is found, given as id 0. The
        // weakness belongs to the refusal only, so the first row passes "finance" and expects no
        // trace of it.
        QTest::addColumn<qint64>("recommended");
        QTest::addColumn<QString>("recommendedName");
        QTest::addColumn<qint64>("applied");
        QTest::addColumn<QString>("appliedName");
        QTest::addColumn<QString>("weakness");
        QTest::addColumn<QString>("text");
        QTest::newRow("applied class") << qint64(3) << "C3" << qint64(3) << "C3"
                                       << "finance"
                                       << "Register in Class C3";
        QTest::newRow("another class") << qint64(4) << "C4" << qint64(3) << "C3"
                                       << "finance"
                                       << "The firm does not qualify for registration in Class C3 due to "
                                          "weak finance. Register in Class C4";
        QTest::newRow("no class") << qint64(0) << "" << qint64(6) << "C6"
                                  << "key staff"
                                  << "The firm does not qualify for registration in Class C6 due to weak key "
                                     "staff. No Class could be recommended";
        QTest::newRow("no class, the key-staff rule")
            << qint64(0) << "" << qint64(1) << "C1"
            << "Key Staff (absence of Registered Professional Engineer in Permanent terms)"
            << "The firm does not qualify for registration in Class C1 due to weak Key Staff (absence of "
               "Registered Professional Engineer in Permanent terms). No Class could be recommended";
        QTest::newRow("blanks around and within the weakness: one between words")
            << qint64(0) << "" << qint64(1) << "C1"
            << "  finance   and  plant "
            << "The firm does not qualify for registration in Class C1 due to weak finance and plant. No "
               "Class "
               "could be recommended";
        QTest::newRow("no class, nothing weak: no set-up hint, the class by its name")
            << qint64(0) << "" << qint64(1) << "C1"
            << ""
            << "The firm does not qualify for registration in Class C1. No Class could be recommended";
        QTest::newRow("another class, nothing weak: no empty weakness")
            << qint64(4) << "C4" << qint64(3) << "C3"
            << " "
            << "The firm does not qualify for registration in Class C3. Register in Class C4";
        // "Class" is put before a name unless the name already opens with it, in capitals or not.
        // A name that has the word further on still gets it: "3 Class 3" from the seeded codes
        // becomes "Class 3 Class 3" in the series tests.
        QTest::newRow("a name that says Class is not doubled")
            << qint64(5) << "CLASS FIVE" << qint64(3) << "class three"
            << ""
            << "The firm does not qualify for registration in class three. Register in CLASS FIVE";
        // An empty name and one of blanks are treated alike: both fall back to the id, so the
        // sentence never ends in a bare "Class".
        QTest::newRow("a class without a name goes by its number") << qint64(2) << "" << qint64(2) << " "
                                                                   << ""
                                                                   << "Register in Class 2";
    }
    void recText()
    {
        QFETCH(qint64, recommended);
        QFETCH(QString, recommendedName);
        QFETCH(qint64, applied);
        QFETCH(QString, appliedName);
        QFETCH(QString, weakness);
        QFETCH(QString, text);
        QCOMPARE(boardpaper::recText({recommended, recommendedName}, {applied, appliedName}, weakness), text);
    }

    // The key-staff reason has two wordings. After another weakness it is joined with "and"; alone
    // it is a phrase of its own that starts with "Key Staff". The weakness is trimmed first, so "
    // finance " gives the same text as "finance".
    void formulaTexts()
    {
        QCOMPARE(
            boardpaper::withKeyStaffText(QStringLiteral("finance")),
            QStringLiteral("finance and absence of Registered Professional Engineer in Permanent terms"));
        QCOMPARE(
            boardpaper::withKeyStaffText(QStringLiteral(" finance ")),
            QStringLiteral("finance and absence of Registered Professional Engineer in Permanent terms"));
        QCOMPARE(
            boardpaper::withKeyStaffText(QString()),
            QStringLiteral("Key Staff (absence of Registered Professional Engineer in Permanent terms)"));
        // Shares print with a thousands separator and two decimals, and none at all prints as
        // 0.00, not as an empty text.
        QCOMPARE(boardpaper::totSharesText(1250), QStringLiteral("(1,250.00 shares)"));
        QCOMPARE(boardpaper::totSharesText(0), QStringLiteral("(0.00 shares)"));
        // The expected text ends in a blank, which is part of the result and must not be trimmed
        // away in the comparison.
        QCOMPARE(boardpaper::dateTimeText(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))),
                 QStringLiteral("04/03/2026 09:05:07 "));
        // A quote in a value survives the formula text.
        const QString f =
            boardpaper::formula(QStringLiteral("Rec"), QStringLiteral("weak  contractor's plant"));
        // The formula text is read back with the report's own parser, so the test does not depend
        // on how the quote is escaped. The two blanks after "weak" must also survive: only recText
        // reduces blanks, the formula carries its value as it is.
        QString name, value, error;
        QVERIFY2(report::parseFormulaText(f, &name, &value, &error), qPrintable(error));
        QCOMPARE(name, QStringLiteral("Rec"));
        QCOMPARE(value, QStringLiteral("weak  contractor's plant"));
    }

    void staffDetailText()
    {
        // Kind 1 marks a qualification row. Certificate and institute are QVariants so that a
        // missing one can be passed as null, and a default QDate stands for no completion date.
        auto qual = [](qint64 sno, const QString& name, const QVariant& cert, const QVariant& inst,
                       const QDate& done) {
            StaffDetailRow r;
            r.staffSno = sno;
            r.name = name;
            r.kind = 1;
            r.certAward = cert;
            r.instName = inst;
            r.completed = done;
            return r;
        };
        // Kind 2 marks a work-experience row. The status decides the layout: with "Y" the row goes
        // under the "Working Experience" heading with its years, with "N" it becomes two dashed
        // lines without either.
        auto exp = [](qint64 sno, const QString& name, const QString& status, const QVariant& pos,
                      const QVariant& emp, const QDate& from, const QDate& to) {
            StaffDetailRow r;
            r.staffSno = sno;
            r.name = name;
            r.kind = 2;
            r.expStatus = status;
            r.position = pos;
            r.employer = emp;
            r.from = from;
            r.to = to;
            return r;
        };
        // Nine rows for five people. Rows of one person stand next to each other, qualifications
        // before experience, and the first two people share a name so that only the staff number
        // can tell them apart.
        const QList<StaffDetailRow> rows = {
            qual(1, "Ann Bay ", "BSc  Civil", " Tech Univ ", QDate(1999, 6, 1)),
            qual(1, "Ann Bay ", "MSc", "Poly", QDate(2004, 6, 1)),
            exp(1, "Ann Bay ", "Y", " Engineer ", "Roads Co", QDate(2005, 1, 1), QDate(2010, 1, 1)),
            exp(1, "Ann Bay ", "Y", "Manager", QVariant(), QDate(2011, 1, 1), QDate()),
            // Another person of the same name keeps a text of her own.
            qual(2, "Ann Bay ", "Diploma", QVariant(), QDate()),
            qual(2, "Ann Bay ", "Certificate", "O'Hara Institute", QDate(2001, 1, 1)),
            exp(3, "Bo Chu", "N", "Foreman", "Site Ltd", QDate(2000, 1, 1), QDate(2001, 1, 1)),
            exp(4, "Cy Dee", "Y", "Clerk", "Depot", QDate(2000, 1, 1), QDate(2002, 1, 1)),
            qual(5, "Di Eve", QVariant(), "Nowhere", QDate(2000, 1, 1)),
        };
        const QList<StaffDetail> out = BuildStaffDetailText(rows);
        QCOMPARE(out.size(), 5);
        QCOMPARE(out[0].name, QStringLiteral("Ann Bay"));
        // Outer blanks are trimmed but the two inside "BSc  Civil" are kept. A job without an end
        // date leaves the place after the dash empty, and one without an employer still keeps the
        // comma after the position, hence "2011 -  : Manager,".
        QCOMPARE(out[0].text, QStringLiteral("BSc  Civil, Tech Univ, 1999") + LF + kIndent10 +
                                  "MSc, Poly, 2004" + LF + LF + "Working Experience " + LF + kIndent10 +
                                  "2005 - 2010 : Engineer, Roads Co" + LF + kIndent10 + "2011 -  : Manager,");
        QCOMPARE(out[1].staffSno, 2);
        // The break after a qualification comes only with a complete one. "Diploma", without
        // institute or date, is followed directly by the indent of the next certificate, while the
        // complete second entry ends in a break.
        QCOMPARE(out[1].text,
                 QStringLiteral("Diploma") + kIndent10 + "Certificate, O'Hara Institute, 2001" + LF);
        // A person without qualifications starts with the break that otherwise separates the
        // experience from them, in both layouts. A qualification row without a certificate adds
        // nothing, yet its person stays in the result with an empty text.
        QCOMPARE(out[2].text, LF + "-   Foreman" + LF + "-   Site Ltd");
        QCOMPARE(out[3].text, LF + "Working Experience " + LF + kIndent10 + "2000 - 2002 : Clerk, Depot");
        QCOMPARE(out[4].text, QString());
        QVERIFY(BuildStaffDetailText({}).isEmpty());
        // The one place where the break is spelled out. The other expectations use LF from the
        // constant and would follow a change of it unnoticed.
        QCOMPARE(QStringLiteral("\n\r"), LF);
    }

    // This fills Qt Test's global data table, so every test is repeated for each engine listed
    // there, and a test with data rows of its own runs once for each pairing of the two.
    void initTestCase_data() { addEngines(); }
    // Runs before every test and every data row. The new database is what allows fixed ids such as
    // 341 to be inserted again by each test; the codes are seeded last because they go into that
    // database.
    void init()
    {
        useFreshDatabase();
        signIn();
        seedCodes();
    }

    void staffDetailsAreWrittenPerStaffMember()
    {
        const EvaluationInput app = applicationOfClassThree();
        const qint64 sno = app.ctrId * 10 + 1;
        // A second person with the engineer's name but the number 2. If the details were gathered
        // by name, the two would end up in one row or carry each other's certificates.
        staff(app, {.sno = 2, .name = QStringLiteral("Amina O'Neill")});
        training(app, sno, QStringLiteral("BSc Civil"), QStringLiteral("King's College"), QDate(2001, 7, 1));
        training(app, 2, QStringLiteral("Diploma"), QStringLiteral("Poly"), QDate(2003, 7, 1));
        work(app, sno, QDate(2002, 1, 1), QDate(2012, 1, 1), QStringLiteral("Site engineer"),
             QStringLiteral("Roads Co"));
        // A member with neither a training nor a work-experience row is listed with an empty text.
        staff(app, {.sno = 3, .name = QStringLiteral("Zawadi Idd")});
        DbError e;
        // The reference is passed with two trailing blanks, as a padded column would give it. The
        // query after it looks for the plain reference, so the rows must be found and stored
        // without the blanks.
        QVERIFY2(writeStaffDetails(cnVEK(), app.ctrId, app.refNo + QStringLiteral("  "), &e),
                 qPrintable(e.message()));
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(*) FROM tmpStaffDetPRN WHERE vfkStaffName = 'Amina O''Neill'"
                                  " AND vfkCtrRefNo = ? AND nfkCtrID = ?"),
                   {app.refNo, app.ctrId}),
            2);
        QCOMPARE(sql(QStringLiteral("SELECT vDet FROM tmpStaffDetPRN WHERE vfkStaffName = 'Zawadi Idd'")),
                 QVariant(QString()));
        QCOMPARE(sql(QStringLiteral("SELECT vDet FROM tmpStaffDetPRN WHERE vDet LIKE 'BSc%'")).toString(),
                 QStringLiteral("BSc Civil, King's College, 2001") + LF + LF + "Working Experience " + LF +
                     kIndent10 + "2002 - 2012 : Site engineer, Roads Co");
        // Refilled, not added to.
        QVERIFY(writeStaffDetails(cnVEK(), app.ctrId, app.refNo, &e));
        // Three staff members give three rows after the second call as well: the table is emptied
        // before it is filled, otherwise there would be six.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpStaffDetPRN")), 3);
    }

    void theSeriesRecommendsAndPrints()
    {
        const EvaluationInput app = applicationOfClassThree();
        shareholder(app, 1, QStringLiteral("Amina"), QStringLiteral("O'Neill"), 600);
        shareholder(app, 2, QStringLiteral("Kofi"), QStringLiteral("Mensah"), 400);
        training(app, app.ctrId * 10 + 1, QStringLiteral("BSc Civil Engineering"),
                 QStringLiteral("Tech University"), QDate(2001, 7, 1));
        work(app, app.ctrId * 10 + 1, QDate(2002, 1, 1), QDate(2012, 1, 1), QStringLiteral("Site engineer"),
             QStringLiteral("Roads Co"));
        staff(app, {.sno = 3, .position = kForeman, .name = QStringLiteral("Zawadi Idd")});
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        const EvaluationResult& r = s.outcome.evaluation;
        // Class 3 reaches 30 for key staff and 10 for experience, 40 in all, and does not pass.
        // Class 4 reaches 60 + 30 + 10 = 100 and is recommended. Key staff at half its marks is
        // not named as a weakness; the failed finance group is.
        QCOMPARE(r.recommendedClass, 4);
        QCOMPARE(r.weakness, QStringLiteral("finance"));
        QCOMPARE(s.outcome.rec,
                 QStringLiteral(
                     "The firm does not qualify for registration in Class 3 Class 3 due to weak finance."
                     " Register in Class 4 Class 4"));
        QCOMPARE(classApproved(app).toLongLong(), 4);
        QCOMPARE(s.outcome.templates,
                 (QStringList{"BoardPap", "BrdPapCurrClassDet", "BrdPapSugClassDet", "BrdPapSubDet"}));
        QCOMPARE(s.previews.size(), 4);
        QVERIFY(s.maximisedAll);

        // The applied class's rows carry the recommended class's points.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts WHERE ClassID <> 3")), 0);
        // One row carries both classes' points for a group: 60 for the recommended class 4 beside
        // the 30 scored by the applied class 3. The main paper prints them next to each other in
        // this order: marks, class, scored, recommended.
        QCOMPARE(sql(QStringLiteral("SELECT RecClsPtsSc FROM tmpInspPts WHERE CritGrpId = 34")).toDouble(),
                 60.0);
        QCOMPARE(sql(QStringLiteral("SELECT PtsScore FROM tmpInspPts WHERE CritGrpId = 34")).toDouble(),
                 30.0);
        // Finance and experience rows of both classes; the availability rows of class 4.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts")), 7);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpCalAvail1 WHERE ClassId = 4")),
                 number(QStringLiteral("SELECT COUNT(*) FROM tmpCalAvail1")));
        // Without this check the comparison before it would also hold for an empty table, as 0 =
        // 0.
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM tmpCalAvail1")) > 0);

        // Pages run on across the series.
        int pages = 0;
        // Each report's offset is the sum of the page counts before it, starting at 0. If the
        // first report has two pages, the second has offset 2 and begins with "Page 3", which the
        // applied class's PDF is checked for further down. The work table ends up with the total.
        for (int i = 0; i < s.outcome.pageCounts.size(); ++i) {
            QCOMPARE(s.outcome.pageOffsets.at(i), pages);
            pages += s.outcome.pageCounts.at(i);
        }
        QCOMPARE(number(QStringLiteral("SELECT PageNum FROM tmpRepPageNum")), pages);

        QCOMPARE(s.pdfs.size(), 4);
        const QString main = squeezed(pdfText(s.pdfs[0]));
        QVERIFY2(main.contains(squeezed(s.outcome.rec)), qPrintable(main));
        for (const char* text :
             {"BOARD PAPER", "Builder 700001 Ltd", "VEK/B/0042/26", "Current class N/A", "key staff",
              "finance", "availability of key staff", "availability of key staff 60.00 3 Class 3 30.00 60.00",
              "cash in bank", "Total points"})
            QVERIFY2(main.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + main));
        const QString applied = squeezed(pdfText(s.pdfs[1]));
        QVERIFY2(applied.contains(QStringLiteral("Class applied for: 3 Class 3")), qPrintable(applied));
        QVERIFY2(applied.contains(QStringLiteral("Civil engineer 1 0.50 1")), qPrintable(applied));
        QVERIFY2(applied.contains(QStringLiteral("Page %1").arg(s.outcome.pageCounts[0] + 1)),
                 qPrintable(applied));
        const QString recommended = squeezed(pdfText(s.pdfs[2]));
        QVERIFY2(recommended.contains(QStringLiteral("Recommended class: 4 Class 4")),
                 qPrintable(recommended));
        QVERIFY2(recommended.contains(QStringLiteral("Civil engineer 1 1.00 1 1.00")),
                 qPrintable(recommended));
        const QString submission = pdfText(s.pdfs[3]);
        const QString sq = squeezed(submission);
        // The heading's 1,000.00 shares is the sum of the two holders' 600 and 400, so it also
        // shows that both were read.
        for (const char* text : {"(1,000.00 shares)", "Amina O'Neill 600.00", "Kofi Mensah 400.00",
                                 "Key staff", "BSc Civil Engineering, Tech University, 2001",
                                 "Working Experience", "2002 - 2012 : Site engineer, Roads Co", "Zawadi Idd"})
            QVERIFY2(sq.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + sq));
        // The LF CR break prints as one break: the experience starts a line of its own after one blank line.
        QVERIFY2(QRegularExpression(QStringLiteral("2001\\s*\\n\\s*\\n\\s*.*Working Experience"))
                     .match(submission)
                     .hasMatch(),
                 qPrintable(submission));
    }

    // The submission details print each part under columns of its own, in every template of them (a
    // first registration's, an upgrading's or review's, a first registration in class 7): a
    // shareholder's qualification, shares and percentage under the shareholders' captions; a key
    // staff member's qualification and years of experience declared in the applicant details and
    // the certificates and work experience of his biodata under the staff's, and no shares there.
    void theSubmissionDetailsPrintShareholdersAndStaffUnderTheirOwnColumns_data()
    {
        // Each row needs an application that leads the series to its template by itself; the test
        // does not choose the template but checks that the last one of the run is the expected
        // one.
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("submission"); // the template of the submission details
        QTest::newRow("a first registration") << "first registration"
                                              << "BrdPapSubDet";
        QTest::newRow("an upgrading") << "upgrading"
                                      << "BrdPapSubDetUPP";
        QTest::newRow("a first registration in class 7") << "class 7"
                                                         << "BrdPapSubDetCls7";
    }
    void theSubmissionDetailsPrintShareholdersAndStaffUnderTheirOwnColumns()
    {
        QFETCH(QString, application);
        QFETCH(QString, submission);
        using Values = QList<std::pair<QString, QString>>; // caption, value under it
        // The first two entries must be the engineer's name and academic qualification, because
        // the full line looked for at the end is built from positions 0 and 1. The other pairs may
        // stand in any order.
        Values staffValues;
        EvaluationInput app;
        if (application == QLatin1String("class 7")) {
            // Two engineers with a degree and 12 years, a foreman with 8.
            app = classSevenApplication();
            staffValues = {
                {QStringLiteral("Name"), QStringLiteral("Engineer 1")},
                {QStringLiteral("Academic"), QStringLiteral("Degree")},
                {QStringLiteral("Years"), QStringLiteral("12")},
                {QStringLiteral("Qualifications and experience"), QStringLiteral("BSc Civil Engineering")},
                {QStringLiteral("Name"), QStringLiteral("Foreman")},
                {QStringLiteral("Years"), QStringLiteral("8")}};
        } else {
            app = applicationOfClassThree();
            // Qualification code 1 prints as "Degree" and 2 as "Diploma". The declared code is a
            // separate source from the training rows added below, and both must show up for the
            // same person in different columns.
            sql(QStringLiteral("UPDATE regFUStaff SET nQualifId = 1 WHERE npSno = ?"), {app.ctrId * 10 + 1});
            // A member without biodata: what the applicant details declare of him is printed all the same.
            staff(app, {.sno = 3,
                        .position = kForeman,
                        .years = 7,
                        .qualification = 2,
                        .name = QStringLiteral("Zawadi Idd")});
            staffValues = {
                {QStringLiteral("Name"), QStringLiteral("Amina O'Neill")},
                {QStringLiteral("Academic"), QStringLiteral("Degree")},
                {QStringLiteral("Years"), QStringLiteral("12")},
                {QStringLiteral("Qualifications and experience"), QStringLiteral("BSc Civil Engineering")},
                {QStringLiteral("Name"), QStringLiteral("Zawadi Idd")},
                {QStringLiteral("Academic"), QStringLiteral("Diploma")},
                {QStringLiteral("Years"), QStringLiteral("7")}};
        }
        // The type has to change in regProcessing, which the run reads, in the staff rows already
        // inserted as type 11, and in `app`, from which the shareholder row below takes its type.
        // Doing this after that row would leave the holder under the old type.
        if (application == QLatin1String("upgrading")) {
            // A registered contractor's upgrading.
            app.applTypeId = 12;
            sql(QStringLiteral("UPDATE regProcessing SET npApplTypeId = 12 WHERE npCtrId = ?"), {app.ctrId});
            sql(QStringLiteral("UPDATE regFUStaff SET nfkApplID = 12 WHERE npCtrId = ?"), {app.ctrId});
            sql(QStringLiteral(
                    "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                    "nfkClassId) VALUES (?, ?, ?, 'Builder', 5, 2)"),
                {kLoc, app.refNo, app.ctrId});
        }
        const qint64 engineer = app.ctrId * 10 + 1;
        shareholder(app, 1, QStringLiteral("Kofi"), QStringLiteral("Mensah"), 600);
        sql(QStringLiteral("UPDATE regTFURegShareHolders SET nfkQualifId = 2 WHERE npSno = 1"));
        training(app, engineer, QStringLiteral("BSc Civil Engineering"), QStringLiteral("Tech University"),
                 QDate(2001, 7, 1));
        work(app, engineer, QDate(2002, 1, 1), QDate(2012, 1, 1), QStringLiteral("Site engineer"),
             QStringLiteral("Roads Co"));
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QCOMPARE(s.outcome.templates.last(), submission);
        QCOMPARE(s.previews.size(), s.outcome.templates.size());
        const QList<PrintedLine> lines =
            printedLines(static_cast<report::ReportPreview*>(s.previews.last().data())->document());
        // The two headings split the printed lines into the shareholders' part, up to the staff
        // heading, and the staff part, up to the end. The order is checked first because the
        // searches below use these indexes as bounds and a -1 would not be valid.
        const qsizetype holders = lineStarting(lines, QStringLiteral("Shareholders"), 0);
        const qsizetype staff = lineStarting(lines, QStringLiteral("Key staff"), 0);
        const qsizetype end = lines.size();
        QVERIFY2(holders >= 0 && staff > holders,
                 qPrintable(QStringLiteral("no shareholders' heading and then the staff's in: ") +
                            printed(lines, 0, end)));
        // The pairs are looked up one by one, so this loop proves the column of each value but not
        // that the values stand in one row. The complete engineer line compared at the end covers
        // that.
        for (const auto& [caption, value] : std::as_const(staffValues)) {
            const QString why = underCaption(lines, staff, end, caption, value);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("key staff: ") + why));
        }
        for (const auto& [caption, value] :
             Values{{QStringLiteral("Name"), QStringLiteral("Kofi Mensah")},
                    {QStringLiteral("Qualification"), QStringLiteral("Diploma")},
                    {QStringLiteral("Shares"), QStringLiteral("600.00")},
                    {QStringLiteral("% of shares"), QStringLiteral("50.00")}}) {
            const QString why = underCaption(lines, holders, staff, caption, value);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("shareholders: ") + why));
        }
        // Captions are searched from the staff heading on. A layout that reused the shareholders'
        // columns for the staff would print these two there again and fail.
        for (const QString& caption : {QStringLiteral("Shares"), QStringLiteral("% of shares")})
            QVERIFY2(lineStarting(lines, caption, staff) < 0,
                     qPrintable(caption + QStringLiteral(" is a caption of the key staff")));
        // The paper as a reader has it: the staff member's lines follow the staff heading.
        const QString paper = squeezed(pdfText(s.pdfs.value(s.pdfs.size() - 1)));
        const QString keyStaff = paper.mid(paper.indexOf(QStringLiteral("Key staff")));
        const QString engineerLine = QStringLiteral("%1 %2 12 BSc Civil Engineering, Tech University, 2001")
                                         .arg(staffValues.at(0).second, staffValues.at(1).second);
        for (const QString& text : {engineerLine, QStringLiteral("2002 - 2012 : Site engineer, Roads Co")})
            QVERIFY2(keyStaff.contains(text), qPrintable(text + QStringLiteral(" in ") + keyStaff));
        QVERIFY2(paper.contains(QStringLiteral("Kofi Mensah Diploma 600.00 50.00")), qPrintable(paper));
    }

    // The class applied for is the class recommended: the paper's Recommended column shows its
    // points beside the points scored, row by row, and its total is the total scored, the
    // recommendation's 60 points and more. The page is kept as a picture to look at.
    void aClassRecommendedAsAppliedShowsItsPointsAsRecommended()
    {
        // The run sees only the key, so the class has to be changed in regProcessing. The copy in
        // `app` is brought into step with it.
        EvaluationInput app = applicationOfClassThree();
        sql(QStringLiteral("UPDATE regProcessing SET nClassApplied = 4 WHERE npCtrId = ?"), {app.ctrId});
        app.classApplied = 4;
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QCOMPARE(s.outcome.evaluation.recommendedClass, 4);
        QCOMPARE(s.outcome.rec, QStringLiteral("Register in Class 4 Class 4"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts WHERE ClassID <> 4")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts WHERE RecClsPtsSc <> PtsScore")), 0);
        const QString main = squeezed(pdfText(s.pdfs[0]));
        QVERIFY2(main.contains(QStringLiteral("availability of key staff 60.00 4 Class 4 60.00 60.00")),
                 qPrintable(main));
        // The first group of the match is the total scored, the second the recommended total. They
        // are compared as printed text, and the first is then read as a number to see that it
        // reaches the 60 points of a recommendation.
        const QRegularExpressionMatch total =
            QRegularExpression(QStringLiteral("Total points ([0-9.,]+) ([0-9.,]+)")).match(main);
        QVERIFY2(total.hasMatch(), qPrintable(main));
        QCOMPARE(total.captured(2), total.captured(1));
        QVERIFY2(total.captured(1).toDouble() >= 60, qPrintable(total.captured(1)));
        const QList<QImage> pages = pdfPageImages(s.pdfs[0], 80);
        QVERIFY(!pages.isEmpty());
        // The folder can be set through the environment, otherwise the picture stays in the test's
        // private folder. The engine is part of the file name so that the run on one does not
        // replace the picture of the other.
        const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR", test::privateFolder());
        QVERIFY(pages.first().save(QDir(shots).filePath(
            QStringLiteral("boardpap-recommended-as-applied-%1.png")
                .arg(currentEngine() == Engine::SQLite ? QStringLiteral("sqlite")
                                                       : QStringLiteral("postgresql")))));
    }

    void classSevenSeries_data()
    {
        QTest::addColumn<qint64>("applied");
        QTest::addColumn<qint64>("applType");
        QTest::addColumn<QStringList>("templates");
        QTest::addColumn<QString>("curClass");
        // Both rows have a contractor registered in class 5. A first registration still prints
        // "N/A" as the current class, and only the upgrading prints the 5.
        QTest::newRow("class 7 applied and recommended")
            << qint64(7) << qint64(11) << QStringList{"BoardPapCls7", "BrdPapCurrCls7Det", "BrdPapSubDetCls7"}
            << "N/A";
        QTest::newRow("upgrading from class 5, recommended class 7")
            << qint64(5) << qint64(12)
            << QStringList{"BoardPapOthCls", "BrdPapCurrClassDet", "BrdPapSugCls7Det", "BrdPapSubDetUPP"}
            << "5";
    }
    void classSevenSeries()
    {
        QFETCH(qint64, applied);
        QFETCH(qint64, applType);
        QFETCH(QStringList, templates);
        QFETCH(QString, curClass);
        const EvaluationInput app = application(700002, QStringLiteral("VEK/U/0007/19"), applType, applied);
        sql(QStringLiteral(
                "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId)"
                " VALUES (?, ?, ?, 'Builder', 5, 5)"),
            {kLoc, app.refNo, app.ctrId});
        // One group gets two distribution rows of 100 marks, the ordinary one and one for class 7,
        // marked by the last argument. Which of them is printed depends on the template of the
        // main paper.
        scoredGroup(34, 100, QStringLiteral("key staff"));
        distRow(341, 34, QStringLiteral("availability of key staff"), 100);
        distRow(347, 34, QStringLiteral("key staff in class 7"), 100, true);
        // Both classes ask for two engineers, and two are entered below. The value 0.5 leaves
        // class 5 at 50 points, under the 60 needed, and 0.7 gives class 7 its 70. So class 7 is
        // recommended whichever of the two was applied for.
        weightSet(5, 34, 5);
        weight(5, kEngineer, 2, 0.5);
        weightSet(7, 34, 7);
        weight(7, kEngineer, 2, 0.7);
        staff(app, {.sno = 1, .applType = applType});
        staff(app, {.sno = 2, .applType = applType});
        training(app, 1, QStringLiteral("Diploma"), QStringLiteral("Poly"), QDate(2001, 1, 1));
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QCOMPARE(s.outcome.evaluation.recommendedClass, 7);
        QCOMPARE(s.outcome.templates, templates);
        QCOMPARE(s.pdfs.size(), templates.size());
        const QString main = squeezed(pdfText(s.pdfs[0]));
        QVERIFY2(main.contains(QStringLiteral("Current class ") + curClass), qPrintable(main));
        // The class 7 row and its 70.00 are demanded only when class 7 was applied for. The other
        // data row prints the main paper for another class, where these checks are passed by the
        // second half of the condition.
        QVERIFY2(main.contains(QStringLiteral("key staff in class 7")) || applied != 7, qPrintable(main));
        QVERIFY2(main.contains(QStringLiteral("70.00")) || applied != 7, qPrintable(main));
        const QString last = squeezed(pdfText(s.pdfs.last()));
        QVERIFY2(last.contains(QStringLiteral("(0.00 shares)")), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("Staff 1")), qPrintable(last));
    }

    // The class-7 main paper lists the class-7 distribution with its marks and group totals, and
    // no row of the ordinary distribution; the page is kept as a picture to look at.
    void theClassSevenPaperShowsTheClassSevenRowsAndMarks()
    {
        const EvaluationInput app = classSevenApplication();
        // A class-7 distribution row of a group class 7 has no weights for: not on the paper.
        distRow(7371, 37, QStringLiteral("safety gear"), 10, true);
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QCOMPARE(s.outcome.evaluation.recommendedClass, 7);
        QCOMPARE(s.outcome.templates.first(), QStringLiteral("BoardPapCls7"));
        QCOMPARE(s.outcome.rec, QStringLiteral("Register in Class 7 Class 7"));
        const QString main = squeezed(pdfText(s.pdfs[0]));
        // The figures add up: marks 30 + 15 + 5 = 50 for key staff and three times 12 = 36 for
        // experience; points 30 + 11.50 + 3 = 44.50 and three times 11.50 = 34.50, together 79.00.
        // A row missing or printed twice would show in a total.
        for (const char* text :
             {"key staff Group marks 50.00", "experience Group marks 36.00",
              "key staff availability 30.00 7 Class 7 30.00", "key staff experience 15.00 7 Class 7 11.50",
              "key staff qualifications 5.00 7 Class 7 3.00", "Group points 44.50",
              "largest project value 12.00 7 Class 7 11.50", "years of experience 12.00 7 Class 7 11.50",
              "average project value 12.00 7 Class 7 11.50", "Group points 34.50", "Total points 79.00"})
            QVERIFY2(main.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + main));
        // A row must not be repeated, which a join matching the class 7 row more than once would
        // do while the texts above were still found.
        QCOMPARE(main.count(QStringLiteral("key staff availability")), 1);
        for (const char* text :
             {"Group marks 40.00", "annual turnover", "25.00", "Recommended", "safety gear"})
            QVERIFY2(!main.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + main));
        const QList<QImage> pages = pdfPageImages(s.pdfs[0], 60);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().save(
            QDir(test::privateFolder())
                .filePath(QStringLiteral("boardpapcls7-%1.png")
                              .arg(currentEngine() == Engine::SQLite ? QStringLiteral("sqlite")
                                                                     : QStringLiteral("postgresql")))));
    }

    // The evaluated status follows the application's latest status: dated before it, neither it nor
    // the recommended class is written and the run says why; once the inspection's date is
    // corrected, a run writes both.
    void anEvaluatedStatusBeforeTheLatestStatusIsNotWritten()
    {
        const EvaluationInput app = applicationOfClassThree();
        sql(QStringLiteral("INSERT INTO regAppInspection (cpLocCode, npCtrId, vfkRefNo, dDateofInsp) VALUES "
                           "(?, ?, ?, ?)"),
            {app.locCode, app.ctrId, app.refNo, sqlDate(QDate(2026, 3, 4))});
        // The inspection of 4 March falls between the two statuses. Status 15 of 6 March is the
        // latest, so an evaluated status dated 4 March would come before it.
        statuses(app, {{11, QDate(2026, 3, 1)}, {15, QDate(2026, 3, 6)}});
        const QVariant classBefore = classApproved(app);
        // The class must not be 4 already, or the comparison after the run could not tell "left
        // alone" from "written". An unset class reads as 0 here.
        QVERIFY(classBefore.toLongLong() != 4);
        Series s;
        // A status that is refused for its date is not a failure of the run: it returns true,
        // evaluates and opens its four previews, and reports the reason in the outcome with both
        // dates.
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        QCOMPARE(int(s.outcome.statusRow), int(BoardPaperOutcome::StatusRow::Backdated));
        QCOMPARE(s.outcome.statusDate, QDate(2026, 3, 4));
        QCOMPARE(s.outcome.latestStatusDate, QDate(2026, 3, 6));
        QCOMPARE(statusRows(app), 0);
        QCOMPARE(s.previews.size(), 4);
        QCOMPARE(s.outcome.evaluation.recommendedClass, 4);
        QCOMPARE(classApproved(app), classBefore);

        // The new date equals that of the latest status, which shows that the same day is accepted
        // and only an earlier one refused. The third run then finds the row of the second and
        // leaves it as it is.
        sql(QStringLiteral("UPDATE regAppInspection SET dDateofInsp = ?"), {sqlDate(QDate(2026, 3, 6))});
        Series again;
        QVERIFY2(again.run(app), qPrintable(again.outcome.error.message()));
        QCOMPARE(int(again.outcome.statusRow), int(BoardPaperOutcome::StatusRow::Written));
        QCOMPARE(statusRows(app), 1);
        QCOMPARE(classApproved(app).toLongLong(), 4);
        Series third;
        QVERIFY2(third.run(app), qPrintable(third.outcome.error.message()));
        QCOMPARE(int(third.outcome.statusRow), int(BoardPaperOutcome::StatusRow::AlreadyRecorded));
        QCOMPARE(statusRows(app), 1);
    }

    // An evaluated status recorded before, dated before a later status of a lower stage, is not
    // the application's status: the run says so and writes no second one.
    void anEvaluatedStatusThatDoesNotStandIsReported()
    {
        const EvaluationInput app = applicationOfClassThree();
        // Status 20 of 1 March exists already, but 15 of 5 March is later. The outcome must tell
        // this case from AlreadyRecorded, and the date it reports is the recorded one, not one
        // worked out for this run.
        statuses(app, {{20, QDate(2026, 3, 1)}, {15, QDate(2026, 3, 5)}});
        Series s;
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        QCOMPARE(int(s.outcome.statusRow), int(BoardPaperOutcome::StatusRow::NotCurrent));
        QCOMPARE(s.outcome.statusDate, QDate(2026, 3, 1));
        QCOMPARE(s.outcome.latestStatusDate, QDate(2026, 3, 5));
        QCOMPARE(statusRows(app), 1);
        QCOMPARE(
            xtext::boardpaper::statusNotCurrent(s.outcome.statusDate, s.outcome.latestStatusDate),
            QStringLiteral("The evaluated status of this application is recorded on 01/03/2026, earlier than "
                           "05/03/2026, the date of its latest status: the application does not stand as "
                           "evaluated and is not listed for submission."));
    }

    void aRunWritesTheClassAndOneStatusRow()
    {
        const EvaluationInput app = applicationOfClassThree();
        sql(QStringLiteral("INSERT INTO regAppInspection (cpLocCode, npCtrId, vfkRefNo, dDateofInsp) VALUES "
                           "(?, ?, ?, ?)"),
            {app.locCode, app.ctrId, app.refNo, sqlDate(QDate(2026, 2, 10))});
        // The paper is run twice with a new Series each time, so the second run meets the first
        // one's status row and filled work tables. One status row at the end shows that it did not
        // add another.
        for (int i = 0; i < 2; ++i) {
            Series s;
            QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        }
        QCOMPARE(statusRows(app), 1);
        // The status takes the date of the saved inspection, 10 February, and not the day of the
        // run. The next test covers the case without an inspection.
        QCOMPARE(
            toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npStatusCode = 20"))),
            QDate(2026, 2, 10));
        // PostgreSQL plans the reports' joins knowing how many rows the work tables hold.
        if (currentEngine() == Engine::PostgreSQL)
            for (const char* table : {"tmpInspPts", "tmpCalAvail1", "tmpBrdSubDet", "tmpStaffDetPRN"})
                QVERIFY2(number(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = ?::regclass"),
                                {QString::fromLatin1(table).toLower()}) ==
                             number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                         table);
        QCOMPARE(
            sql(QStringLiteral("SELECT vfkUserId FROM regAppStatuses WHERE npStatusCode = 20")).toString(),
            QStringLiteral("tester"));
        QCOMPARE(classApproved(app).toLongLong(), 4);
    }

    void withoutASavedInspectionTheStatusTakesTheServersDate()
    {
        const EvaluationInput app = applicationOfClassThree();
        Series s;
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        // Today is asked of the database, since that is the clock the status date comes from; the
        // date of the machine running the test may differ from it.
        const QDate today = toDate(sql(QStringLiteral("SELECT ") + dialect::now(currentEngine())));
        QCOMPARE(
            toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npStatusCode = 20"))),
            today);
    }

    // A database whose criteria groups have no points distribution yet: nothing is scored. The
    // paper for the Board says that no class could be recommended, the applied class by its name;
    // what is missing in the set-up is the clerk's message on screen, not the paper's.
    void aPaperWithNothingScoredCarriesNoSetUpHint()
    {
        const EvaluationInput app = applicationOfClassThree();
        // The new name makes the check further down possible: with the class called "C3", a "Class
        // 3" on the paper could only come from somewhere other than the class's name.
        sql(QStringLiteral("UPDATE regContrClass SET vClassDesc = 'C3' WHERE npClassId = 3"));
        // The distribution is deleted after the application was built, because
        // applicationOfClassThree takes an empty regCritDist as the sign to insert all rules.
        // Weights and applicant rows stay, only the points to distribute are gone.
        sql(QStringLiteral("DELETE FROM regCritDist"));
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QVERIFY(s.outcome.evaluation.nothingScored);
        QCOMPARE(s.outcome.rec,
                 QStringLiteral("The firm does not qualify for registration in Class C3. No Class could be "
                                "recommended"));
        QVERIFY(!s.pdfs.isEmpty());
        const QString main = squeezed(pdfText(s.pdfs[0]));
        QVERIFY2(main.contains(squeezed(s.outcome.rec)), qPrintable(main));
        for (const char* text : {"regCritDist", "criteria group could be scored", "Class 3"})
            QVERIFY2(!main.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + main));
        const QList<QImage> pages = pdfPageImages(s.pdfs[0], 60);
        QVERIFY(!pages.isEmpty());
        QVERIFY(pages.first().save(
            QDir(test::privateFolder())
                .filePath(QStringLiteral("boardpap-nothing-scored-%1.png")
                              .arg(currentEngine() == Engine::SQLite ? QStringLiteral("sqlite")
                                                                     : QStringLiteral("postgresql")))));
    }

    void noClassLeavesTheRecommendedClassEmpty()
    {
        const EvaluationInput app = applicationOfClassThree();
        // A class is set beforehand so that the null expected after the run proves that it was
        // cleared and not merely never written.
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = 4"));
        // Without its weights class 4 is not available, and class 3 stays at its 40 points, so no
        // class passes. The evaluation itself is still recorded: the status row is written and all
        // four papers are printed.
        sql(QStringLiteral("DELETE FROM regMinCritWghts WHERE nfkClassId = 4"));
        Series s;
        QVERIFY2(s.run(app, test::privateFolder()), qPrintable(s.outcome.error.message()));
        QVERIFY(s.outcome.evaluation.noClass);
        QVERIFY(classApproved(app).isNull());
        QCOMPARE(statusRows(app), 1);
        QCOMPARE(s.outcome.templates.size(), 4);
        QVERIFY(s.outcome.rec.startsWith(
            QStringLiteral("The firm does not qualify for registration in Class 3 Class 3 due to "
                           "weak finance. No Class")));
        // The sentence is printed as it is built.
        const QStringList lines = recLines(s.own.lastDocument(), s.outcome.rec);
        // Compares the lines of the first report with the stored sentence character by character,
        // which a search in the squeezed PDF text would not do for blanks.
        QVERIFY2(laidOutAsStored(lines, s.outcome.rec), qPrintable(lines.join(QLatin1Char('|'))));
        // The recommended class's details (of no class, so of no weight set) name the applicant
        // and say why nothing follows, under one title.
        QCOMPARE(s.pdfs.size(), 4);
        const QString none = squeezed(pdfText(s.pdfs[2]));
        // The third report is the one of the recommended class, here class 0. Its title must
        // appear once, and the messages tell "no class passed" apart from "no weights entered",
        // since weights do exist for class 3.
        QCOMPARE(none.count(QStringLiteral("BOARD PAPER - CRITERIA DETAILS")), 1);
        for (const char* text : {"Recommended class: none", "Builder 700001 Ltd", "VEK/B/0042/26",
                                 "No class passed the evaluation, so no class is recommended."})
            QVERIFY2(none.contains(QLatin1String(text)), qPrintable(text + QStringLiteral(" in ") + none));
        // Weights exist for the classes evaluated: the page does not say that they are missing.
        QVERIFY2(!none.contains(QStringLiteral("No minimum criteria weights")), qPrintable(none));
        QVERIFY2(!none.contains(QStringLiteral("Criteria item")), qPrintable(none));
    }

    // The absence of a permanent registered engineer is cited below class 5 only.
    void theKeyStaffTextBelowClassFive_data()
    {
        QTest::addColumn<qint64>("cls");
        QTest::addColumn<QString>("weakness");
        // Nothing else is weak in this application, so class 4 gets the wording that stands alone.
        // For class 5 the weakness is empty and the sentence must leave out "due to weak"
        // altogether.
        QTest::newRow("class 4") << qint64(4) << boardpaper::withKeyStaffText(QString());
        QTest::newRow("class 5") << qint64(5) << QString();
    }
    void theKeyStaffTextBelowClassFive()
    {
        QFETCH(qint64, cls);
        QFETCH(QString, weakness);
        const EvaluationInput app = applicationWithoutARegisteredEngineer(cls);
        Series s;
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        // Class 6 is recommended in both rows: class 4 has 100 points but fails on the key-staff
        // rule, class 5 has only 50. The applied class changes the sentence alone.
        QCOMPARE(s.outcome.evaluation.recommendedClass, 6);
        QCOMPARE(s.outcome.rec, boardpaper::recText({6, QStringLiteral("6 Class 6")},
                                                    {cls, QStringLiteral("%1 Class %1").arg(cls)}, weakness));
        // However many lines the sentence takes, the shading behind it holds them all.
        QVERIFY2(recShaded(s.own.lastDocument(), s.outcome.rec), qPrintable(s.outcome.rec));
    }

    void aDecidedClassIsKept_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("management decision") << 30;
        QTest::newRow("board decision") << 40;
    }
    void aDecidedClassIsKept()
    {
        QFETCH(int, status);
        const EvaluationInput app = applicationOfClassThree();
        // The decided class 3 differs from the 4 that the run recommends, so an overwrite would be
        // seen. The recommendation is still worked out and printed; only the stored class is
        // protected by a status of 30 or 40.
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = 3"));
        statuses(app, {{status, QDate(2026, 2, 1)}});
        Series s;
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        QVERIFY(s.outcome.classKept);
        QCOMPARE(s.outcome.evaluation.recommendedClass, 4);
        QCOMPARE(classApproved(app).toLongLong(), 3);
        QCOMPARE(s.previews.size(), 4);
    }

    void aFailureWritesNothing_data()
    {
        // Refused at the status row (before any report) or at the page count after report 1.
        QTest::addColumn<QString>("refused");
        QTest::newRow("status row") << "regAppStatuses";
        QTest::newRow("page count after report 1") << "tmpRepPageNum";
    }
    void aFailureWritesNothing()
    {
        QFETCH(QString, refused);
        const EvaluationInput app = applicationOfClassThree();
        // A work table is refused on the session that has it, as after an earlier run.
        if (refused.startsWith(QLatin1String("tmp")))
            QVERIFY(cnVEK().useWorkTables());
        // The refusal is set up after the application was seeded, so that it strikes the run and
        // not the preparation.
        refuseInserts(refused);
        Series s;
        QVERIFY(!s.run(app));
        QVERIFY(s.outcome.error.isError());
        // Whatever was written before the refused insert must be undone as well: class, status row
        // and evaluation points. In the second data row the first report has already been laid out
        // by then, and still no preview may open.
        QVERIFY(classApproved(app).isNull());
        QCOMPARE(statusRows(app), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts")), 0);
        QVERIFY(s.previews.isEmpty());
    }

    // A status 20 row the application has already, under its key with another type, stays the
    // only one: a run neither adds a second nor fails on the database's one-row rule.
    void anEarlierStatusRowOfTheApplicationStaysTheOnlyOne()
    {
        const EvaluationInput app = applicationOfClassThree();
        // The row has type 12 while the application is of type 11, so a search for an earlier
        // status by type would miss it. Its date of 5 January must stay, which shows that the row
        // was neither replaced nor updated.
        sql(QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode,"
                " dStatus_date) VALUES (?, ?, 12, ?, 20, ?)"),
            {app.locCode, app.ctrId, app.regProcId, sqlDate(QDate(2026, 1, 5))});
        Series s;
        QVERIFY2(s.run(app), qPrintable(s.outcome.error.message()));
        QCOMPARE(statusRows(app), 1);
        QCOMPARE(
            toDate(sql(QStringLiteral("SELECT dStatus_date FROM regAppStatuses WHERE npStatusCode = 20"))),
            QDate(2026, 1, 5));
        QCOMPARE(s.previews.size(), 4);
    }

    void runsAtOnceWriteOneStatusRowAndKeepTheirOwnRows()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("several users at once: the shared server");
        // The second call finds the rules in place and adds only applicant rows. Both are seeded
        // before any run starts, since the runs work on connections of their own at the same time.
        const EvaluationInput one = applicationOfClassThree(700011, QStringLiteral("VEK/B/0011/26"));
        const EvaluationInput two = applicationOfClassThree(700012, QStringLiteral("VEK/B/0012/26"));
        for (const EvaluationInput& app : {one, two})
            training(app, app.ctrId * 10 + 1, QStringLiteral("BSc"), QStringLiteral("Poly"),
                     QDate(2001, 1, 1));
        // Eight connections run the paper of the same application together, which puts the check
        // for an existing status and the insert of a new one in competition. Each run returns an
        // empty text for success or its error, and none may fail because another was faster.
        const QStringList failures = atOnce(8, [&](Connection& cn, int) {
            DbError e;
            // A connection needs its preparation before the paper can use it. These connections do
            // not go through the sign-in in `init`, which serves the test's own connection.
            if (!VEKDatEnv::prepareConnection(cn, &e))
                return e.message();
            BoardPaperOutcome out;
            if (!BoardPaper(cn).run(keyOf(one), crptVekReg::Window, &out))
                return out.error.message();
            return QString();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(statusRows(one), 1);

        const QStringList mixed = atOnce(2, [&](Connection& cn, int i) {
            DbError e;
            if (!VEKDatEnv::prepareConnection(cn, &e))
                return e.message();
            // The two runs take different applications, so rows of the other one in a work table
            // would show that the tables are shared between connections.
            const EvaluationInput& app = i == 0 ? one : two;
            BoardPaperOutcome out;
            if (!BoardPaper(cn).run(keyOf(app), crptVekReg::Window, &out))
                return out.error.message();
            // This connection's work tables hold this application's rows only.
            const qint64 others =
                cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpBrdSubDet WHERE npCtrID <> ?"), {app.ctrId},
                          &e)
                    .toLongLong() +
                cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpStaffDetPRN WHERE nfkCtrID <> ?"),
                          {app.ctrId}, &e)
                    .toLongLong();
            // Each application has a single staff member, so exactly one detail row is expected.
            // Counting it as well as the foreign rows keeps an empty table from passing as a
            // separate one.
            const qint64 own =
                cn.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpStaffDetPRN WHERE nfkCtrID = ?"),
                          {app.ctrId}, &e)
                    .toLongLong();
            if (others != 0 || own != 1)
                return QStringLiteral("run %1 sees %2 rows of others and %3 of its own")
                    .arg(i)
                    .arg(others)
                    .arg(own);
            return QString();
        });
        QVERIFY2(mixed.isEmpty(), qPrintable(mixed.join(QLatin1Char('\n'))));
        // The second application was run only in the mixed round, so its single status row comes
        // from there; the first had its row from the eight runs before.
        QCOMPARE(statusRows(two), 1);
    }
};

// The test class is defined in this source file and not in a header, so the meta-object code that
// moc generates for it has to be included here, after the class.
VEK_TEST_MAIN(TestBoardPaper)
#include "tst_boardpaper.moc"
