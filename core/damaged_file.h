// damaged_file.h — a file that did not read cleanly still holds what the
// program could not read; before it is written over, a copy of it goes beside
// it, and when no copy can be kept it is not replaced at all. One rule for
// every such file: workspaces, the alert list, the formula library, the quote
// lists.
#pragma once
#include <string>

struct TDamagedCopy {
    // False: no copy could be kept; the file must be left as it is.
    bool may_replace = true;
    // The copy's path; empty when there was no file to keep.
    std::string copy;
    // When the file may not be replaced, the text the user is told.
    std::string refusal;
};

// Keeps a copy of the damaged file `path` beside it (a missing file needs
// none). `what` names the file for the user ("workspace", "alert list").
TDamagedCopy KeepDamagedFile(const std::string& path, const std::string& what);
