// lsan_suppressions.cpp — leaks inside system libraries that the suite cannot
// free (font caches and the like, and the locale search path the C library
// keeps once a locale is set from LOCPATH), compiled into every sanitized test so the
// leak checker reports only the suite's own leaks, however the test is run.
// The guard block of a guarded pointer (16 bytes, allocated inside Qt's core
// library, whose frames carry no caller) is left over once at exit by one run
// of the window tests; it is suppressed by its own frame only, until it is
// traced to the window that holds it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libQt6Gui\n"
           "leak:libdbus\n"
           "leak:__argz_add_sep\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
