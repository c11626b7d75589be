#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace vek::report {

// What the print system says of its printers before the print dialog, of a printer's queue before
// a job, or of a job handed to it.
struct PrintState
{
    enum Kind
    {
        Ready,        // printers are set up; the queue takes jobs; after a job: the queue took it
        NoPrinter,    // the print service answers, and no printer is set up
        NotRunning,   // no print service can be reached: it is not running
        NoAnswer,     // the print service takes the connection but does not answer in time
        Gone,         // no such printer is set up (any more)
        NotAccepting, // the queue refuses new jobs
        Paused,       // the queue takes jobs but prints none until it is resumed
        Refused,      // the queue refused the job handed to it
        Failed        // the job never reached the queue
    };
    Kind kind = Ready;
    QString reason; // the print system's own words, when it gives any
};

// The print system behind QPrinter, as far as the program asks it: whether any printer is set up,
// whether the queue a printer is set to takes jobs, and whether it took the job just printed. A
// printer set to write a file has no queue: it is always Ready. The program's own asks CUPS where
// its client library is there, else Qt's list of printers; a test may set another.
//
// A question that goes to the print service waits for it a few seconds at most (kPrintServiceWaitMs),
// on a thread of its own while the windows go on answering the user, and a service that is not
// running or does not answer in that time is told as such. Only once the service has answered
// does the program let Qt ask it (the print dialog, the printer), as Qt's own questions wait on
// the window's thread for as long as the service keeps the connection.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;
    // Before the dialog: Ready, NoPrinter, NotRunning or NoAnswer.
    virtual PrintState printers() const = 0;
    // Before the job: Ready, Paused, Gone, NotAccepting, NotRunning or NoAnswer.
    virtual PrintState queueState(const QPrinter& printer) const = 0;
    // After the job was painted and the painter ended: Ready, Refused or Failed.
    virtual PrintState jobState(const QPrinter& printer) const = 0;
};

// How long the program waits for the print service's answer to one question.
constexpr int kPrintServiceWaitMs = 4000;

// The print system in use (the main thread's, as printing is).
const PrintSystem& printSystem();
// Puts `system` in place of the program's own; an empty pointer puts the program's own back.
void setPrintSystem(std::shared_ptr<const PrintSystem> system);

} // namespace vek::report
