// The sanitizer build's options, linked into every program of that build.
//
// The leak check does not follow the C library's calls that hand out blocks of
// thread-local storage for modules loaded at run time. This compiler's run
// time, where such a block lies 16 bytes past a page boundary, takes the 16
// bytes below it for the header that C libraries before 2.25 put there and
// reads the block's place and size from it. Today's C library allocates the
// block with malloc, so what it reads is the allocator's own header: at exit
// the check scans a range of garbage and crashes ("Tracer caught signal 11").
// Where the block lands depends on every allocation before, so on the
// environment, the locale and the paths a program is given. For a block
// anywhere else the run time finds no size and scans nothing, so without the
// interception the check sees what it always saw: the blocks are heap blocks
// like any other.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0:print_suppressions=0"; }
