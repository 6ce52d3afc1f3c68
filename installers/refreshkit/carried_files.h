// carried_files.h — whether a file of the previous installation is sound
// enough to be carried into the new one. A carried file replaces the new
// installation's own (the demo charts, the fresh settings), so it is read
// before anything is written: a table must be a table file holding a table
// of its name with the fields this version reads, a settings file must read
// as one line by line, an XML file must parse, a text file must be text.
// Nothing here writes, and the source is opened read-only and never changed.
#pragma once
#include <filesystem>
#include <string>

// What a file of a folder is expected to be when its extension does not
// say: the sets folder holds text tables, the QVSets folder XML sets.
enum class TCarriedKind { kAny, kText, kXml };

// Why `file` cannot be carried, or empty when it can. The extension decides
// first (".cds" a table, ".ini" settings, ".qvw", ".tpl" and ".xml" XML),
// then the folder's kind.
std::string WhyNotCarried(const std::filesystem::path& file, TCarriedKind folder_kind);
