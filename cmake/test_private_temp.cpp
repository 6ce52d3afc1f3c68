// test_private_temp.cpp — compiled into every test program: the program runs
// with a temporary folder of its own. Some of what the suite keeps under the
// system's temporary folder goes by a fixed name, to be found by the next
// instance of the program (the copied chart a paste reads) or by name (an
// e-mailed picture, the runtime folder's locks where no runtime folder is
// given); test programs run side by side (the shards of one program beside
// other programs), and one must never paste or lock what another left there.
// The folder goes when the program ends; a child forked from it leaves it
// alone. Unless a folder is given, it lies in memory where the machine has
// a memory file system with room to spare: the tests write, sync and read
// back thousands of small folders, which on a disk busy with other work
// (a build beside the tests) wait on every sync.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The memory file system when it is there, writable, and has at least
// 2 GiB free (a container's is often a few megabytes); else the system's
// temporary folder.
std::string DefaultParent() {
    const char* memory = "/dev/shm";
    struct statvfs room {};
    if (::access(memory, W_OK | X_OK) == 0 && ::statvfs(memory, &room) == 0 &&
        static_cast<unsigned long long>(room.f_bavail) * room.f_frsize >= (2ULL << 30))
        return memory;
    return "/tmp";
}

class TPrivateTemp {
public:
    TPrivateTemp() {
        const char* given = std::getenv("TMPDIR");
        // A short name: some files hold a path of a few dozen characters.
        std::string pattern = (given && *given ? std::string(given) : DefaultParent()) + "/qv-XXXXXX";
        if (const char* made = ::mkdtemp(pattern.data())) {
            dir_ = made;
            // Open to everyone with the sticky bit, as the system's own is:
            // tests that act as another user reach their files there.
            ::chmod(made, 01777);
            ::setenv("TMPDIR", made, 1);
        }
    }
    ~TPrivateTemp() {
        if (dir_.empty() || ::getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TPrivateTemp(const TPrivateTemp&) = delete;
    TPrivateTemp& operator=(const TPrivateTemp&) = delete;

private:
    std::string dir_;
    pid_t owner_ = ::getpid();
};

// Before any other static object of the program may ask for the folder.
__attribute__((init_priority(101))) TPrivateTemp g_private_temp;

}  // namespace
