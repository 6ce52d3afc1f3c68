// qv_ini_file.h — an option store bound to one section of one ini file (the
// studies keep their options in QvDesk.Ini [StudyOptions]): made for one
// command and dropped at its end. Callers open it around each batch of reads
// or writes and close it afterwards; the file itself is read and written
// fresh by every access, so a file edited between two batches is seen as it
// now is. Besides plain strings and booleans it reads and writes the study
// options through their option descriptors; a missing or garbled value reads
// as the descriptor's default and never raises.
#pragma once
#include "core/ini_access.h"

#include <cstdint>
#include <string>
#include <string_view>

// How a study option is stored.
enum : uint8_t {
    kOptionInteger = 0,   // a whole number
    kOptionBool = 1,      // "1" or "0"
    kOptionPercent = 3,   // a whole number shown with "%": "%" and blanks go before writing
    kOptionTenths = 4,    // a real; its default is Default x 0.1, written with one decimal
};

// One study option: its kind, its key in the store's section (at most 26
// characters) and its default.
struct TOptionDescriptor {
    uint8_t Kind = kOptionInteger;
    const char* Key = "";
    int32_t Default = 0;
};

class TQVIniFile {
public:
    TQVIniFile(std::string section, std::string file_name)
        : section_(std::move(section)), ini_(std::move(file_name)) {}
    const std::string& Section() const { return section_; }
    const std::string& FileName() const { return ini_.FileName(); }

    // A batch of reads or writes; TQVIniBatch pairs them.
    void Open() { open_ = true; }
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    // Empty when missing.
    std::string ReadString(const std::string& key) const { return ini_.ReadString(section_, key, ""); }
    void WriteString(const std::string& key, const std::string& value) const { ini_.WriteString(section_, key, value); }
    // False when missing.
    bool ReadBool(const std::string& key) const { return ini_.ReadBool(section_, key, false); }
    void WriteBool(const std::string& key, bool value) const { ini_.WriteBool(section_, key, value); }

    // ---- through option descriptors ----
    // The whole number under the key; the default when missing or not a
    // whole number ("25%" reads as the default).
    int32_t ReadOptionInteger(const TOptionDescriptor& option) const;
    // The text under the key; when missing the default's text: for kind 4
    // Default x 0.1 with one decimal ("0.5" for 5), else the integer.
    std::string ReadOptionText(const TOptionDescriptor& option) const;
    // The text as for kind 4, read leniently as a number; a text that is not
    // one reads as Default x 0.1.
    float ReadOptionReal(const TOptionDescriptor& option) const;
    // True only when the text is exactly "1".
    bool ReadOptionBool(const TOptionDescriptor& option) const;
    // Kind 3 loses every "%" and blank first.
    void WriteOptionText(const TOptionDescriptor& option, std::string_view text) const;
    void WriteOptionInteger(const TOptionDescriptor& option, int32_t value) const;
    // A dialog control's text as it is (no percent stripping), written only
    // inside a batch; the dialogs' WriteOptionControl ends here.
    void WriteOptionControlText(const TOptionDescriptor& option, std::string_view text) const;

private:
    std::string section_;
    TIniFile ini_;
    bool open_ = false;
};

// Opens a store for the scope of a batch and closes it however the scope ends.
class TQVIniBatch {
public:
    explicit TQVIniBatch(TQVIniFile& store) : store_(store) { store_.Open(); }
    ~TQVIniBatch() { store_.Close(); }
    TQVIniBatch(const TQVIniBatch&) = delete;
    TQVIniBatch& operator=(const TQVIniBatch&) = delete;

private:
    TQVIniFile& store_;
};

// "1" when checked, else "0".
inline const char* CheckBoxOptionText(bool checked) { return checked ? "1" : "0"; }
