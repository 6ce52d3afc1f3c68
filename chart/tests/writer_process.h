// writer_process.h — another program at work on a file, for the tests of
// automatic update: a child process that holds a file open (for reading or
// for writing, with or without a lock) until it is stopped, or one that
// appends lines to a file one at a time, opening and closing the file for
// each, with a pause before each. Between fork and exit the child makes
// system calls only.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

class TWriterProcess {
public:
    enum class THold {
        kRead,              // open for reading
        kWrite,             // open for appending
        kWriteRangeLocked,  // open for writing, a byte-range lock for writing on the whole file
        kReadFileLocked,    // open for reading, a whole-file lock for writing
    };

    TWriterProcess() = default;
    TWriterProcess(const TWriterProcess&) = delete;
    TWriterProcess& operator=(const TWriterProcess&) = delete;
    TWriterProcess(TWriterProcess&& other) noexcept { *this = std::move(other); }
    TWriterProcess& operator=(TWriterProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }
    ~TWriterProcess() { Stop(); }

    // A child holding `path` as `hold` says; returns once it holds it (false
    // when it could not).
    bool Hold(const std::string& path, THold hold) {
        int ready[2];
        if (::pipe(ready) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int mode = hold == THold::kWrite ? O_WRONLY | O_APPEND : hold == THold::kWriteRangeLocked ? O_RDWR : O_RDONLY;
            const int fd = ::open(path.c_str(), mode);
            bool ok = fd >= 0;
            if (ok && hold == THold::kWriteRangeLocked) {
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                ok = ::fcntl(fd, F_SETLK, &fl) == 0;
            }
            if (ok && hold == THold::kReadFileLocked) ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            const char answer = ok ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        ssize_t n;
        do n = ::read(ready[0], &answer, 1);
        while (n < 0 && errno == EINTR);
        ::close(ready[0]);
        return pid_ > 0 && n == 1 && answer == 'y';
    }

    // A child appending `lines` to `path` in turn, each after a pause of
    // `pauses_ms` (taken in turn, again from the first when they run out).
    void Append(const std::string& path, const std::vector<std::string>& lines, const std::vector<int>& pauses_ms) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int ms = pauses_ms.empty() ? 0 : pauses_ms[i % pauses_ms.size()];
            struct timespec pause {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
            while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
            }
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0) ::_exit(1);
            const std::string& line = lines[i];
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
            ::close(fd);
        }
        ::_exit(0);
    }

    // True while the child has not ended.
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};
