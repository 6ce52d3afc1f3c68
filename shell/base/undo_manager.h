// undo_manager.h — numbered undo copies of one window's state.
// Each copy is an XML file in a folder of the running process inside the
// user's own temporary folder (owner-only, owner-checked), so no other user
// can read, plant or remove them, two running copies of the program never
// touch each other's files, and the folders of processes that have ended are
// removed at the next start.
#pragma once
#include <filesystem>
#include <string>

class TUndoManager {
public:
    // `user_folder` is the user's own temporary folder; empty means the
    // program's (UserTempFolder). Without one no copies can be taken.
    explicit TUndoManager(const std::filesystem::path& user_folder = {});

    void Clear() { count_ = 0; }
    std::string FileName(int number) const;
    // The file for the next copy; counts it. Empty, and nothing counted, when
    // there is no folder to keep copies in.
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

// The folder of this process's undo copies under `user_folder` (empty: the
// program's), made when missing; empty when it cannot be had as a folder of
// this user's own.
std::filesystem::path UndoFolder(const std::filesystem::path& user_folder = {});

// Removes the undo folders left by earlier runs whose process has ended. Only
// real folders of this user whose name is exactly the prefix and a process
// number go; links, other owners' entries, names that are not a number (or
// overflow one) and folders of running processes stay.
void DeleteUndoFiles(const std::filesystem::path& user_folder = {});
