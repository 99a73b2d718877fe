// The modelling kernel keeps process-wide tables it never frees (its STEP
// translator's schemas and editors above all): the leak check of a sanitised
// build looks past them, and only past them. Linked into every program that
// reads or writes STEP files.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }
