// xml_attr.h — reading XML attributes with defaults, and new documents.
// Readers never fail: an attribute that is missing, empty or unusable gives
// the caller's default, so older files without newer attributes still load.
// Writers set attributes directly on the document (Booleans as "1"/"0",
// floats always with ".").
#pragma once
#include <pugixml.hpp>

#include <memory>
#include <string>

std::string ReadXmlString(const pugi::xml_node& element, const char* name, const std::string& def);
int ReadXmlInt(const pugi::xml_node& element, const char* name, int def);
// "True"/"False" in any case, or a number (0 false, other numbers true).
bool ReadXmlBool(const pugi::xml_node& element, const char* name, bool def);
// Either "." or "," as the decimal separator.
double ReadXmlFloat(const pugi::xml_node& element, const char* name, double def);
char ReadXmlChar(const pugi::xml_node& element, const char* name, char def);

// Writes a float attribute with "." whatever the locale, shortest form that reads back.
void WriteXmlFloat(pugi::xml_node element, const char* name, double value);
void WriteXmlBool(pugi::xml_node element, const char* name, bool value);

// An empty document whose first node is the declaration version="1.0". Save
// it with SaveXmlDocument to get indented output.
std::unique_ptr<pugi::xml_document> NewXmlDocument();

// Writes the document indented to `path` through a file beside it that is
// flushed to disk and then replaces the old one: a failed save, a crash or a
// power cut leaves the old file or the new one whole. Returns false on
// failure, with the reason in `error` when given.
bool SaveXmlDocument(const pugi::xml_document& doc, const std::string& path, std::string* error = nullptr);

// Reads the XML file at `path` into `doc`. False when it cannot be read or
// does not parse, with where and why in `problem`: "line 3, column 7: Error
// parsing start element tag", or the system's reason for a file that does
// not read.
bool LoadXmlFile(pugi::xml_document& doc, const std::string& path, std::string* problem = nullptr);

// The text with '&', '<', '>' and '"' as entities: for values pasted into
// XML (or HTML) written as text rather than through a document.
std::string EscapeXmlAttribute(const std::string& text);
