// The test program: runs the suite that its first argument names, with the rest of the arguments
// given to Qt Test, in a process of its own as a test program of its own would.

#include "TestSupport.h"
#include "XSession.h"

#include <QApplication>
#include <QFileInfo>
#include <QtTest>
#include <cstdio>
#include <vector>

namespace {

int usage(const char* program)
{
    std::fprintf(stderr, "Usage: %s SUITE [Qt Test options]\nSuites:\n", program);
    for (const vek::test::Suite& s : vek::test::suites())
        std::fprintf(stderr, "  %s\n", qPrintable(s.name));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argv[1][0] == '-')
        return usage(argv[0]);
    const QString name = QString::fromLocal8Bit(argv[1]);
    const vek::test::Suite* suite = nullptr;
    for (const vek::test::Suite& s : vek::test::suites())
        if (s.name == name)
            suite = &s;
    if (!suite) {
        std::fprintf(stderr, "%s: no suite named %s\n", argv[0], argv[1]);
        return usage(argv[0]);
    }
    // Qt Test sees the program and the options, as if the suite were a program of its own.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);

    // A suite that reads what a window manager shows runs on a private X display.
    std::unique_ptr<vek::test::XSession> x;
    if (suite->needsDisplay) {
        x = std::make_unique<vek::test::XSession>();
        qputenv("QT_QPA_PLATFORM", x->available() ? "xcb" : "offscreen");
        if (x->available())
            qputenv("DISPLAY", x->display().toLocal8Bit());
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = suite->make(x.get());
#ifdef QT_TESTCASE_BUILDDIR
    QTest::setMainSourcePath(suite->sourceFile, QT_TESTCASE_BUILDDIR);
#else
    QTest::setMainSourcePath(suite->sourceFile);
#endif
    return QTest::qExec(test.get(), count, args.data());
}
