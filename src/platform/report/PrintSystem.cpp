#include "PrintSystem.h"

#include <QLibrary>
#include <QPrinter>
#include <QPrinterInfo>

namespace vek::report {

namespace {

// The few calls of the CUPS client library that tell what Qt's printer list does not: whether a
// queue takes jobs, and what became of the job Qt's print engine handed to CUPS last on this
// thread. The library is the one Qt's print support loads; it is looked up when first needed, and
// where it is missing (no CUPS) nothing more than Qt's list is known.
class Cups
{
public:
    struct Option
    {
        char* name;
        char* value;
    };
    struct Dest
    {
        char* name;
        char* instance;
        int isDefault;
        int optionCount;
        Option* options;
    };

    static const Cups& instance()
    {
        static const Cups cups;
        return cups;
    }

    bool loaded() const
    {
        return m_getNamedDest && m_getOption && m_freeDests && m_lastError && m_lastErrorString;
    }

    // The queue `name` as CUPS knows it now: whether it exists and takes jobs, with CUPS's reason.
    PrintState queue(const QString& name) const
    {
        Dest* dest = m_getNamedDest(nullptr, name.toLocal8Bit().constData(), nullptr);
        if (!dest)
            return {PrintState::Gone, {}};
        const QString accepting = option(dest, "printer-is-accepting-jobs");
        const QString message = option(dest, "printer-state-message");
        m_freeDests(1, dest);
        if (accepting.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return {PrintState::NotAccepting, message};
        return {PrintState::Ready, {}};
    }

    // What CUPS answered to the last request of this thread: an error from 0x0400 on (the job a
    // queue refused), else nothing.
    PrintState lastRequest() const
    {
        constexpr int kFirstError = 0x0400;
        if (m_lastError() < kFirstError)
            return {PrintState::Ready, {}};
        const char* text = m_lastErrorString();
        return {PrintState::Refused, text ? QString::fromLocal8Bit(text) : QString()};
    }

private:
    Cups()
    {
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return;
        m_getNamedDest = reinterpret_cast<GetNamedDest>(library.resolve("cupsGetNamedDest"));
        m_getOption = reinterpret_cast<GetOption>(library.resolve("cupsGetOption"));
        m_freeDests = reinterpret_cast<FreeDests>(library.resolve("cupsFreeDests"));
        m_lastError = reinterpret_cast<LastError>(library.resolve("cupsLastError"));
        m_lastErrorString = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));
    }

    QString option(Dest* dest, const char* name) const
    {
        const char* value = m_getOption(name, dest->optionCount, dest->options);
        return value ? QString::fromLocal8Bit(value) : QString();
    }

    using GetNamedDest = Dest* (*)(void* http, const char* name, const char* instance);
    using GetOption = const char* (*)(const char* name, int count, Option* options);
    using FreeDests = void (*)(int count, Dest* dests);
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    GetNamedDest m_getNamedDest = nullptr;
    GetOption m_getOption = nullptr;
    FreeDests m_freeDests = nullptr;
    LastError m_lastError = nullptr;
    LastErrorString m_lastErrorString = nullptr;
};

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

class SystemPrinters : public PrintSystem
{
public:
    bool hasPrinters() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    PrintState queueState(const QPrinter& printer) const override
    {
        if (printsToFile(printer))
            return {};
        const QString name = printer.printerName();
        if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
            return {PrintState::Gone, {}};
        const Cups& cups = Cups::instance();
        return cups.loaded() ? cups.queue(name) : PrintState{};
    }

    PrintState jobState(const QPrinter& printer) const override
    {
        if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
            return {PrintState::Failed, {}};
        if (printsToFile(printer))
            return {};
        // Qt's print engine hands the job to CUPS when its painter ends, on this thread, and keeps
        // no answer: CUPS keeps it as the thread's last error.
        const Cups& cups = Cups::instance();
        return cups.loaded() ? cups.lastRequest() : PrintState{};
    }
};

std::shared_ptr<const PrintSystem>& current()
{
    static std::shared_ptr<const PrintSystem> system = std::make_shared<SystemPrinters>();
    return system;
}

} // namespace

const PrintSystem& printSystem()
{
    return *current();
}

void setPrintSystem(std::shared_ptr<const PrintSystem> system)
{
    current() = system ? std::move(system) : std::make_shared<SystemPrinters>();
}

} // namespace vek::report
