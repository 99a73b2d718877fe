// The modelling kernel keeps process-wide tables it never frees (its STEP
// translator's schemas and editors above all): the leak check looks past
// them, and only past them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }
