/*
 * Copies saved ratio sets from XML files in the QVSets folder into sections of the QvDesk ini. The
 * Apply functions turn a set name into paths for CopyAndName, which has CopySetFileToSection write
 * the rows as numbered keys and then records the name under CurrentSet, where LoadCurrentSetName
 * finds it. A combined set holds no rows, just the names of a price file and a time file. The last
 * functions save and load groups of three files derived from one chosen path, one file for each
 * panel.
 */
#include "tools/set_files.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/xml_attr.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string SetFilesQuoted(const std::string& path) { return "\"" + path + "\""; }

// A value goes into one ini line: line breaks and other control characters
// of a hand-edited file would split it or end the line early.
std::string OneLine(std::string text) {
    // One space replaces each control character, so "1.5" and "2" split by a newline become "1.5
    // 2". The cast keeps UTF-8 bytes, negative where char is signed, from being replaced.
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return text;
}

// A name read from a combined file must stay inside the QVSets folder.
bool IsBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string::npos;
}

pugi::xml_parse_result ParseSetFile(pugi::xml_document& doc, const std::string& path) {
    return doc.load_file(path.c_str(), kRatioSetParseOptions);
}

}  // namespace

std::string LoadCurrentSetName(const std::string& ini_section) {
    if (ini_section.empty()) return {};
    return TQvDeskIni().ReadString(ini_section, "CurrentSet", kNoSetName);
}

std::vector<std::string> ListSetNames(const std::string& extension) {
    std::vector<std::string> names;
    for (const std::string& file : FilesWithExtension(GetQvSetsFolder(), extension))
        names.push_back(NameWithoutOwnExtension(file, extension));
    // Sorts by byte value once the extensions are gone, so capitals come first: "Zed" stands
    // before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::string SetFilePath(const std::string& name, const std::string& extension) {
    // The menus list a file whatever the case of its extension ("lower.ppr"
    // under "PPR"), so choosing it must find it the same way.
    return platform::ResolvePathNoCase(GetQvSetsFolder() + name + "." + extension).string();
}

// Rows overwrite R1, R2 and so on; nothing is cleared first, so keys beyond the file's rows keep
// their values. An absent file is reported by the result alone, an unparsable one by a message box
// too.
TSetFileLoad CopySetFileToSection(const std::string& path, const std::string& section) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return TSetFileLoad::kMissing;
    pugi::xml_document doc;
    if (!ParseSetFile(doc, path)) {
        ShowMessageBox("Unable to open " + SetFilesQuoted(path));
        return TSetFileLoad::kUnreadable;
    }
    const pugi::xml_node set = doc.document_element().child("set");
    if (!set) return TSetFileLoad::kNoSet;
    const TQvDeskIni ini;
    int n = 0;
    for (pugi::xml_node row = set.first_child(); row; row = row.next_sibling()) {
        // Nodes that are not elements, such as comments, must not be counted, or they would leave
        // holes in the R numbers.
        if (row.type() != pugi::node_element) continue;
        const std::string key = std::to_string(++n);
        const bool selected = ReadXmlBool(row, "selected", false);
        // A selected row of value 1.618 becomes "1,1.618"; a row that gives neither becomes "0,
        // 0".
        ini.WriteString(section, "R" + key, (selected ? "1," : "0,") + OneLine(ReadXmlString(row, "value", " 0")));
        const int width = ReadXmlInt(row, "width", -1);
        if (width > 0) ini.WriteInteger(section, "Width" + key, width);
        // Here -1 stands for no color given. Zero is a color and is written, whereas a width of 0
        // is passed over.
        const int color = ReadXmlInt(row, "color", -1);
        if (color >= 0) ini.WriteInteger(section, "Color" + key, color);
    }
    return TSetFileLoad::kLoaded;
}

namespace {

// Copies one file and, when it was read, names the set in the button's section.
void CopyAndName(const std::string& path, const std::string& section, const std::string& current_section,
                 const std::string& name) {
    const TSetFileLoad result = CopySetFileToSection(path, section);
    // A file without a set element still names the set, though it wrote no rows. A missing or
    // unreadable file leaves the previous CurrentSet in place.
    if (result == TSetFileLoad::kLoaded || result == TSetFileLoad::kNoSet)
        TQvDeskIni().WriteString(current_section, "CurrentSet", name);
}

}  // namespace

void ApplySingleSet(const std::string& name, const std::string& extension, const std::string& section) {
    CopyAndName(SetFilePath(name, extension), section, section, name);
}

// ReadCombinedSetFile looks up the same element and attribute names, so the two must change
// together. An empty name is written as an empty filename, which the reader accepts as no file.
void SaveCombinedSetFile(const std::string& path, const TCombinedSetNames& names) {
    std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV");
    root.append_attribute("version") = "5.0";
    pugi::xml_node sets = root.append_child("sets");
    sets.append_child("priceSet").append_attribute("filename") = names.price_file.c_str();
    sets.append_child("timeSet").append_attribute("filename") = names.time_file.c_str();
    std::string why;
    if (!SaveXmlDocument(*doc, path, &why))
        throw std::runtime_error("Unable to save the set file " + SetFilesQuoted(path) + ": " + why);
}

TSetFileLoad ReadCombinedSetFile(const std::string& path, TCombinedSetNames& names) {
    // Cleared first so that each early return leaves both names empty; ApplyCombinedSet ignores
    // the result and depends on this.
    names = {};
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return TSetFileLoad::kMissing;
    pugi::xml_document doc;
    if (!ParseSetFile(doc, path)) {
        ShowMessageBox("Unable to open " + SetFilesQuoted(path));
        return TSetFileLoad::kUnreadable;
    }
    const pugi::xml_node sets = doc.document_element().child("sets");
    if (!sets) return TSetFileLoad::kNoSet;
    auto bare = [&path](const pugi::xml_node& element) {
        const std::string name = ReadXmlString(element, "filename", "");
        // An empty name passes without a warning. One such as "sub/a.x" is logged and becomes
        // empty, so the other file can still be used.
        if (name.empty() || IsBareFileName(name)) return name;
        Log().LogWarning("The combined set " + SetFilesQuoted(path) + " names " + SetFilesQuoted(name) +
                         ", which is not a file of its folder; it is skipped");
        return std::string();
    };
    names.price_file = bare(sets.child("priceSet"));
    names.time_file = bare(sets.child("timeSet"));
    return TSetFileLoad::kLoaded;
}

void ApplyCombinedSet(const std::string& name, const std::string& extension, const std::string& section,
                      const std::string& price_section, const std::string& time_section) {
    TCombinedSetNames names;
    ReadCombinedSetFile(SetFilePath(name, extension), names);
    const std::string folder = GetQvSetsFolder();
    // An empty name gives the folder itself, which is no set file and changes nothing.
    auto file = [&folder](const std::string& bare) { return platform::ResolvePathNoCase(folder + bare).string(); };
    CopyAndName(file(names.price_file), price_section, section, name);
    CopyAndName(file(names.time_file), time_section, section, name);
    // Written whatever the two copies returned, so the combined set is named even when neither
    // file was read.
    TQvDeskIni().WriteString(section, "CurrentSet", name);
}

void ApplyFastFibTimeSet(const std::string& name, const std::string& section) {
    static const char* const kSections[3] = {"FibTimeAutoHHLLRatios", "FibTimeAutoRETRatios",
                                             "FibTimeAutoAPPRatios"};
    // Extension i belongs to section i, so both arrays must keep the same order. A missing file
    // leaves its section as it was, and the others are still copied.
    for (size_t i = 0; i < 3; ++i)
        CopyAndName(SetFilePath(name, kFastFibTimeSetExtensions[i]), kSections[i], section, name);
}

// Just the last part of name is used: path "a/b.x" with name "c/d.y" gives "a/d.y".
std::string BesideFile(const std::string& path, const std::string& name) {
    return (fs::path(path).parent_path() / fs::path(name).filename()).string();
}

std::array<std::string, 3> SetFileGroupPaths(const std::string& chosen, const TSetExtensions& extensions) {
    // The chosen file keeps the case it was typed in; the others follow its stem.
    std::array<std::string, 3> paths{WithOwnExtension(chosen, extensions[0])};
    for (size_t i = 1; i < 3; ++i) paths[i] = CompanionPath(chosen, extensions[0], extensions[i]);
    return paths;
}

std::array<std::string, 3> FoundSetFileGroupPaths(const std::string& chosen, const TSetExtensions& extensions) {
    std::array<std::string, 3> paths = SetFileGroupPaths(chosen, extensions);
    // Loading accepts files whose names differ in case; SaveSetFileGroup uses the derived paths
    // without this lookup.
    for (std::string& p : paths) p = platform::ResolvePathNoCase(p).string();
    return paths;
}

void SaveSetFileGroup(const std::string& chosen, const TSetExtensions& extensions,
                      const std::array<TSetPanelRows, 3>& panels) {
    const std::array<std::string, 3> paths = SetFileGroupPaths(chosen, extensions);
    for (size_t i = 0; i < 3; ++i) SaveRatioSetFile(paths[i], *panels[i].shape, *panels[i].rows);
}

bool LoadSetFileGroup(const std::string& chosen, const TSetExtensions& extensions,
                      const std::array<TSetPanelRows, 3>& panels) {
    const std::array<std::string, 3> paths = FoundSetFileGroupPaths(chosen, extensions);
    bool any = false;
    // The |= evaluates its right side even when any is already true, so a success with the first
    // file does not keep the other panels from loading, as || would.
    for (size_t i = 0; i < 3; ++i)
        any |= LoadRatioSetFile(paths[i], *panels[i].shape, *panels[i].rows) == TSetFileLoad::kLoaded;
    return any;
}
