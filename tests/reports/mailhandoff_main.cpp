// vek_mailhandoff: mails a one-page report as the Email destination does and ends as the program
// ends when its main window closes, so that a test can see what the program leaves running and on
// disk after its end.

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportOutput.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    auto data = std::make_shared<vek::report::ReportDocument::Data>();
    data->title = QStringLiteral("Contractor Class");
    data->fonts = {QFont(QStringLiteral("Liberation Sans"), 10)};
    data->colors = {0xff000000};
    data->ascents = {3.0};
    vek::report::ReportPage page;
    vek::report::ReportOp line;
    line.rect = QRectF(20, 20, 150, 5);
    line.text = QStringLiteral("Handed to the mail program");
    page.ops.append(line);
    data->pages.append(page);
    QString error;
    if (!vek::report::emailReport(vek::report::ReportDocument(data), nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
