// ini_access.h — reading and writing single values, lists, paths and fonts in
// the ini files of the base folder (QV.INI, QvDesk.Ini). Every call opens the
// file, does its one read or write and closes it; nothing is cached, so a value
// written anywhere is seen by the next read. Reads never fail: a missing or
// garbled file, section or key gives the caller's default; a line that cannot
// be read at all is skipped, the file's skipped lines are named once in one
// warning of the log, and the other lines still read. Writes return false when the file could not be
// written (what was stored stays as it was) and change no other line.
// Booleans are written "1"/"0" and read as integers; floats are written with
// 3 decimals and "." and read with "." or ",".
#pragma once
#include "core/int_range.h"
#include "platform/private_profile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One ini file by its full path (found on disk without regard to case).
class TIniFile {
public:
    explicit TIniFile(std::string path) : path_(std::move(path)) {}
    const std::string& FileName() const { return path_; }

    // Trimmed, without enclosing quotes, at most 2047 characters.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x" or "$".
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // The same held to `range`; a stored value outside it is noted in the
    // log, once in a run for each file, key and value.
    int ReadInteger(std::string_view section, std::string_view key, int def, TIntRange range) const;
    // An integer: 0 false, any other true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The section's keys and values in file order.
    std::vector<platform::ProfileEntry> ReadSection(std::string_view section) const;

    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    // For a secret (a password): the file becomes its owner's alone with
    // this write, never open to others while the value is in it.
    bool WritePrivateString(std::string_view section, std::string_view key, std::string_view value) const;
    bool WriteInteger(std::string_view section, std::string_view key, int value) const;
    bool WriteBool(std::string_view section, std::string_view key, bool value) const;
    bool EraseSection(std::string_view section) const;
    bool DeleteKey(std::string_view section, std::string_view key) const;

private:
    std::string path_;
};

// The integer an ini value stands for, or `def` when it is not one.
int IniTextToInt(std::string_view text, int def);

// Single values in an ini file of the base folder ("QV.INI", "QvDesk.ini").
bool ReadIniBool(std::string_view file_name, std::string_view section, std::string_view key, bool def);
int ReadIniInteger(std::string_view file_name, std::string_view section, std::string_view key, int def);
std::string ReadIniString(std::string_view file_name, std::string_view section, std::string_view key,
                          std::string_view def);
bool WriteIniBool(std::string_view file_name, std::string_view section, std::string_view key, bool value);
bool WriteIniInteger(std::string_view file_name, std::string_view section, std::string_view key, int value);
bool WriteIniString(std::string_view file_name, std::string_view section, std::string_view key,
                    std::string_view value);

// Floats of an open ini file: a missing key, "X" or a text that is not a
// number gives `def`; "." and "," both work as the decimal separator.
double ReadIniFloat(const TIniFile& ini, std::string_view section, std::string_view key, double def);
bool WriteIniFloat(const TIniFile& ini, std::string_view section, std::string_view key, double value);
// The float text as written: fixed, 3 decimals, "." whatever the locale.
std::string FormatIniFloat(double value);

// Floats in QvDesk.Ini.
std::string GetDeskIniName();
double ReadDeskFloat(std::string_view section, std::string_view key, double def);
bool WriteDeskFloat(std::string_view section, std::string_view key, double value);

// QV.INI shortcuts.
std::string GetMainIniName();
bool ReadMainIniBool(std::string_view section, std::string_view key, bool def);
int ReadMainIniInteger(std::string_view section, std::string_view key, int def);
// Held to `range`, as TIniFile::ReadInteger with a range.
int ReadMainIniInteger(std::string_view section, std::string_view key, int def, TIntRange range);
bool WriteMainIniBool(std::string_view section, std::string_view key, bool value);
bool WriteMainIniInteger(std::string_view section, std::string_view key, int value);

// Lists of texts in QV.INI, one list a section: keys "0" .. "n-1", "last item"
// (n-1) and "Sorted".
struct TIniList {
    std::vector<std::string> items;
    bool sorted = false;
};
// The stored list; reading stops quietly at the first item that is missing.
TIniList ReadIniList(std::string_view section);
// Appends the stored items to `items`; returns the stored Sorted flag.
bool AppendIniList(std::string_view section, std::vector<std::string>& items);
// Replaces the whole section with the list.
bool WriteIniList(std::string_view section, const std::vector<std::string>& items, bool sorted);
// Puts `item` first (removing an equal one, compared without regard to case),
// rewrites "0" .. "n-1" and "last item"; keeps "Sorted" and erases nothing.
bool AddToIniList(std::string_view section, std::string_view item);

// [paths] of QV.INI. A stored path is handed out with "/" separators.
std::string ReadIniPath(std::string_view key);
bool WriteIniPath(std::string_view key, std::string_view folder);

// A font as the ini files keep it; the windows turn it into their own font.
struct TFontSettings {
    std::string name = "Tahoma";
    int size = 7;
    int32_t color = 0;  // Windows colour integer 0x00BBGGRR
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strike_out = false;
};
// Reads fontName, fontsize, fontColor (default: the font's current colour),
// italic, bold, underline and strikeOut of QV.INI [section]; the style is set
// from the flags alone, each false when missing.
void LoadFontFromIni(TFontSettings& font, std::string_view section);
// Writes fontName, fontSize, fontColor, italic, bold, underline and strikeOut
// of QV.INI [section] in one write, so a failed write leaves the stored font
// whole; false on failure.
bool SaveFontToIni(const TFontSettings& font, std::string_view section);
