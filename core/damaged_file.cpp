// damaged_file.cpp — see damaged_file.h.
#include "core/damaged_file.h"

#include "core/log.h"
#include "platform/file_replace.h"

#include <filesystem>

// Makes the copy first and lets its outcome decide: an empty path from KeepCopyBeside turns
// may_replace false, with the reason in refusal and in the log. A missing file returns the
// defaults, replaceable and with an empty copy path.
TDamagedCopy KeepDamagedFile(const std::string& path, const std::string& what) {
    TDamagedCopy result;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return result;
    std::string why;
    result.copy = platform::KeepCopyBeside(path, &why).string();
    if (result.copy.empty()) {
        result.may_replace = false;
        result.refusal = "The " + what + " \"" + path + "\" was damaged when it was read, and no copy of it can be kept (" +
                         why + "); it was not replaced.";
        Log().LogError(result.refusal);
        return result;
    }
    Log().LogWarning("The damaged " + what + " \"" + path + "\" was kept as \"" + result.copy + "\"");
    return result;
}
