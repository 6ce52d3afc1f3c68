// relaybox_library.cpp — a bridge library for the tests: its table of 51
// slots of 104 bytes lives in the POSIX shared memory named by the
// environment variable QV_RELAYBOX_SHM, so another process can fill it.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {
constexpr size_t kRelayboxTableSize = 51 * 104;
void* relaybox_table = nullptr;
}  // namespace

extern "C" void GetDLLData(void** table) {
    if (!relaybox_table) {
        const char* name = std::getenv("QV_RELAYBOX_SHM");
        if (!name) return;
        const int fd = ::shm_open(name, O_RDWR | O_CREAT, 0600);
        if (fd < 0) return;
        if (::ftruncate(fd, kRelayboxTableSize) == 0) {
            void* p = ::mmap(nullptr, kRelayboxTableSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) relaybox_table = p;
        }
        ::close(fd);
    }
    *table = relaybox_table;
}
