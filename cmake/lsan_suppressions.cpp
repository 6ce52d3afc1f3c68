// lsan_suppressions.cpp — leaks inside system libraries that the suite cannot
// free (font caches and the like, and the locale search path the C library
// keeps once a locale is set from LOCPATH), compiled into every sanitized test so the
// leak checker reports only the suite's own leaks, however the test is run.
// The guard block of a guarded pointer (16 bytes) that Qt's accessibility
// layer makes for a widget's accessible interface and keeps in its own cache
// past the widget (a button's text set while accessibility is on): unwound
// in full its frames are Qt's GUI library, suppressed above; the quick
// unwinding the leak checker uses by default stops at the core library's
// frame, so that frame is named too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libQt6Gui\n"
           "leak:libdbus\n"
           "leak:__argz_add_sep\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
