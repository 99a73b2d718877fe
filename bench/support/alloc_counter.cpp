/*
 * Replaces the global operator new and delete with malloc and free, adding one to an atomic
 * counter for each request, failed ones included.
 */
#include "bench/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

long AllocationCount() { return g_allocations.load(); }

void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which would look like a failure here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
