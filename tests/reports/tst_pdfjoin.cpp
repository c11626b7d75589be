#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/PdfJoin.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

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

// What is wrong with a PDF's one cross-reference table: it must be where startxref says, and every
// object it lists must start where it says.
static QString xrefProblems(const QByteArray& pdf)
{
    const qsizetype mark = pdf.lastIndexOf("startxref");
    if (mark < 0)
        return QStringLiteral("no startxref");
    const qsizetype xref = pdf.mid(mark + 9).trimmed().split('\n').value(0).toLongLong();
    if (!pdf.mid(xref).startsWith("xref\n"))
        return QStringLiteral("startxref points at %1").arg(xref);
    const QList<QByteArray> lines = pdf.mid(xref, pdf.indexOf("trailer", xref) - xref).trimmed().split('\n');
    const QList<QByteArray> section = lines.value(1).split(' ');
    if (section.value(0) != "0" || section.value(1).toInt() != lines.size() - 2)
        return QStringLiteral("the table says %1 objects and lists %2")
            .arg(QString::fromLatin1(section.value(1)))
            .arg(lines.size() - 2);
    for (int n = 1; n < lines.size() - 2; ++n) {
        const qsizetype offset = lines.at(n + 2).left(10).toLongLong();
        if (!pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj"))
            return QStringLiteral("object %1 is not at %2").arg(n).arg(offset);
    }
    return {};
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
    const QByteArray joined = file.readAll();
    QCOMPARE(xrefProblems(joined), QString());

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

void TestPdfJoin::refusesWhatItCannotJoinSafely_data()
{
    QTest::addColumn<QByteArray>("second"); // the second part, the first being whole
    QTest::addColumn<PageOrder>("order");
    QTest::addColumn<QString>("reason");
    const QByteArray whole = pdfOf({QStringLiteral("Second")});
    const PageOrder both = {{0, 0}, {1, 0}};
    QTest::newRow("not a PDF") << QByteArray("Registered contractors\n") << both
                               << "part 2 of the PDF: it is not a PDF file";
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << both
                               << "part 2 of the PDF: it has no cross-reference table";
    QByteArray moved = whole;
    const qsizetype mark = moved.lastIndexOf("startxref\n") + 10;
    moved.replace(mark, moved.indexOf('\n', mark) - mark, QByteArray::number(9).rightJustified(5, ' '));
    QTest::newRow("cross-reference table elsewhere")
        << moved << both << "part 2 of the PDF: its cross-reference table is compressed or missing";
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
    QTest::newRow("an object not where the table says")
        << shifted << both
        << QStringLiteral("part 2 of the PDF: object %1 is not where the cross-reference table says")
               .arg(catalog);
    QByteArray inherited = whole;
    const QByteArray procSet = "/ProcSet [/PDF /Text /ImageB /ImageC]";
    QVERIFY(inherited.contains(procSet));
    inherited.replace(procSet, QByteArray("/Rotate 90").leftJustified(procSet.size(), ' '));
    QTest::newRow("pages inheriting from their tree")
        << inherited << both << "part 2 of the PDF: its page tree has /Rotate";
    QByteArray dangling = whole;
    const QRegularExpressionMatch contents =
        QRegularExpression(QStringLiteral("/(?:Contents|Resources|Annots) (\\d\\d+) 0 R"))
            .match(QString::fromLatin1(whole));
    QVERIFY(contents.hasMatch());
    const QByteArray missing = QByteArray(contents.capturedLength(1), '9');
    dangling.replace(contents.capturedStart(1), contents.capturedLength(1), missing);
    QTest::newRow("a reference to nothing")
        << dangling << both
        << QStringLiteral("part 2 of the PDF: object %1 is referred to but not in the file")
               .arg(QString::fromLatin1(missing));
    QTest::newRow("a page left out")
        << whole << PageOrder{{0, 0}}
        << "the pages of the PDF's parts are not all there, or one is there twice";
    QTest::newRow("a page twice") << whole << PageOrder{{0, 0}, {1, 0}, {1, 0}}
                                  << "the pages of the PDF's parts are not all there, or one is there twice";
    QTest::newRow("a page that is not there")
        << whole << PageOrder{{0, 0}, {1, 1}}
        << "the pages of the PDF's parts are not all there, or one is there twice";
}

// A part that is damaged or written in a way the joiner does not know, or an order that loses or
// repeats a page, fails the join with the reason instead of giving a broken file.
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
    QCOMPARE(error, reason);
}

VEK_TEST_MAIN(TestPdfJoin)
#include "tst_pdfjoin.moc"
