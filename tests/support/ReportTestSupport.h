#pragma once

#include "TestSupport.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/crptVekReg.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

// Reads PDFs the way a reader of the printed page would: the poppler tools' text and page count.
namespace vek::test {

// The text of a PDF (pages `first`..`last`, 1-based, 0 for all) as pdftotext lays it out.
inline QString pdfText(const QString& path, int first = 0, int last = 0)
{
    QStringList args = {QStringLiteral("-layout")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF, -1 when it cannot be read.
inline int pdfPageCount(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// What pdfinfo says of a PDF, one "Key: value" a line; what it complains of (a damaged
// cross-reference table, an object it cannot read) goes to `complaints`.
inline QString pdfInfo(const QString& path, QString* complaints = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdfinfo failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    if (complaints)
        *complaints = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of one line of pdfinfo's answer ("Title", "Page size", "Pages").
inline QString pdfInfoValue(const QString& info, const QString& key)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(QRegularExpression::escape(key)),
                           QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The names of the fonts a PDF embeds, one per font object, as pdffonts lists them.
inline QStringList pdfFontNames(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<pdffonts failed>")};
    QStringList names;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) // after the heading and its rule
        if (!lines.at(i).trimmed().isEmpty())
            names << lines.at(i).section(QLatin1Char(' '), 0, 0);
    return names;
}

// The tags of a PDF's subset fonts ("ABCDEF" of "/FontName /ABCDEF+LiberationSans"), one per
// font descriptor, read with a PDF library so that compressed object streams count too.
QStringList pdfSubsetTags(const QString& path);

// What a PDF library finds wrong in a PDF (a damaged cross-reference table, an object or a stream
// it cannot read, a page without content), one complaint a line; empty when it finds nothing.
QString pdfStructureProblems(const QString& path);

// The pages of a PDF as pdftoppm draws them at `dpi` in grey, one image per page; empty when the
// PDF cannot be drawn.
inline QList<QImage> pdfPageImages(const QString& path, int dpi)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // pdftoppm pads the page numbers to the width of the last one: names sort in page order.
    const QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        pages << QImage(dir.filePath(file)).convertToFormat(QImage::Format_Grayscale8);
    return pages;
}

// Blanks squeezed, so that column layout does not matter to a comparison.
inline QString squeezed(const QString& text)
{
    return text.simplified();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Keeps the previews the reports open in `into` instead of showing them, so a test can count them.
inline void catchPreviews(QList<QPointer<QWidget>>& into)
{
    vek::crptVekReg::setPreviewHost([&into](QWidget* preview, bool) { into.append(preview); });
}

// Where a test saves the report `name` as a PDF: in the folder VEK_REPORT_OUTPUT_DIR names, to look
// at the pages afterwards, else in `folder`; the engine ends the file name. An older file is removed.
inline QString reportPdfPath(const QString& folder, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("VEK_REPORT_OUTPUT_DIR")
                            ? qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR")
                            : folder;
    const QString path =
        QStringLiteral("%1/%2-%3.pdf")
            .arg(dir, name,
                 currentEngine() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    QFile::remove(path);
    return path;
}

// Answers the next dialog, the file dialog of a "Text File" run, with `path`.
inline void saveReportAs(Dialogs& dialogs, const QString& path)
{
    dialogs.then([path](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(QDialog::Rejected);
        fd->selectFile(path);
        return int(QDialog::Accepted);
    });
}

// While it lives, the program's data (the folder of mailed reports among them) lies under `folder`
// instead of the user's home, so that a test leaves nothing there.
class DataHomeIn
{
public:
    explicit DataHomeIn(const QString& folder) : m_before(qgetenv("XDG_DATA_HOME"))
    {
        QDir().mkpath(folder);
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHomeIn()
    {
        if (m_before.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_before);
    }
    DataHomeIn(const DataHomeIn&) = delete;
    DataHomeIn& operator=(const DataHomeIn&) = delete;

private:
    QByteArray m_before;
};

// Stands for the print system while it lives, as no print server runs where the tests do: the
// service answers, a printer is set up, its queue takes jobs and takes the job printed, unless the
// test says other.
class PrintQueues
{
public:
    struct System : report::PrintSystem
    {
        report::PrintState service;
        report::PrintState queue;
        report::PrintState job;
        mutable int jobsAnswered = 0;
        report::PrintState printers() const override { return service; }
        report::PrintState queueState(const QPrinter&) const override { return queue; }
        report::PrintState jobState(const QPrinter&) const override
        {
            ++jobsAnswered;
            return job;
        }
    };
    PrintQueues() : m_system(std::make_shared<System>()) { report::setPrintSystem(m_system); }
    ~PrintQueues() { report::setPrintSystem(nullptr); }
    PrintQueues(const PrintQueues&) = delete;
    PrintQueues& operator=(const PrintQueues&) = delete;
    System* operator->() { return m_system.get(); }

private:
    std::shared_ptr<System> m_system;
};

// Answers the next dialog, a print dialog, with OK after `setUp` has set its printer as the user
// would in the dialog and its properties (the paper, the orientation, the pages).
inline void answerPrintDialog(Dialogs& dialogs, std::function<void(QPrinter*)> setUp)
{
    dialogs.then([setUp = std::move(setUp)](QDialog* d) {
        auto* pd = qobject_cast<QPrintDialog*>(d);
        if (!pd)
            return int(QDialog::Rejected);
        setUp(pd->printer());
        return int(QDialog::Accepted);
    });
}

// Closes the previews caught so far.
inline void closePreviews(QList<QPointer<QWidget>>& previews)
{
    for (const QPointer<QWidget>& w : std::as_const(previews))
        delete w.data();
    previews.clear();
}

// When a test ends (also part way, on a failure): closes the previews it caught and gives the
// report controls back their own preview host.
struct PreviewsClosedAtEnd
{
    QList<QPointer<QWidget>>& previews;
    ~PreviewsClosedAtEnd()
    {
        closePreviews(previews);
        vek::crptVekReg::setPreviewHost({});
    }
};

} // namespace vek::test

Q_DECLARE_METATYPE(vek::report::PrintState::Kind)
