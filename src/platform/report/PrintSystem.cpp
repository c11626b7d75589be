#include "PrintSystem.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLibrary>
#include <QList>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <system_error>
#include <thread>

namespace vek::report {

namespace {

// A queue as the print service lists it.
struct ServiceQueue
{
    QString name;
    bool accepting = true;
    bool stopped = false;
    QString message; // the service's words on the queue's state
};

// The print service's answer to "which printers are set up": Ready with its queues (none when no
// printer is set up), NotRunning or NoAnswer.
struct ServiceAnswer
{
    PrintState::Kind kind = PrintState::Ready;
    QString reason;
    QList<ServiceQueue> queues;
};

// The calls of the CUPS client library that tell what Qt's printer list does not: whether the
// service answers at all, whether a queue takes jobs or is paused, and what became of the job
// Qt's print engine handed to CUPS last on this thread. The library is the one Qt's print support
// loads; it is looked up when first needed, and where it is missing (no CUPS) nothing more than
// Qt's list is known. Every call but lastRequest() may run on any thread: the library keeps its
// settings and its last error per thread.
class CupsClient
{
public:
    // Where the library of one thread sends its questions.
    struct Server
    {
        QByteArray host; // a host name, an address, or the path of a local socket
        int port = 0;
        int encryption = 0;
    };

    static const CupsClient& instance()
    {
        static const CupsClient cups;
        return cups;
    }

    bool loaded() const { return m_loaded; }

    // The server this thread's library asks, its settings (the environment, the client's
    // configuration) read afresh: Qt's own questions on this thread then go to the same server.
    Server server() const
    {
        m_setServer(nullptr);
        return {QByteArray(m_server()), m_ippPort(), m_encryption()};
    }

    // Asks `server` for its printers: the connection and the answer are waited for `ms` each at
    // most.
    ServiceAnswer ask(const Server& server, int ms) const
    {
        errno = 0;
        Http* http = m_connect(server.host.constData(), server.port, nullptr, AF_UNSPEC, server.encryption, 1,
                               ms, nullptr);
        const int connectError = errno;
        if (!http)
            return {connectError == ETIMEDOUT ? PrintState::NoAnswer : PrintState::NotRunning, {}, {}};
        const auto close = qScopeGuard([&] { m_close(http); });
        m_setTimeout(http, ms / 1000.0, &giveUp, nullptr);
        Ipp* request = m_newRequest(kCupsGetPrinters);
        static const char* const kAttributes[] = {"printer-name", "printer-is-accepting-jobs",
                                                  "printer-state", "printer-state-message"};
        m_addStrings(request, kTagOperation, kTagKeyword, "requested-attributes", int(std::size(kAttributes)),
                     nullptr, kAttributes);
        Ipp* response = m_doRequest(http, request, "/");
        const int status = m_lastError();
        const char* said = m_lastErrorString();
        const QString reason = said ? QString::fromLocal8Bit(said) : QString();
        if (!response)
            return {PrintState::NoAnswer, reason, {}};
        const auto release = qScopeGuard([&] { m_delete(response); });
        if (status == kNotFound) // the service's answer when no printer is set up
            return {};
        if (status >= kFirstError)
            return {PrintState::NoAnswer, reason, {}};
        return {PrintState::Ready, {}, queues(response)};
    }

    // What CUPS answered to the last request of this thread: an error from 0x0400 on (the job a
    // queue refused), else nothing.
    PrintState lastRequest() const
    {
        if (m_lastError() < kFirstError)
            return {PrintState::Ready, {}};
        const char* text = m_lastErrorString();
        return {PrintState::Refused, text ? QString::fromLocal8Bit(text) : QString()};
    }

private:
    struct Http;
    struct Ipp;
    struct Attribute;

    static constexpr int kCupsGetPrinters = 0x4002;
    static constexpr int kTagZero = 0x00;
    static constexpr int kTagOperation = 0x01;
    static constexpr int kTagPrinter = 0x04;
    static constexpr int kTagKeyword = 0x44;
    static constexpr int kFirstError = 0x0400;
    static constexpr int kNotFound = 0x0406;
    static constexpr int kStateStopped = 5;

    // The library's question whether to wait on once its time has run out: no.
    static int giveUp(Http*, void*) { return 0; }

    CupsClient()
    {
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return;
        bool all = true;
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            all = all && function;
        };
        resolve(m_setServer, "cupsSetServer");
        resolve(m_server, "cupsServer");
        resolve(m_ippPort, "ippPort");
        resolve(m_encryption, "cupsEncryption");
        resolve(m_connect, "httpConnect2");
        resolve(m_setTimeout, "httpSetTimeout");
        resolve(m_close, "httpClose");
        resolve(m_newRequest, "ippNewRequest");
        resolve(m_addStrings, "ippAddStrings");
        resolve(m_doRequest, "cupsDoRequest");
        resolve(m_delete, "ippDelete");
        resolve(m_first, "ippFirstAttribute");
        resolve(m_next, "ippNextAttribute");
        resolve(m_name, "ippGetName");
        resolve(m_groupTag, "ippGetGroupTag");
        resolve(m_string, "ippGetString");
        resolve(m_integer, "ippGetInteger");
        resolve(m_boolean, "ippGetBoolean");
        resolve(m_lastError, "cupsLastError");
        resolve(m_lastErrorString, "cupsLastErrorString");
        m_loaded = all;
    }

    // The queues of an answer to CUPS-Get-Printers: each printer's attributes in a group of their
    // own.
    QList<ServiceQueue> queues(Ipp* response) const
    {
        QList<ServiceQueue> found;
        ServiceQueue queue;
        const auto end = [&] {
            if (!queue.name.isEmpty())
                found << queue;
            queue = {};
        };
        for (Attribute* a = m_first(response); a; a = m_next(response)) {
            const char* name = m_name(a);
            if (m_groupTag(a) != kTagPrinter || !name) {
                end();
                continue;
            }
            const QLatin1String attribute(name);
            if (attribute == QLatin1String("printer-name")) {
                const char* value = m_string(a, 0, nullptr);
                queue.name = value ? QString::fromUtf8(value) : QString();
            } else if (attribute == QLatin1String("printer-is-accepting-jobs")) {
                queue.accepting = m_boolean(a, 0) != 0;
            } else if (attribute == QLatin1String("printer-state")) {
                queue.stopped = m_integer(a, 0) == kStateStopped;
            } else if (attribute == QLatin1String("printer-state-message")) {
                const char* value = m_string(a, 0, nullptr);
                queue.message = value ? QString::fromUtf8(value) : QString();
            }
        }
        end();
        return found;
    }

    bool m_loaded = false;
    void (*m_setServer)(const char*) = nullptr;
    const char* (*m_server)() = nullptr;
    int (*m_ippPort)() = nullptr;
    int (*m_encryption)() = nullptr;
    Http* (*m_connect)(const char* host, int port, void* addresses, int family, int encryption, int blocking,
                       int msec, int* cancel) = nullptr;
    void (*m_setTimeout)(Http*, double seconds, int (*callback)(Http*, void*), void* data) = nullptr;
    void (*m_close)(Http*) = nullptr;
    Ipp* (*m_newRequest)(int operation) = nullptr;
    Attribute* (*m_addStrings)(Ipp*, int group, int valueTag, const char* name, int count,
                               const char* language, const char* const* values) = nullptr;
    Ipp* (*m_doRequest)(Http*, Ipp* request, const char* resource) = nullptr;
    void (*m_delete)(Ipp*) = nullptr;
    Attribute* (*m_first)(Ipp*) = nullptr;
    Attribute* (*m_next)(Ipp*) = nullptr;
    const char* (*m_name)(Attribute*) = nullptr;
    int (*m_groupTag)(Attribute*) = nullptr;
    const char* (*m_string)(Attribute*, int element, const char** language) = nullptr;
    int (*m_integer)(Attribute*, int element) = nullptr;
    int (*m_boolean)(Attribute*, int element) = nullptr;
    int (*m_lastError)() = nullptr;
    const char* (*m_lastErrorString)() = nullptr;
};

// Asks the print service of this thread's settings for its printers on a thread of its own, and
// waits for the answer kPrintServiceWaitMs at most, the windows answering the user meanwhile (a
// busy cursor shows the wait). The asking thread ends by itself once the library gives up.
ServiceAnswer askPrintService()
{
    const CupsClient& cups = CupsClient::instance();
    struct Exchange
    {
        std::mutex mutex;
        QEventLoop* waiting = nullptr; // null once the waiter has stopped waiting
        std::optional<ServiceAnswer> answer;
    };
    auto exchange = std::make_shared<Exchange>();
    QEventLoop loop;
    exchange->waiting = &loop;
    try {
        std::thread([exchange, server = cups.server()] {
            ServiceAnswer answer = CupsClient::instance().ask(server, kPrintServiceWaitMs);
            const std::lock_guard lock(exchange->mutex);
            exchange->answer = std::move(answer);
            if (exchange->waiting)
                QMetaObject::invokeMethod(exchange->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& e) {
        return {PrintState::NoAnswer, QString::fromLocal8Bit(e.what()), {}};
    }
    QTimer::singleShot(kPrintServiceWaitMs, &loop, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    loop.exec();
    QGuiApplication::restoreOverrideCursor();
    const std::lock_guard lock(exchange->mutex);
    exchange->waiting = nullptr;
    return exchange->answer.value_or(ServiceAnswer{PrintState::NoAnswer, {}, {}});
}

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

class SystemPrinters : public PrintSystem
{
public:
    PrintState printers() const override
    {
        if (CupsClient::instance().loaded()) {
            const ServiceAnswer answer = askPrintService();
            if (answer.kind != PrintState::Ready)
                return {answer.kind, answer.reason};
            if (!answer.queues.isEmpty())
                return {};
        }
        // Without CUPS, or none of its queues: Qt's list, which the service (where there is one)
        // has just been seen to answer.
        return QPrinterInfo::availablePrinterNames().isEmpty() ? PrintState{PrintState::NoPrinter, {}}
                                                               : PrintState{};
    }

    PrintState queueState(const QPrinter& printer) const override
    {
        if (printsToFile(printer))
            return {};
        // A printer's instance ("name/instance") prints on the queue of its name.
        const QString name = printer.printerName().section(QLatin1Char('/'), 0, 0);
        if (name.isEmpty())
            return {PrintState::Gone, {}};
        if (!CupsClient::instance().loaded())
            return QPrinterInfo::availablePrinterNames().contains(printer.printerName())
                       ? PrintState{}
                       : PrintState{PrintState::Gone, {}};
        const ServiceAnswer answer = askPrintService();
        if (answer.kind != PrintState::Ready)
            return {answer.kind, answer.reason};
        for (const ServiceQueue& queue : answer.queues) {
            if (queue.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (!queue.accepting)
                return {PrintState::NotAccepting, queue.message};
            if (queue.stopped)
                return {PrintState::Paused, queue.message};
            return {};
        }
        return {PrintState::Gone, {}};
    }

    PrintState jobState(const QPrinter& printer) const override
    {
        if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
            return {PrintState::Failed, {}};
        if (printsToFile(printer))
            return {};
        // Qt's print engine hands the job to CUPS when its painter ends, on this thread, and keeps
        // no answer: CUPS keeps it as the thread's last error.
        const CupsClient& cups = CupsClient::instance();
        return cups.loaded() ? cups.lastRequest() : PrintState{};
    }
};

std::shared_ptr<const PrintSystem>& currentPrintSystem()
{
    static std::shared_ptr<const PrintSystem> system = std::make_shared<SystemPrinters>();
    return system;
}

} // namespace

const PrintSystem& printSystem()
{
    return *currentPrintSystem();
}

void setPrintSystem(std::shared_ptr<const PrintSystem> system)
{
    currentPrintSystem() = system ? std::move(system) : std::make_shared<SystemPrinters>();
}

} // namespace vek::report
