#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace vek::report {

// What the print system says of a printer's queue before a job, or of a job handed to it.
struct PrintState
{
    enum Kind
    {
        Ready,        // the queue takes jobs; after a job: the queue took it
        Gone,         // no such printer is set up (any more)
        NotAccepting, // the queue refuses new jobs
        Refused,      // the queue refused the job handed to it
        Failed        // the job never reached the queue
    };
    Kind kind = Ready;
    QString reason; // the print system's own words, when it gives any
};

// The print system behind QPrinter, as far as the program asks it: whether any printer is set up,
// whether the queue a printer is set to takes jobs, and whether it took the job just printed. A
// printer set to write a file has no queue: it is always Ready. The program's own asks Qt's list
// of printers and, where the printers are CUPS queues, CUPS itself; a test sets another, as no
// print server runs there.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;
    virtual bool hasPrinters() const = 0;
    // Before the job: Ready, Gone or NotAccepting.
    virtual PrintState queueState(const QPrinter& printer) const = 0;
    // After the job was painted and the painter ended: Ready, Refused or Failed.
    virtual PrintState jobState(const QPrinter& printer) const = 0;
};

// The print system in use (the main thread's, as printing is).
const PrintSystem& printSystem();
// Puts `system` in place of the program's own; an empty pointer puts the program's own back.
void setPrintSystem(std::shared_ptr<const PrintSystem> system);

} // namespace vek::report
