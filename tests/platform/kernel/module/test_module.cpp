// A small library that the run-time loading tests load by name.
extern "C" int z5test_module_answer() { return 42; }
