// xml_attr.cpp — see xml_attr.h.
#include "core/xml_attr.h"

#include "core/text_utils.h"

#include "platform/file_replace.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The attribute's text, or empty when the element or attribute is missing.
std::string Attr(const pugi::xml_node& element, const char* name) {
    if (!element) return {};
    return element.attribute(name).as_string();
}

}  // namespace

// An attribute present but empty counts as missing, so a stored empty string reads back as `def`.
// The text is not trimmed.
std::string ReadXmlString(const pugi::xml_node& element, const char* name, const std::string& def) {
    std::string v = Attr(element, name);
    return v.empty() ? def : v;
}

int ReadXmlInt(const pugi::xml_node& element, const char* name, int def) {
    std::string v = Trim(Attr(element, name));
    if (v.empty()) return def;
    const char* first = v.data();
    // std::from_chars takes a leading minus but no plus, so "+7" has to lose its sign here to read
    // as 7.
    if (*first == '+') ++first;
    int out = 0;
    auto [p, ec] = std::from_chars(first, v.data() + v.size(), out);
    // The whole text must be the number: "12px" stops at the "p" and gives `def`, as does a value
    // too large for an int.
    return (ec == std::errc() && p == v.data() + v.size()) ? out : def;
}

bool ReadXmlBool(const pugi::xml_node& element, const char* name, bool def) {
    std::string v = Trim(Attr(element, name));
    if (v.empty()) return def;
    if (SameText(v, "True")) return true;
    if (SameText(v, "False")) return false;
    try {
        // "2" gives true and "0" false; text that is no number throws, which leads to `def`.
        return StrToFloatAnySep(v) != 0.0;
    } catch (const EConvertError&) {
        return def;
    }
}

double ReadXmlFloat(const pugi::xml_node& element, const char* name, double def) {
    std::string v = Attr(element, name);
    if (v.empty()) return def;
    try {
        return StrToFloatAnySep(v);
    } catch (const EConvertError&) {
        return def;
    }
}

char ReadXmlChar(const pugi::xml_node& element, const char* name, char def) {
    std::string v = Attr(element, name);
    // This is the first byte only, so a character that takes several bytes in UTF-8 does not come
    // through whole.
    return v.empty() ? def : v[0];
}

void WriteXmlFloat(pugi::xml_node element, const char* name, double value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // The empty text written on failure makes ReadXmlFloat give its default.
    if (ec != std::errc()) p = buf;
    // std::to_chars writes no terminating null, hence the string. Appending does not look for an
    // attribute of that name: a second call adds another, and readers find the first.
    element.append_attribute(name) = std::string(buf, p).c_str();
}

void WriteXmlBool(pugi::xml_node element, const char* name, bool value) {
    element.append_attribute(name) = value ? "1" : "0";
}

std::unique_ptr<pugi::xml_document> NewXmlDocument() {
    auto doc = std::make_unique<pugi::xml_document>();
    auto decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    return doc;
}

bool SaveXmlDocument(const pugi::xml_document& doc, const std::string& path, std::string* error) {
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    // The text is complete in memory before the file is touched, so a failure here leaves the old
    // file as it was.
    if (!text) {
        if (error) *error = "the document could not be written out";
        return false;
    }
    return platform::ReplaceFileContents(path, text.view(), error);
}

std::string EscapeXmlAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input keeps the ampersands of the entities just added from being escaped
    // again. Apostrophes stay as they are, so the value belongs between double quotes.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool LoadXmlFile(pugi::xml_document& doc, const std::string& path, std::string* problem) {
    // Binary mode keeps the bytes as stored, without line end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (problem) *problem = std::strerror(errno);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (problem) *problem = std::strerror(errno);
        return false;
    }
    // Parsing replaces what `doc` held, even when it fails; the returns above leave it alone.
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (result) return true;
    if (problem) {
        // Where the reader stopped, as a person finds it in an editor.
        const std::size_t at = std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset)));
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        *problem = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + result.description();
    }
    return false;
}
