#pragma once

#include "Generator.h"
#include "platform/db/DataSource.h"

namespace vek {

// What the benchmarks run by hand (bench_intake, bench_checklists) take on their command line:
//   NAME DATA-SOURCE [applications] [count]
// DATA-SOURCE in the program's forms (sqlite:PATH, postgresql://USER@HOST:PORT/DB).
struct BenchStart
{
    DataSource source;
    int applications = 100000;
    int count = 0; // what the benchmark repeats (saves, checklists)
};

// Reads the command line, prints the program's messages on the error channel instead of showing
// them, and opens the program's connection on the data source. Exits with the usage line on bad
// arguments, and with the reason when the database cannot be opened.
BenchStart startBench(int argc, char* argv[], const char* usage, int defaultCount);

// Fills the program's database with `options.applications` generated applications and prints
// how long that took. A database that already holds applications is used as it stands when
// `reuse` is set (it is refused otherwise). Exits with the reason on failure.
void generateForBench(const GeneratorOptions& options, bool reuse);

} // namespace vek
