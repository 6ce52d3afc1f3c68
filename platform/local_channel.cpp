// local_channel.cpp — see local_channel.h.
#include "platform/local_channel.h"

#include "platform/named_mutex.h"
#include "platform/program_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The socket address of a path; false when the path does not fit.
bool ChannelAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its closing NUL, so one exactly as long as sun_path is refused too;
    // the copy below takes size() + 1 bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a program owns the socket at the address (it accepts a connection).
bool ChannelOwned(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;  // cannot tell: never take over
    // ECONNREFUSED means the file is there but no socket is bound to it, and ENOENT that the file
    // is gone. Any other failure counts as owned, since the caller unlinks the file on a false
    // answer.
    const bool owned = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                       (errno != ECONNREFUSED && errno != ENOENT);
    ::close(probe);
    return owned;
}

}  // namespace

std::filesystem::path LocalChannelPath(std::string_view name) {
    const auto folder = RuntimeFolder();
    if (folder.empty()) return {};
    return folder / ("qv-channel-" + SafeRuntimeName(name) + ".sock");
}

TLocalChannel::TLocalChannel(std::string_view name) {
    path_ = LocalChannelPath(name).string();
    sockaddr_un address;
    if (!ChannelAddress(path_, address)) {
        error_ = path_.empty() ? ENOENT : ENAMETOOLONG;
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    auto bind_path = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bind_path();
    // bind reports EADDRINUSE for any existing file at the path, also one whose program is dead,
    // so only the probe can tell the two apart.
    if (!bound && errno == EADDRINUSE && !ChannelOwned(address)) {
        // Left behind by a program that ended without removing it.
        ::unlink(path_.c_str());
        bound = bind_path();
    }
    if (!bound) {
        error_ = errno;
        ::close(fd);
        return;
    }
    // Set only after a successful bind. The destructor relies on this: an object that was refused
    // the name has fd_ at -1 and so never unlinks the real owner's socket file.
    fd_ = fd;
}

TLocalChannel::~TLocalChannel() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
}

bool TLocalChannel::Receive(std::string& message, bool* truncated) {
    if (fd_ < 0) return false;
    std::vector<char> buffer(kMaxMessage);
    // With MSG_TRUNC recv returns the message's full length, not the bytes copied. A message of
    // 70000 bytes gives n = 70000, so `truncated` becomes true and the first 65536 bytes are kept.
    // An empty message gives 0 and still counts as received.
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) return false;
    const auto size = static_cast<std::size_t>(n);
    if (truncated) *truncated = size > buffer.size();
    message.assign(buffer.data(), std::min(size, buffer.size()));
    return true;
}

bool SendToLocalChannel(std::string_view name, std::string_view message, int* error) {
    auto fail = [error](int e) {
        if (error) *error = e;
        return false;
    };
    sockaddr_un address;
    const std::string path = LocalChannelPath(name).string();
    if (!ChannelAddress(path, address)) return fail(path.empty() ? ENOENT : ENAMETOOLONG);
    if (message.size() > TLocalChannel::kMaxMessage) return fail(EMSGSIZE);
    // Unlike the owner's socket this one blocks, so a send can wait while the owner's queue is
    // full.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(errno);
    const ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved before close, which may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (sent < 0 || static_cast<std::size_t>(sent) != message.size()) return fail(sent < 0 ? e : EIO);
    if (error) *error = 0;
    return true;
}

}  // namespace platform
