// set_files.h — choosing a saved set for a tool: the set files of the QVSets
// folder copied into the QvDesk.Ini section the tool reads, the combined
// price-and-time files that name one price set and one time set, and the
// sets kept as three files of one stem (the square's three panels, the fast
// Fibonacci time panels).
#pragma once
#include "tools/ratio_set_file.h"

#include <array>
#include <string>
#include <vector>

// What the set buttons show when a tool's section names no set.
inline constexpr const char* kNoSetName = "No Set";

// QvDesk.Ini [section] CurrentSet, "No Set" when missing; empty for an empty section.
std::string LoadCurrentSetName(const std::string& ini_section);
// The names (without folder and extension) of the QVSets files whose
// extension is `extension`, in any case, sorted.
std::vector<std::string> ListSetNames(const std::string& extension);
// The QVSets folder + name + "." + extension, found without regard to case
// (as written when there is no such file).
std::string SetFilePath(const std::string& name, const std::string& extension);

// Copies the rows of the set file at `path` into QvDesk.Ini [section]: row n
// of its "set" element writes "R"n = "1" or "0" (selected) + "," + value,
// "Width"n when its width is above 0 and "Color"n when its colour is 0 or
// more; keys of rows beyond the file's last row stay as they were. A missing
// file changes nothing; one that does not parse shows "Unable to open " and
// the quoted path and changes nothing.
TSetFileLoad CopySetFileToSection(const std::string& path, const std::string& section);

// The set buttons' choices, each then writing [current_section] CurrentSet
// where it belongs: a plain set into `section`.
void ApplySingleSet(const std::string& name, const std::string& extension, const std::string& section);

// A combined price-and-time set: root "QV" version "5.0", "sets" with
// "priceSet" and "timeSet", each naming a file of the QVSets folder.
struct TCombinedSetNames {
    std::string price_file, time_file;
};
// Throws std::runtime_error "Unable to save the set file "<path>"" on failure.
void SaveCombinedSetFile(const std::string& path, const TCombinedSetNames& names);
// The two names (empty when missing); kMissing and kUnreadable (with the
// message) leave both empty. A name that is not a bare file name (a folder
// part, "..") is dropped, so a set file never points outside its folder.
TSetFileLoad ReadCombinedSetFile(const std::string& path, TCombinedSetNames& names);
// Applies the price set to `price_section` and the time set to
// `time_section` (each only when its file exists), then writes
// [section] CurrentSet = name.
void ApplyCombinedSet(const std::string& name, const std::string& extension, const std::string& section,
                      const std::string& price_section, const std::string& time_section);

// The fast Fibonacci time set `name`: "fft", "ffr" and "ffa" files copied into
// [FibTimeAutoHHLLRatios], [FibTimeAutoRETRatios] and [FibTimeAutoAPPRatios];
// [section] CurrentSet = name after each file that loaded.
void ApplyFastFibTimeSet(const std::string& name, const std::string& section);

// Sets kept as three files of one stem, one per panel.
using TSetExtensions = std::array<const char*, 3>;
inline constexpr TSetExtensions kSquareSetExtensions{"pth", "ptv", "pta"};
inline constexpr TSetExtensions kFastFibTimeSetExtensions{"fft", "ffr", "ffa"};
// The folder of `path` joined with the bare file name of `name`.
std::string BesideFile(const std::string& path, const std::string& name);
// The three files of the set the user named `chosen`, by the rule of every
// typed file name (file_names.h): the first extension is the set's own, so
// "v1.5" is "v1.5.fft", "v1.5.ffr" and "v1.5.ffa", and "v1.fft" is "v1.fft",
// "v1.ffr" and "v1.ffa".
std::array<std::string, 3> SetFileGroupPaths(const std::string& chosen, const TSetExtensions& extensions);
// The same, each found on disk without regard to case (as written when missing).
std::array<std::string, 3> FoundSetFileGroupPaths(const std::string& chosen, const TSetExtensions& extensions);

// One panel of a group: its shape and its rows.
struct TSetPanelRows {
    const TRatioRowsShape* shape;
    std::vector<TRatioRowState>* rows;
};
// Writes each panel to its file (throws as SaveRatioSetFile does).
void SaveSetFileGroup(const std::string& chosen, const TSetExtensions& extensions,
                      const std::array<TSetPanelRows, 3>& panels);
// Reads each panel from its file; true when at least one loaded.
bool LoadSetFileGroup(const std::string& chosen, const TSetExtensions& extensions,
                      const std::array<TSetPanelRows, 3>& panels);
