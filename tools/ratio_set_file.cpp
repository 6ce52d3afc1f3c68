// ratio_set_file.cpp — see ratio_set_file.h.
#include "tools/ratio_set_file.h"

#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/xml_attr.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace {

// Saves panel rows as an XML tree and fills them again from one. Saving builds the root and its
// "set", adds the rows, lets the caller's hook extend the root and only then writes the file.
// Loading returns early with a status for each way it can fail, reads the rows and then hands the
// "set" to its hook. The caller's vector is never resized, so its length decides how many rows are
// taken, and the shape decides which attributes are read.
std::string ValueAttribute(size_t field) { return field == 0 ? "value" : "value" + std::to_string(field); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The width and colour of a row, on panels that show them.
void ReadLook(const pugi::xml_node& element, const TRatioRowsShape& shape, TRatioRowState& row) {
    // Runs for damaged rows as well, so a bad number costs a row its check and fields but not its
    // width and colour.
    if (shape.has_width) row.width = RowWidthOf(ReadXmlInt(element, "width", 1));
    if (shape.has_color) row.color = ReadXmlInt(element, "color", 0);
}

// One "row" element into `row`; a value that is not a number resets the
// row's check and fields, as a damaged row of the ini does.
void ReadRow(const pugi::xml_node& element, size_t index, const std::string& path, const TRatioRowsShape& shape,
             TRatioRowState& row) {
    // Gathered apart and moved into the row only once every field has converted, so a row never
    // mixes new fields with old ones.
    std::vector<std::string> values;
    for (size_t j = 0; j < static_cast<size_t>(shape.edit_count); ++j) {
        const std::string name = ValueAttribute(j);
        const std::string text = ReadXmlString(element, name.c_str(), " 0");
        try {
            values.push_back(NormalisedNumberText(text));
        } catch (const EConvertError&) {
            Log().LogWarning("Damaged value " + name + "=" + text + " in row " + std::to_string(index + 1) +
                             " of the set in " + path + ": using 0");
            row.checked = false;
            row.values.assign(static_cast<size_t>(shape.edit_count), "0");
            return ReadLook(element, shape, row);
        }
    }
    row.checked = ReadXmlBool(element, "selected", false);
    row.values = std::move(values);
    ReadLook(element, shape, row);
}

}  // namespace

void SaveRatioSetFile(const std::string& path, const TRatioRowsShape& shape, const std::vector<TRatioRowState>& rows,
                      const TSetFileSaveHook& on_save) {
    std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV4");
    root.append_attribute("version") = "4.01";
    WriteRatioSetRows(root.append_child("set"), shape, rows);
    if (on_save) on_save(root);
    std::string why;
    if (!SaveXmlDocument(*doc, path, &why))
        throw std::runtime_error("Unable to save the set file " + Quoted(path) + ": " + why);
}

TSetFileLoad LoadRatioSetFile(const std::string& path, const TRatioRowsShape& shape, std::vector<TRatioRowState>& rows,
                              const TSetFileLoadHook& on_load) {
    std::error_code ec;
    // With an error_code the test does not throw on a file system error; a path that cannot be
    // examined, or a directory, ends as kMissing without a message.
    if (!std::filesystem::is_regular_file(path, ec)) return TSetFileLoad::kMissing;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str(), kRatioSetParseOptions)) {
        ShowMessageBox("Unable to open " + Quoted(path));
        return TSetFileLoad::kUnreadable;
    }
    // document_element() steps over comments and instructions ahead of the root, which the parse
    // options keep as nodes. The root's own name is not checked.
    pugi::xml_node set = doc.document_element().child("set");
    if (!set) return TSetFileLoad::kNoSet;
    ReadRatioSetRows(set, path, shape, rows);
    if (on_load) on_load(set);
    return TSetFileLoad::kLoaded;
}

void WriteRatioSetRows(pugi::xml_node set, const TRatioRowsShape& shape, const std::vector<TRatioRowState>& rows) {
    for (const TRatioRowState& row : rows) {
        pugi::xml_node element = set.append_child("row");
        WriteXmlBool(element, "selected", row.checked);
        // The attributes follow the row's own field count: three fields give "value", "value1" and
        // "value2".
        for (size_t j = 0; j < row.values.size(); ++j)
            element.append_attribute(ValueAttribute(j).c_str()) = row.values[j].c_str();
        if (shape.has_width) element.append_attribute("width") = RowWidthOf(row.width);
        if (shape.has_color) element.append_attribute("color") = row.color;
    }
}

void ReadRatioSetRows(const pugi::xml_node& set, const std::string& source, const TRatioRowsShape& shape,
                      std::vector<TRatioRowState>& rows) {
    size_t index = 0;
    for (pugi::xml_node node : set.children()) {
        // The string_view makes this compare characters, where two plain char pointers would
        // compare addresses. Skipped nodes leave index alone, so a comment between two rows does
        // not shift the second.
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "row") continue;
        if (index >= rows.size()) break;
        ReadRow(node, index, source, shape, rows[index]);
        ++index;
    }
}

void WriteRatioSetKind(pugi::xml_node element, int decimal_digits) {
    pugi::xml_attribute type = element.attribute("type");
    // An existing attribute is reused, since appending again would leave two named "type" on the
    // element.
    if (!type) type = element.append_attribute("type");
    type = decimal_digits > 0 ? "price" : "count";
}

std::string ReadRatioSetKind(const pugi::xml_node& element) { return ReadXmlString(element, "type", "count"); }
