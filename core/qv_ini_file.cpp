// qv_ini_file.cpp — see qv_ini_file.h.
#include "core/qv_ini_file.h"

#include "common/number_text.h"

namespace {

// The default text of an option: tenths with one decimal, else the integer.
std::string OptionDefaultText(const TOptionDescriptor& option) {
    if (option.Kind != kOptionTenths) return std::to_string(option.Default);
    return numtext::Fixed(option.Default * 0.1, 1);
}

}  // namespace

int32_t TQVIniFile::ReadOptionInteger(const TOptionDescriptor& option) const {
    return ini_.ReadInteger(section_, option.Key, option.Default);
}

std::string TQVIniFile::ReadOptionText(const TOptionDescriptor& option) const {
    return ini_.ReadString(section_, option.Key, OptionDefaultText(option));
}

float TQVIniFile::ReadOptionReal(const TOptionDescriptor& option) const {
    // Kind is not looked at: the fallback is a tenth of Default for whatever option is passed, so
    // a whole-number option with Default 5 would fall back to 0.5.
    return static_cast<float>(ReadIniFloat(ini_, section_, option.Key, option.Default * 0.1));
}

// A missing key goes through the default's text, so Default 1 reads as true and 0 as false; a
// stored "true" reads as false.
bool TQVIniFile::ReadOptionBool(const TOptionDescriptor& option) const { return ReadOptionText(option) == "1"; }

void TQVIniFile::WriteOptionText(const TOptionDescriptor& option, std::string_view text) const {
    std::string value(text);
    // "25 %" is stored as "25", which ReadOptionInteger can read back; with the sign left in, it
    // would return the default.
    if (option.Kind == kOptionPercent) std::erase_if(value, [](char c) { return c == '%' || c == ' '; });
    ini_.WriteString(section_, option.Key, value);
}

void TQVIniFile::WriteOptionInteger(const TOptionDescriptor& option, int32_t value) const {
    ini_.WriteString(section_, option.Key, std::to_string(value));
}

void TQVIniFile::WriteOptionControlText(const TOptionDescriptor& option, std::string_view text) const {
    // Outside a batch the text is dropped without an error; the other write methods do not look at
    // open_.
    if (open_) ini_.WriteString(section_, option.Key, text);
}
