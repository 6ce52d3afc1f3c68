// analysis_settings_io.cpp — see analysis_settings_io.h.
#include "studies/analysis_settings_io.h"

#include "core/xml_attr.h"

#include <charconv>
#include <string>

// Writes and reads settings as attributes of one element: the writer appends one per call, and the
// reader overwrites each value in place, passing its current value as the fallback.
void TSettingsWriter::Int(const char* name, int32_t& value) { e_.append_attribute(name) = value; }

void TSettingsWriter::Bool(const char* name, bool& value) { WriteXmlBool(e_, name, value); }

void TSettingsWriter::Float(const char* name, float& value) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    // std::to_chars writes no terminator, so the text ends at r.ptr.
    e_.append_attribute(name) = std::string(buf, r.ptr).c_str();
}

void TSettingsReader::Int(const char* name, int32_t& value) { value = ReadXmlInt(e_, name, value); }

void TSettingsReader::Bool(const char* name, bool& value) { value = ReadXmlBool(e_, name, value); }

void TSettingsReader::Float(const char* name, float& value) {
    value = static_cast<float>(ReadXmlFloat(e_, name, value));
}
