// relaybox_writer.cpp — the trading platform's side of the bridge for the
// tests: takes the named mutex, writes one bar into a slot of the shared
// table byte by byte as the slot layout says, and sends (kind, slot) to the
// channel. Arguments: shared memory name, mutex name, channel name, slot,
// kind, chart key, date (YYYMMDD), time (HHMM).
#include "platform/local_channel.h"
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PutU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutF32(unsigned char* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) return 2;
    const size_t size = 51 * 104;
    const int fd = ::shm_open(argv[1], O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0) return 3;
    auto* table = static_cast<unsigned char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ::close(fd);
    if (table == MAP_FAILED) return 4;
    const int slot = std::atoi(argv[4]);
    const int kind = std::atoi(argv[5]);
    platform::TNamedMutex mutex(argv[2]);
    if (!mutex.Lock(5000)) return 5;
    unsigned char* s = table + slot * 104;
    std::memset(s, 0, 104);
    std::memcpy(s + 4, "beta", 4);
    std::memcpy(s + 30, "D", 1);
    std::memcpy(s + 36, argv[6], std::min<size_t>(std::strlen(argv[6]), 26));
    PutF32(s + 64, 55.25f);
    PutF32(s + 68, 57.0f);
    PutF32(s + 72, 54.0f);
    PutF32(s + 76, 56.5f);
    PutF32(s + 80, 1234.0f);
    PutU32(s + 88, static_cast<uint32_t>(std::atoi(argv[7])));
    PutU32(s + 92, static_cast<uint32_t>(std::atoi(argv[8])));
    mutex.Unlock();
    std::string message(8, '\0');
    PutU32(reinterpret_cast<unsigned char*>(message.data()), static_cast<uint32_t>(kind));
    PutU32(reinterpret_cast<unsigned char*>(message.data()) + 4, static_cast<uint32_t>(slot));
    const bool sent = platform::SendToLocalChannel(argv[3], message);
    ::munmap(table, size);  // the table stays for the library's side
    return sent ? 0 : 6;
}
