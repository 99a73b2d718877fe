// Counts the heap allocations a benchmark makes: the program that adds
// alloc_counter.cpp to its sources has operator new replaced by a counting
// one, and reads the running count with AllocationCount().
#pragma once

long AllocationCount();
