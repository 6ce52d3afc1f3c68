// alerts_file_fuzz.cpp — any bytes as alerts.qv. The list reads, or skips
// what does not read and keeps the file aside before it is written over;
// and what a read list saves reads back to the same save.
#include "fuzz/fuzz_files.h"
#include "fuzz/quiet_core.h"
#include "live/alerts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The list of the alerts folder's file, read and saved over it; the saved bytes.
std::string LoadAndSave(const fuzz::Folder& folder) {
    TAlertList list({}, folder.Path("alerts/alerts.qv"));
    list.LoadFromFile(false);
    list.SaveToFile();
    return folder.ReadFile("alerts/alerts.qv");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzLog log;
    static TQuietFuzzPrompt prompt(kMrNo);
    static fuzz::Folder folder("alerts_file");
    folder.Remove("alerts");
    folder.WriteFiles(data, size, {"alerts/alerts.qv"});
    const std::string unread(reinterpret_cast<const char*>(data), size);

    const std::string first = LoadAndSave(folder);
    // Nothing the user had is lost unseen: a file that did not read cleanly
    // is kept aside whole.
    const std::string kept = folder.ReadFile("alerts/alerts.qv.bak");
    fuzz::Check(kept.empty() || kept == unread);
    fuzz::Check(LoadAndSave(folder) == first);
    return 0;
}
