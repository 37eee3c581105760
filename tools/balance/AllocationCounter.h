#pragma once

#include <cstdint>

// Heap allocations made through operator new in this process so far. The balance tool counts them so the
// planner can show that its search allocates nothing per simulated step.
uint64_t allocationsSoFar();
