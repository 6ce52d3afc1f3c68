// child_process_support.h — for tests that need what users' machines do: a
// second real process working on the same files, a process killed in the
// middle of a save, a disk that is full. The test program starts itself again
// to run one child test (a test that skips unless its environment names it a
// child), and a small tmpfs stands for a full disk where the test may mount one.
#pragma once
#include "platform/file_replace.h"
#include "platform/tests/test_wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace child_process {

// The whole content of a file (empty when it cannot be read).
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// The value of a child's setting, or empty in the test program itself.
inline std::string ChildSetting(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Starts this test program again running only the tests of `filter`, with
// `settings` added to its environment. The sharding of the parent run is not
// passed on, so the child's one test is not filtered away. With `output`, the
// child writes what it prints there rather than among the parent's lines.
inline pid_t StartSelf(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& settings,
                       const std::string& output = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("GTEST_", 0) == 0) continue;
        env.push_back(entry);
    }
    for (const auto& [k, v] : settings) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter_arg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filter_arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits up to `timeout` for the child; its exit code, -1 when it did not exit
// normally, -2 when it was still running (it is then killed).
inline int WaitChild(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Kills the child at once and reaps it.
inline void KillChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Starts the child test `filter` `rounds` times, each with `settings` and
// `ready_setting` naming the file `ready` it makes once its first save is
// done, and kills it at a random moment up to `within` after that; then
// `after_kill` looks at what the kill left.
inline void KillWhileSaving(const std::string& filter, std::vector<std::pair<std::string, std::string>> settings,
                            const std::string& ready_setting, const std::filesystem::path& ready, int rounds,
                            std::chrono::microseconds within, const std::function<void(int round)>& after_kill);

// Waits up to `timeout` for a file to appear.
inline bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout = std::chrono::milliseconds(kTestWaitMs)) {
    std::error_code ec;
    return WaitUntil([&] { return std::filesystem::exists(path, ec); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
                     static_cast<int>(timeout.count()));
}

inline void KillWhileSaving(const std::string& filter, std::vector<std::pair<std::string, std::string>> settings,
                            const std::string& ready_setting, const std::filesystem::path& ready, int rounds,
                            std::chrono::microseconds within, const std::function<void(int round)>& after_kill) {
    std::mt19937 random(12345);
    settings.emplace_back(ready_setting, ready.string());
    for (int round = 0; round < rounds; ++round) {
        std::error_code ec;
        std::filesystem::remove(ready, ec);
        const pid_t child = StartSelf(filter, settings);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitForFile(ready)) << "the saving child never got going";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % within.count()));
        KillChild(child);
        after_kill(round);
    }
}

// This machine's tag in our temporary files' names, as a save shows it (made
// in the system's temporary folder, so that no folder of the test counts as
// written into).
inline std::string TempFileHostTag() {
    platform::TFileReplacement probe(std::filesystem::temp_directory_path() / "qv_host_tag_probe");
    const std::string name = std::filesystem::path(probe.TempPath()).filename().string();
    const size_t at = name.find("~qvtmp.") + 7;
    return name.substr(at, name.find('.', at) - at);
}

// The number of a process of this machine that has ended.
inline pid_t GoneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// Leaves in `folder` the temporary file a save of `name` by process `pid` of
// this machine would have left had it been killed long before this process
// began; its path.
inline std::filesystem::path LeaveKilledSaveTemp(const std::filesystem::path& folder, const std::string& name,
                                                 pid_t pid, const std::string& suffix = "zzzzzz") {
    const std::filesystem::path path =
        folder / ("." + name + "~qvtmp." + TempFileHostTag() + "." + std::to_string(pid) + "." + suffix);
    std::ofstream(path) << "part of a save";
    const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), long_ago, 0);
    return path;
}

// A folder on a tmpfs of 64 KiB of its own that Fill() makes full: writes
// there fail as on a full disk, whoever the process runs as. Mounting needs
// the right to mount; Why() says what stood in the way when it was refused.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& name) {
        dir_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0) mounted_ = true;
        else why_ = std::string("a small tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~TSmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::filesystem::path& Folder() const { return dir_; }

    // Takes every free block: from now on no file there can grow.
    void Fill() {
        std::ofstream filler(dir_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace child_process
