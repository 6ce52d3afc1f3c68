// qv_desk_ini.h — QvDesk.Ini, the drawing tools' settings file in the base
// folder, and the row format of its ratio and count sets. Every load or save
// of a set or option record makes one TQvDeskIni, works and drops it; nothing
// is cached, so a value a dialog writes is what the next tool reads.
//
// Two kinds of switch live in this file: ini Booleans ("1"/"0", read as
// integers) and text switches compared exactly, with case ("True", "Up",
// "Tics", ...), which older tools wrote and still read. Which keys are which
// is decided by each set; this class only offers both.
#pragma once
#include "core/ini_access.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRatioList;
class TCountsList;
struct TCountEntry;

class TQvDeskIni {
public:
    TQvDeskIni();  // base folder + "QvDesk.Ini"
    const std::string& Path() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    // Held to the range its dialog allows (TIniFile's ranged read).
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def, TIntRange range) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // "." or "," as separator; a text that is not a number gives `def`.
    float ReadFloat(const std::string& section, const std::string& key, float def) const;
    // True only when the text (default `def`) is exactly `on`, with case.
    bool ReadSwitch(const std::string& section, const std::string& key, const std::string& def,
                    const std::string& on) const;
    // True only when the stored text is exactly "Yes"; default "No".
    bool ReadYesNo(const std::string& section, const std::string& key) const;
    // A name of at most 31 characters (longer texts are cut at a character).
    std::string ReadShortText(const std::string& section, const std::string& key,
                              const std::string& def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, int32_t value) const;
    void WriteBool(const std::string& section, const std::string& key, bool value) const;
    void WriteFloat(const std::string& section, const std::string& key, float value) const;
    void WriteYesNo(const std::string& section, const std::string& key, bool value) const;

    // Empties `list`, then reads `rows` ratio rows "R1".. of the section with
    // their "Color"N (default 0) and "Width"N (default 1). A missing row text
    // defaults to the N-th of `defaults` when it has more than one entry,
    // else to the N-th built-in ratio for N up to 9, else to disabled 0. A
    // damaged row text takes that default too and is noted in the log.
    void LoadRatioRows(TRatioList& list, const std::string& section, int rows,
                       const std::vector<std::string>& defaults = {}, bool gann = false) const;
    // Row n (1-based) of a count set: its "R"n text as ReadCountEntry reads
    // it; a missing text is the section's default (CountDefaultsOf, disabled),
    // and so is a damaged one, which is noted in the log. The one reading of
    // a count row: the tools' sets and the count dialogs both use it.
    TCountEntry ReadCountRow(const std::string& section, int n) const;
    // Empties `list`, then reads the 36 rows of a count set with ReadCountRow
    // and their "Color"N (default 0) and "Width"N (default 1).
    void LoadCountRows(TCountsList& list, const std::string& section) const;

    // "R"+N of every row, nothing else.
    void SaveRatioRows(const TRatioList& list, const std::string& section) const;
    void SaveCountRows(const TCountsList& list, const std::string& section) const;

private:
    std::string path_;
};

// "1," or "0," and the ratio with 3 decimals and "." ("0,0.500").
std::string FormatRatioEntry(bool enabled, float ratio);
// "1," or "0," and the count in decimal.
std::string FormatCountEntry(bool enabled, int32_t count);
// The first 31 characters of a name, never cutting a character in two.
std::string ShortText31(std::string_view text);

// Tells the log that row `key` of `section` in the file at `path` holds the
// damaged `text` and that `used` stands in for it. Every reader of a set's
// rows tells through here, and a dialog reads the rows its tool has just
// read: each damaged text is told once while the file stands as it is (a
// new writing of the file may damage it anew, and is told again).
void TellDamagedRow(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& text, const std::string& used);
