// qv_ini_file.h — an option store bound to one section of one ini file (the
// studies keep their options in QvDesk.Ini [StudyOptions]): made for one
// command and dropped at its end; every read or write opens the file, works
// and closes it.
#pragma once
#include "core/ini_access.h"

#include <string>

class TQVIniFile {
public:
    TQVIniFile(std::string section, std::string file_name)
        : section_(std::move(section)), ini_(std::move(file_name)) {}
    const std::string& Section() const { return section_; }
    const std::string& FileName() const { return ini_.FileName(); }

    // Empty when missing.
    std::string ReadString(const std::string& key) const { return ini_.ReadString(section_, key, ""); }
    void WriteString(const std::string& key, const std::string& value) const { ini_.WriteString(section_, key, value); }
    // False when missing.
    bool ReadBool(const std::string& key) const { return ini_.ReadBool(section_, key, false); }
    void WriteBool(const std::string& key, bool value) const { ini_.WriteBool(section_, key, value); }

private:
    std::string section_;
    TIniFile ini_;
};
