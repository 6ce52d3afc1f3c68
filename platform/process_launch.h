// process_launch.h — starting another program with its arguments handed over
// as they are: no shell is involved, so no text in an argument is ever read
// as a command.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct TLaunchResult {
    pid_t pid = -1;
    int error = 0;  // errno of the failure, 0 on success
    bool Ok() const { return pid > 0; }
};

// Starts `program` (a path; a bare name is looked up on PATH) with `args`
// (without the program's own name). The program inherits no open file of ours
// beyond the standard streams.
TLaunchResult LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

// Why `program` could not be started (errno `error`), in words and with the
// program's path, as every launch of another program tells it:
// "File not found: \"/opt/qv/bin/Folimar5\"." A bare name was looked for
// on the system's search path (after `first_folder`, when given), and the
// text says so.
std::string LaunchFailureText(const std::filesystem::path& program, int error,
                              const std::filesystem::path& first_folder = {});

// Waits for a started program; its exit code, or -1 when it did not exit normally.
int WaitForProgram(pid_t pid);

// Lets a started program finish on its own: nothing is left behind when it ends.
void ReapWhenDone(pid_t pid);

}  // namespace platform
