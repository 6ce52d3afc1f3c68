// combined_set_file.cpp — see combined_set_file.h.
#include "tools/combined_set_file.h"

#include <pugixml.hpp>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// "sets/fib.xml" becomes "fib.xml"; an empty name, or one ending in a separator, becomes empty.
// Used both when writing and when reading.
std::string BareName(const std::string& name) { return fs::path(name).filename().string(); }

}  // namespace

void WriteCombinedSetFile(const std::string& path, const TCombinedSetNames& names) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    pugi::xml_node root = doc.append_child("QV");
    root.append_attribute("version") = "5.0";
    pugi::xml_node sets = root.append_child("sets");
    sets.append_child("priceSet").append_attribute("filename") = BareName(names.price).c_str();
    sets.append_child("timeSet").append_attribute("filename") = BareName(names.time).c_str();
    if (!doc.save_file(fs::path(path).c_str(), "  "))
        throw std::runtime_error("Unable to write \"" + path + "\"");
}

// Fills names only when it returns kRead; on the other results the caller's values are left as
// they were.
TCombinedSetRead ReadCombinedSetFile(const std::string& path, TCombinedSetNames& names) {
    std::error_code ec;
    // With the error code, a failed lookup counts as missing instead of throwing.
    if (!fs::is_regular_file(path, ec)) return TCombinedSetRead::kMissing;
    pugi::xml_document doc;
    if (!doc.load_file(fs::path(path).c_str())) return TCombinedSetRead::kUnreadable;
    // pugixml returns null nodes for absent elements and reads them as empty text, so a file
    // without these entries gives empty names and still kRead.
    const pugi::xml_node sets = doc.document_element().child("sets");
    names.price = BareName(sets.child("priceSet").attribute("filename").as_string());
    names.time = BareName(sets.child("timeSet").attribute("filename").as_string());
    return TCombinedSetRead::kRead;
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    fs::path p(path);
    // Pass the extension without its dot. Only the last one is replaced: "fib.v1.xml" with "bak"
    // becomes "fib.v1.bak".
    p.replace_extension("." + extension);
    return p.string();
}

std::string BesideFile(const std::string& path, const std::string& name) {
    // "/sets/a.xml" with "/other/b.xml" gives "/sets/b.xml".
    return (fs::path(path).parent_path() / BareName(name)).string();
}
