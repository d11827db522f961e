// The SQL-function tests load the extension, which links brevix, into this process, which
// links brevixdb: two alternative builds of the same compression code that define the same
// globals on purpose. AddressSanitizer's one-definition check would stop the process at
// load; everything else it checks stays on.
#ifdef BREVIX_SANITIZED
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
#endif
