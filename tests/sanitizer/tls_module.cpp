// A module with thread-local data of its own, loaded at run time: its block of
// thread-local storage is allocated by the C library (with malloc) on the first
// use in each thread.
#include <cstdint>

namespace {
thread_local std::uintptr_t t_words[2];
}

extern "C" std::uintptr_t* Z5ModuleThreadWords() { return t_words; }
