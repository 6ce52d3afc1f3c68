// test_server_process.h — a local server for tests that talk to one (mail,
// file transfer): a Python script of Debian's packages run as a child
// process on 127.0.0.1, which writes its port to a file once it listens and
// stops when its standard input closes.
#pragma once
#include "platform/tests/test_wait.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class TTestServerProcess {
public:
    // Runs /usr/bin/python3 `script` with `args` and "--port-file <dir>/port";
    // Port() is 0 when it did not start or never listened.
    TTestServerProcess(const std::string& script, std::vector<std::string> args, const std::filesystem::path& dir) {
        const std::filesystem::path port_file = dir / "port";
        std::vector<std::string> all{"/usr/bin/python3", script};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("--port-file");
        all.push_back(port_file.string());
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        input_ = fds[1];
        if (rc != 0) {
            pid_ = 0;
            return;
        }
        // The server renames its port file into place once it listens; a
        // child that ended before that gives no port.
        bool ended = false;
        WaitUntil([&] {
            if (std::filesystem::exists(port_file)) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended = true;
                pid_ = 0;
            }
            return ended;
        });
        std::ifstream in(port_file);
        if (!ended) in >> port_;
    }
    ~TTestServerProcess() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    TTestServerProcess(const TTestServerProcess&) = delete;
    TTestServerProcess& operator=(const TTestServerProcess&) = delete;

    int Port() const { return port_; }

    // Whether Debian's python3 has the module the server needs.
    static bool HasModule(const std::string& module) {
        return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int port_ = 0;
};
