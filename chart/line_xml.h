// line_xml.h — the XML attributes shared by every drawn object: writing and
// reading the base attributes, single-precision numbers written so that they
// read back exactly, and the legacy date texts of older files.
#pragma once
#include <pugixml.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

class TLine;

// A "time1"/"time2" text that is not a date; the reader skips the object.
class TDateTextError : public std::runtime_error {
public:
    TDateTextError(std::string attribute, std::string text)
        : std::runtime_error("\"" + attribute + "\" holds \"" + text + "\", which is not a date"),
          Attribute(std::move(attribute)), Text(std::move(text)) {}
    std::string Attribute;
    std::string Text;
};

// width, color, penStyle, extension, labelType, text, time1F, price1,
// time2F, price2, in this order; `text` stands for the object's text.
void WriteLineAttributes(const TLine& line, pugi::xml_node& element, const std::string& text);
void ReadLineAttributes(TLine& line, const pugi::xml_node& element);

// The shortest text that reads back as the same single.
void WriteXmlSingle(pugi::xml_node& element, const char* name, float value);
void WriteXmlInteger(pugi::xml_node& element, const char* name, int64_t value);

// A date and time in the user's short date format (digits in the order of
// its d, m and y fields, any separators; else any form a date this program
// wrote may take, the month's name among them, as ParseWrittenDatePrefix
// reads it), with an optional time of day "h:mm[:ss]" and AM or PM. Throws
// std::invalid_argument when it is none.
double ParseDateTimeText(const std::string& text);
