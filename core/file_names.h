// file_names.h — the one rule for a file name the user gives: only the
// extension of its kind of file (the one its dialog offers) is an extension;
// every other dot belongs to the name. "fork 0.5" is saved as "fork 0.5.al",
// "res.27.11" as "res.27.11.csv", and "x.al" stays "x.al". Every road from a
// typed name to a file, and from a file back to the name it is shown by,
// goes through these functions, so a set saved under a name is listed, found
// and shown under that same name.
//
// Extensions are given without the dot (a leading dot is ignored) and are
// compared without regard to case. Only the file-name part of a path is
// looked at: a dot in a folder's name never counts.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Whether the file name ends in "." + `extension` with at least one character
// before the dot. An empty extension is never had.
bool HasOwnExtension(const std::string& path, const std::string& extension);
// `path` with "." + `extension` after it, unless it has that extension
// already; unchanged for an empty extension.
std::string WithOwnExtension(const std::string& path, const std::string& extension);
// `path` without its own extension when it has it, the folder kept.
std::string WithoutOwnExtension(const std::string& path, const std::string& extension);
// The file a set kept under one stem writes beside `path`: its own extension
// (when it has it) taken off and "." + `other` put on ("v1.5.fft" with "ffr"
// is "v1.5.ffr").
std::string CompanionPath(const std::string& path, const std::string& own, const std::string& other);
// The name a file is shown by: its file name without the folder and without
// its own extension ("/s/fork 0.5.al" is "fork 0.5").
std::string NameWithoutOwnExtension(const std::string& path, const std::string& extension);

// What a typed name stands for when it may end in an extension of the same
// kind of file that the own one takes the place of (a ".bmp" typed into a
// dialog of ".gif" pictures): that extension replaced, and `replaced` set;
// otherwise WithOwnExtension.
struct TFileNameChoice {
    std::string path;
    bool replaced = false;
};
TFileNameChoice ChosenFileName(const std::string& typed, const std::string& extension,
                               const std::vector<std::string>& replaceable = {});
// `<name> is not valid. File extension changed to ".<extension>"`.
std::string ExtensionChangedMessage(const std::string& name, const std::string& extension);

// The names (without folder) of the regular files of `folder` that have the
// extension, sorted without regard to case; empty when the folder is missing.
std::vector<std::string> FilesWithExtension(const std::filesystem::path& folder, const std::string& extension);
