// combined_set_file.h — the combined price-and-time set files: a small XML
// file (root "QV", version "5.0") naming the price set and the time set that
// lie beside it in the same folder. Only bare file names are stored; a name
// read back is cut to its file name, so a set file never leads elsewhere.
#pragma once
#include <string>

struct TCombinedSetNames {
    std::string price;  // bare file names; empty when the file names none
    std::string time;
};

enum class TCombinedSetRead { kMissing, kUnreadable, kRead };

// Writes the file; throws std::runtime_error when it cannot be written.
void WriteCombinedSetFile(const std::string& path, const TCombinedSetNames& names);
TCombinedSetRead ReadCombinedSetFile(const std::string& path, TCombinedSetNames& names);

// `path` with its extension (from the last "." of the file name) replaced by
// "." + `extension`.
std::string WithExtension(const std::string& path, const std::string& extension);
// The folder of `path` joined with the bare file name of `name`.
std::string BesideFile(const std::string& path, const std::string& name);
