// process_launch.cpp — see process_launch.h.
#include "platform/process_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

TLaunchResult LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    TLaunchResult result;
    const std::string path = program.string();
    if (path.empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char*> argv;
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
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void ReapWhenDone(pid_t pid) {
    if (pid <= 0) return;
    std::thread([pid] { WaitForProgram(pid); }).detach();
}

}  // namespace platform
