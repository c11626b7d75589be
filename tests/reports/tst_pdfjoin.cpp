#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/PdfJoin.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

using namespace vek;
using namespace vek::report;

using PageOrder = QList<QPair<int, int>>;

// PDFs written apart, each with some of a document's pages, joined into one.
class TestPdfJoin : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void joinsThePagesInTheOrderGiven();
    void joinsPartsKeptByOtherWriters();
    void refusesWhatItCannotJoinSafely_data();
    void refusesWhatItCannotJoinSafely();

private:
    QTemporaryDir m_dir;
};

// A PDF as Qt's writer makes it: one page per text, the text in two fonts.
static QByteArray pdfOf(const QStringList& pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Joined Register"));
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.setFont(QFont(QStringLiteral("Liberation Sans"), 14));
            painter.drawText(QPointF(100, 200), pages.at(i));
            painter.setFont(QFont(QStringLiteral("Liberation Serif"), 10, QFont::Bold));
            painter.drawText(QPointF(100, 400), pages.at(i).toLower());
        }
    }
    return buffer.data();
}

// The same PDF as another writer keeps it: its objects and cross-reference in compressed streams,
// and a rotation its pages inherit from their page tree.
static QByteArray pdfJoinRewrittenWithInheritedRotation(const QByteArray& pdf)
{
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("part", pdf.constData(), size_t(pdf.size()));
    q.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    const std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// The rotation pdfinfo gives page `page` (1-based).
static QString pdfJoinPageRotation(const QString& path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdfinfo failed>");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Page\\s+%1 rot:\\s+(\\d+)").arg(page),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
}

void TestPdfJoin::joinsThePagesInTheOrderGiven()
{
    const QByteArray odd =
        pdfOf({QStringLiteral("Page One"), QStringLiteral("Page Three"), QStringLiteral("Page Five")});
    const QByteArray even = pdfOf({QStringLiteral("Page Two"), QStringLiteral("Page Four")});
    QFile file(m_dir.filePath(QStringLiteral("joined.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(joinPdfParts({odd, even}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}, &file, &error),
             qPrintable(error));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Written with object streams: the objects and the cross-reference compressed.
    QVERIFY(file.readAll().contains("/ObjStm"));

    QString complaints;
    const QString info = test::pdfInfo(file.fileName(), &complaints);
    QCOMPARE(complaints, QString());
    QCOMPARE(test::pdfInfoValue(info, QStringLiteral("Pages")), QStringLiteral("5"));
    QCOMPARE(test::pdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Joined Register"));
    QVERIFY2(test::pdfInfoValue(info, QStringLiteral("Page size")).contains(QLatin1String("(A5)")),
             qPrintable(info));
    const QStringList numbers = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                 QStringLiteral("Four"), QStringLiteral("Five")};
    for (int page = 1; page <= 5; ++page)
        QCOMPARE(test::squeezed(test::pdfText(file.fileName(), page, page)),
                 QStringLiteral("Page %1 page %2").arg(numbers.at(page - 1), numbers.at(page - 1).toLower()));
    // Two fonts in each part, four subsets in all, each with a tag of its own.
    QCOMPARE(test::pdfFontNames(file.fileName()).size(), 4);
    const QStringList tags = test::pdfSubsetTags(file.fileName());
    QCOMPARE(tags.size(), 4);
    QCOMPARE(QSet<QString>(tags.cbegin(), tags.cend()).size(), 4);
}

// A part kept by another writer (compressed cross-reference, attributes its pages inherit from
// their page tree) joins as well: each page keeps what it inherited.
void TestPdfJoin::joinsPartsKeptByOtherWriters()
{
    const QByteArray first = pdfOf({QStringLiteral("First page")});
    const QByteArray second = pdfJoinRewrittenWithInheritedRotation(pdfOf({QStringLiteral("Turned page")}));
    QVERIFY(!second.contains("\nxref\n"));
    QFile file(m_dir.filePath(QStringLiteral("kept.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(joinPdfParts({second, first}, {{1, 0}, {0, 0}}, &file, &error), qPrintable(error));
    file.close();
    QString complaints;
    const QString info = test::pdfInfo(file.fileName(), &complaints);
    QCOMPARE(complaints, QString());
    QCOMPARE(test::pdfInfoValue(info, QStringLiteral("Pages")), QStringLiteral("2"));
    QCOMPARE(pdfJoinPageRotation(file.fileName(), 1), QStringLiteral("0"));
    QCOMPARE(pdfJoinPageRotation(file.fileName(), 2), QStringLiteral("90"));
    QCOMPARE(test::squeezed(test::pdfText(file.fileName(), 1, 1)), QStringLiteral("First page first page"));
    QCOMPARE(test::squeezed(test::pdfText(file.fileName(), 2, 2)), QStringLiteral("Turned page turned page"));
}

void TestPdfJoin::refusesWhatItCannotJoinSafely_data()
{
    QTest::addColumn<QByteArray>("second"); // the second part, the first being whole
    QTest::addColumn<PageOrder>("order");
    QTest::addColumn<QString>("reason"); // how the reason begins
    const QByteArray whole = pdfOf({QStringLiteral("Second")});
    const PageOrder both = {{0, 0}, {1, 0}};
    QTest::newRow("not a PDF") << QByteArray("Registered contractors\n") << both << "part 2 of the PDF: ";
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << both << "part 2 of the PDF: ";
    QByteArray moved = whole;
    const qsizetype mark = moved.lastIndexOf("startxref\n") + 10;
    moved.replace(mark, moved.indexOf('\n', mark) - mark, QByteArray::number(9).rightJustified(5, ' '));
    QTest::newRow("cross-reference table elsewhere") << moved << both << "part 2 of the PDF: ";
    // The catalog's entry in the table, one byte off.
    QByteArray shifted = whole;
    const int catalog = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R"))
                            .match(QString::fromLatin1(whole))
                            .captured(1)
                            .toInt();
    const qsizetype table = whole.lastIndexOf("\nxref\n") + 1;
    const qsizetype entry = whole.indexOf('\n', table + 5) + 1 + 20 * catalog;
    shifted.replace(entry, 10,
                    QByteArray::number(shifted.mid(entry, 10).toLongLong() + 1).rightJustified(10, '0'));
    QTest::newRow("an object not where the table says") << shifted << both << "part 2 of the PDF: ";
    QTest::newRow("a page left out")
        << whole << PageOrder{{0, 0}}
        << "the pages of the PDF's parts are not all there, or one is there twice";
    QTest::newRow("a page twice") << whole << PageOrder{{0, 0}, {1, 0}, {1, 0}}
                                  << "the pages of the PDF's parts are not all there, or one is there twice";
    QTest::newRow("a page that is not there")
        << whole << PageOrder{{0, 0}, {1, 1}}
        << "the pages of the PDF's parts are not all there, or one is there twice";
}

// A part that is damaged, or an order that loses or repeats a page, fails the join with the
// reason (naming the part) instead of giving a broken file.
void TestPdfJoin::refusesWhatItCannotJoinSafely()
{
    QFETCH(QByteArray, second);
    QFETCH(PageOrder, order);
    QFETCH(QString, reason);
    const QByteArray first = pdfOf({QStringLiteral("First")});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY(!joinPdfParts({first, second}, order, &out, &error));
    QVERIFY2(error.startsWith(reason) && error.size() >= reason.size(), qPrintable(error));
}

VEK_TEST_MAIN(TestPdfJoin)
#include "tst_pdfjoin.moc"
