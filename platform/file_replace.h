// file_replace.h — writing a file whole: the new content goes to a temporary
// file beside the target, is flushed to disk, renamed over the target, and the
// folder is flushed too, so after a crash or a power cut the target is either
// the old file or the new one, whole. Every writer of a whole file goes
// through here.
// Temporary files carry one name of their own, ".<name>~qvtmp.<host>.<pid>.XXXXXX",
// naming the machine and process that made them, so that start-up can remove
// those that a killed save left behind and never touch anything else.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who may read the file a replacement makes. The temporary file is created
// with these rights, so its content is never open to more people than the
// finished file's is, not even while it is written.
enum class TFileAccess {
    kAsBefore,          // the old file's rights; a new file's those the user's mask gives
    kOwnerOnly,         // a file that can hold a secret (a password): read and written by its owner alone
    kOwnerOnlyProgram,  // the same for a program its owner runs
};

// One replacement of `target`. A symbolic link is followed, so the file it
// names is the one replaced; the new file has the rights `access` asks for. A file its owner made read-only,
// or one this user may not write, is not replaced, whoever runs the program.
// Left without Commit, the temporary file goes.
class TFileReplacement {
public:
    explicit TFileReplacement(const std::filesystem::path& target, TFileAccess access = TFileAccess::kAsBefore);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Whether the temporary file was made (else Error says why).
    bool IsOpen() const { return fd_ >= 0; }
    // The open temporary file, for writers that write to a descriptor.
    int Descriptor() const { return fd_; }
    // Its path, for writers that fill a file by its name (an archive, a database).
    const std::string& TempPath() const { return temp_; }
    // Appends all of `data`; false (and Error) when the disk refuses it.
    bool Write(std::string_view data);
    // Flushes and closes the temporary file, renames it over the target and
    // flushes the folder. False when any step fails: before the rename the
    // temporary file goes and the target stays as it was; only a failed flush
    // of the folder leaves the new content in place, not yet sure to survive
    // a power cut.
    bool Commit();
    // The same for a target that must not exist yet: false, touching nothing,
    // when a file of its name appeared meanwhile (Error: "File exists").
    bool CommitNew();
    // Why the last step failed, as the system says it ("No space left on device").
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& why);
    bool Finish(bool replace);
    std::filesystem::path target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    bool failed_ = false;
};

// Replaces `target` with `data` as above. On failure `error` (when given)
// receives the reason.
bool ReplaceFileContents(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr,
                         TFileAccess access = TFileAccess::kAsBefore);

// The rights a replacement with `access` gives a file whose rights are now
// `old_mode` (-1: a new file), the user's mask applied where it decides.
mode_t ReplacementMode(TFileAccess access, int old_mode);

// For tests: told of every temporary file right after its creation, with the
// rights the system gave it then (read from its descriptor), before anything
// is written to it. Returns the watch it replaces.
using TPartFileWatch = void (*)(const std::string& temp_path, mode_t mode_at_creation);
TPartFileWatch SetPartFileWatch(TPartFileWatch watch);

// Keeps a copy of `file` beside it, under the first free name of
// "<name>.bak", "<name>.bak2", ... (an older copy is never replaced), on disk
// before this returns. The copy's path, or empty (and why, in `error`) when
// no copy could be made.
std::filesystem::path KeepCopyBeside(const std::filesystem::path& file, std::string* error = nullptr);

// Whether a file name is one of our temporary files.
bool IsReplacementTempName(std::string_view file_name);

// Removes our temporary files in `folders` and the folders under them, down
// to `depth` levels (0: the folders themselves; kAnyDepth: every level), that
// no live process of this system owns: made on this machine by a process that
// is gone, and last written before this process started. Nothing else is
// touched; links to folders are not followed. Returns how many were removed.
// The first replacement in a folder in a run does the same for that folder.
inline constexpr int kAnyDepth = -1;
int RemoveStaleTempFiles(const std::vector<std::filesystem::path>& folders, int depth);

}  // namespace platform
