// The count of the cores the process may use, and the thread counts sized from it: a process held
// to fewer processors (taskset, a container's cpuset) is counted by those, not by the machine's.

#include "TestSupport.h"

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/sys/Cores.h"

#include <QtTest>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// The processors the calling thread may run on.
std::vector<int> coresAllowedNow()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cores.push_back(cpu);
    return cores;
}

bool allowCores(const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cores)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

class TestCores : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QVERIFY(allowCores(m_allowed));
        vek::report::setMeasuringThreads(-1);
        vek::report::setPdfBuilders(-1);
    }

    void initTestCase() { m_allowed = coresAllowedNow(); }

    // Held to some of its processors, the process counts those; every thread count of the report
    // follows.
    void countFollowsAffinity_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("measuring"); // a core left to the layout
        QTest::addColumn<int>("builders");  // for a report of 2,000 pages
        QTest::newRow("one") << 1 << 0 << 1;
        QTest::newRow("two") << 2 << 1 << 2;
        QTest::newRow("four") << 4 << 3 << 3;
        QTest::newRow("eight") << 8 << 3 << 3;
    }
    void countFollowsAffinity()
    {
        QFETCH(int, cores);
        QFETCH(int, measuring);
        QFETCH(int, builders);
        if (int(m_allowed.size()) < cores)
            QSKIP("the process may not use that many cores here");
        QVERIFY(allowCores(std::vector<int>(m_allowed.begin(), m_allowed.begin() + cores)));
        QCOMPARE(vek::usableCores(), cores);
        // A thread started now inherits the affinity and counts the same.
        int counted = 0;
        std::thread([&counted] { counted = vek::usableCores(); }).join();
        QCOMPARE(counted, cores);
        QCOMPARE(vek::report::measuringThreadCount(), measuring);
        QCOMPARE(vek::report::pdfBuilderCount(2000), builders);
        // A short report is built on one thread, whatever the cores.
        QCOMPARE(vek::report::pdfBuilderCount(20), 1);
    }

    // Counts set by hand hold whatever the cores.
    void setCountsHold()
    {
        QVERIFY(allowCores({m_allowed.front()}));
        vek::report::setMeasuringThreads(2);
        vek::report::setPdfBuilders(3);
        QCOMPARE(vek::report::measuringThreadCount(), 2);
        QCOMPARE(vek::report::pdfBuilderCount(2000), 3);
    }

private:
    std::vector<int> m_allowed;
};

VEK_TEST_MAIN(TestCores)
#include "tst_cores.moc"
