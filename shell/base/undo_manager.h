// undo_manager.h — numbered undo copies of one window's state.
// Each copy is an XML file in a folder private to the running process, so
// two running copies of the program never touch each other's files, and the
// folders of processes that have ended are removed at the next start.
#pragma once
#include <filesystem>
#include <string>

class TUndoManager {
public:
    // `temp_folder` is the system's temporary folder; empty means the default.
    explicit TUndoManager(const std::filesystem::path& temp_folder = {});

    void Clear() { count_ = 0; }
    std::string FileName(int number) const;
    // The file for the next copy; counts it.
    std::string NextFile();
    // The file of the last copy, uncounting it; empty when there is none.
    std::string PreviousFile();
    bool CanUndo() const { return count_ > 0; }
    int Count() const { return count_; }
    const std::string& Stem() const { return stem_; }

private:
    std::string stem_;
    int count_ = 0;
};

// The folder of this process's undo copies under `temp_folder`.
std::filesystem::path UndoFolder(const std::filesystem::path& temp_folder = {});

// Removes the undo folders left by earlier runs whose process has ended;
// folders of running processes (another copy of the program) stay.
void DeleteUndoFiles(const std::filesystem::path& temp_folder = {});
