// process_launch.cpp — see process_launch.h.
#include "platform/process_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

// Starts other programs with posix_spawn, puts a failed start into words and collects the exit
// status of a started one. A launch yields either a pid or an errno value: the error goes to
// LaunchFailureText, the pid to one of WaitForProgram or ReapWhenDone, not both, because a child's
// status can be collected only once. The child gets this process's environment as it stands.
extern char** environ;

namespace platform {

namespace {

std::string ReasonWords(int error) {
    switch (error) {
        case ENOENT: return "File not found";
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return "Path not found";
        case EACCES:
        case EPERM: return "Access denied: the file may not be run";
        case ENOEXEC: return "The file is not a program this system can run";
        case ETXTBSY: return "The file is being written and cannot be run";
        case ENOMEM: return "Insufficient memory";
        case EAGAIN: return "Too many programs are running";
        case E2BIG: return "The program's arguments are too long";
        case EISDIR: return "The path is a folder, not a program";
        default: break;
    }
    char text[256] = {};
    // The GNU form answers its own text, which may not be the buffer.
    const char* words = ::strerror_r(error, text, sizeof text);
    return "The system refused to start it (" + std::string(words ? words : "error") + ", error " +
           std::to_string(error) + ")";
}

}  // namespace

std::string LaunchFailureText(const std::filesystem::path& program, int error,
                              const std::filesystem::path& first_folder) {
    const std::string path = program.string();
    std::string text = ReasonWords(error) + ": \"" + path + "\"";
    // The same slash test picks the PATH search in LaunchProgram, so the two must stay alike for
    // the text to be true. For "tool" with first folder "/opt" it adds: (looked for in "/opt" and
    // on the system's search path).
    if (path.find('/') == std::string::npos) {
        text += " (looked for ";
        if (!first_folder.empty()) text += "in \"" + first_folder.string() + "\" and ";
        text += "on the system's search path)";
    }
    return text + ".";
}

TLaunchResult LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    TLaunchResult result;
    const std::string path = program.string();
    if (path.empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char*> argv;
    // Two more than the arguments: the program's own name in front and the closing null pointer.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Descriptors of ours are opened close-on-exec, so the child gets only
    // the standard streams.
    const bool search = path.find('/') == std::string::npos;
    const int rc = search ? ::posix_spawnp(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ)
                          : ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    // The spawn calls return the error number itself, so errno is not read here.
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.pid = pid;
    return result;
}

int WaitForProgram(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r;
    // A signal handled during the wait ends waitpid with EINTR while the child still runs, so the
    // wait is resumed.
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The detached thread blocks in waitpid until the child ends, so no zombie stays and the caller
// goes on at once; the exit code is dropped.
void ReapWhenDone(pid_t pid) {
    if (pid <= 0) return;
    std::thread([pid] { WaitForProgram(pid); }).detach();
}

}  // namespace platform
