#pragma once
// Heap allocations made through the global operator new in the engine's test program, to hold
// allocation-free paths to their word. The sanitizers bring their own operator new, so under them
// nothing is counted and countsAllocations() is false.
namespace rstest {
bool countsAllocations();
long allocationCount();
}  // namespace rstest
