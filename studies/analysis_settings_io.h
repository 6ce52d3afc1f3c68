// analysis_settings_io.h — one list of an analysis's settings serves both
// its XML writer and its reader: each class walks its settings in the order
// they are written, naming each attribute and its kind, and the walker
// either writes them or reads them back. A settings struct starts at its
// read defaults, so a missing or unreadable attribute keeps the default. Integers and colours are written
// in decimal, Booleans "1"/"0", floats (held as singles) in their shortest
// text that reads back to the same single, with "." whatever the locale.
#pragma once
#include <pugixml.hpp>

#include <cstdint>

class TSettingsWriter {
public:
    explicit TSettingsWriter(pugi::xml_node element) : e_(element) {}
    void Int(const char* name, int32_t& value);
    void Bool(const char* name, bool& value);
    void Float(const char* name, float& value);

private:
    pugi::xml_node e_;
};

class TSettingsReader {
public:
    explicit TSettingsReader(const pugi::xml_node& element) : e_(element) {}
    void Int(const char* name, int32_t& value);
    void Bool(const char* name, bool& value);
    void Float(const char* name, float& value);

private:
    const pugi::xml_node& e_;
};

// Reads the settings an element holds, from their defaults: what a workspace
// element gives the constructor.
template <class TSettings>
TSettings ReadSettings(const pugi::xml_node& element) {
    TSettings s;
    TSettingsReader reader(element);
    s.Visit(reader);
    return s;
}
