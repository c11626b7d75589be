#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QList>
#include <QQueue>
#include <QtTest>
#include <memory>

namespace vek::test {

// The engines a database test runs on: SQLite always, PostgreSQL when VEK_TEST_PG names a
// server (an administrator address such as postgresql://vektest@127.0.0.1:55432/postgres).
// Call from initTestCase_data(): every test function then runs once per engine.
void addEngines();
Engine currentEngine();
bool postgresAvailable();

// Gives the current test a fresh, migrated database of the current engine and points cnVEK at
// it; the previous test's database is dropped.
DataSource useFreshDatabase();
// The data source of the current test's database.
DataSource currentDataSource();
// Another connection to the current test's database (for tests of several users at once).
std::unique_ptr<Connection> extraConnection(const QString& name);
// A superuser connection to the PostgreSQL server (nullptr without one).
Connection* postgresAdmin();

// Sets the sign-in values as start-up would.
void signIn(const QString& locationCode = QStringLiteral("LOC1"), const QString& userId = QStringLiteral("tester"));

// Answers every message box while it lives, recording each one. Scripted answers are used in
// order; a box with no scripted answer gets its default button.
class Messages
{
public:
    Messages();
    ~Messages();
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    void answer(int result);              // vb::Yes, vb::No, vb::OK, vb::Cancel...
    void answerInput(const QString& text); // an input box answered with OK and this text
    void cancelInput();

    const QList<MessageRecord>& records() const { return m_records; }
    int count() const { return int(m_records.size()); }
    MessageRecord last() const { return m_records.isEmpty() ? MessageRecord() : m_records.constLast(); }
    QStringList texts() const;
    void clear() { m_records.clear(); }

private:
    struct Answer
    {
        int result;
        QString text;
    };
    QList<MessageRecord> m_records;
    QQueue<Answer> m_answers;
};

// Handles modal dialogs while it lives: each dialog opened goes to the next handler in order,
// which sets it up and returns QDialog::Accepted or Rejected.
class Dialogs
{
public:
    using Handler = std::function<int(QDialog*)>;
    Dialogs();
    ~Dialogs();
    void then(Handler handler) { m_handlers.enqueue(std::move(handler)); }
    int shown() const { return m_shown; }

private:
    QQueue<Handler> m_handlers;
    int m_shown = 0;
};

// Creates a table for a test from dialect-neutral text (schema tokens allowed).
void createTable(const QString& sql);

} // namespace vek::test

// A test's main(): headless, 96 dpi.
#define VEK_TEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
