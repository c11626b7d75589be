#pragma once

namespace vek {

// The processors this process may run on: the CPU affinity it was started with (taskset, a
// container's cpuset), at least one. Every thread count of the program is sized from it, so that a
// program held to two cores never starts threads for eight.
int usableCores();

} // namespace vek
