// The number of allocations made through operator new so far, in a test
// program linked with counting_new.cpp.
#pragma once

#include <cstdint>

uint64_t allocationCount();
