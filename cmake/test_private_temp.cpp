// test_private_temp.cpp — compiled into every test program: the program runs
// with a temporary folder of its own. Some of what the suite keeps under the
// system's temporary folder goes by a fixed name, to be found by the next
// instance of the program (the copied chart a paste reads) or by name (an
// e-mailed picture, the runtime folder's locks where no runtime folder is
// given); test programs run side by side (the shards of one program beside
// other programs), and one must never paste or lock what another left there.
// The folder goes when the program ends; a child forked from it leaves it
// alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TPrivateTemp {
public:
    TPrivateTemp() {
        const char* given = std::getenv("TMPDIR");
        // A short name: some files hold a path of a few dozen characters.
        std::string pattern = std::string(given && *given ? given : "/tmp") + "/qv-XXXXXX";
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
