// log_files.h — the ready-made error line of a data file that fails, naming
// the file, for callers that know which file they looked for.
#pragma once
#include <string>

// "Unable to open file. It may be missing or corrupted: " and the file.
void LogCannotOpenFile(const std::string& file);
