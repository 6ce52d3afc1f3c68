// local_channel.h — a channel that programs of one user share by name: the
// bridge's "QV_BAR_UPDATE" messages, a program's single-instance channel. It
// is a datagram socket in the user's runtime folder (mode 0700, so no other
// user reaches it); each send is one message, delivered whole or not at all.
// One program owns a name at a time: a second owner is refused while the
// first lives, and a socket left behind by a program that died is taken over.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The socket file of a channel name; empty when the runtime folder cannot be had.
std::filesystem::path LocalChannelPath(std::string_view name);

class TLocalChannel {
public:
    // The largest message; longer ones arrive cut and are reported as such.
    static constexpr std::size_t kMaxMessage = 65536;

    // Owns the channel of that name; IsOpen() false with Error() (an errno
    // value) when it could not: EADDRINUSE while another program owns it.
    explicit TLocalChannel(std::string_view name);
    ~TLocalChannel();
    TLocalChannel(const TLocalChannel&) = delete;
    TLocalChannel& operator=(const TLocalChannel&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Error() const { return error_; }
    // Readable when a message waits (for the caller's event loop).
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

    // The next waiting message without waiting; false when none waits.
    // `truncated` is set when the message was longer than kMaxMessage.
    bool Receive(std::string& message, bool* truncated = nullptr);

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// Sends one message to the channel of that name; false (with `error` set to
// an errno value when given) when nobody owns it or it could not be sent.
bool SendToLocalChannel(std::string_view name, std::string_view message, int* error = nullptr);

}  // namespace platform
