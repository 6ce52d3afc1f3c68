// The per-user local channel: messages arrive whole and in order, one owner
// at a time, a socket left behind is taken over, and a send to nobody fails.
#include "platform/local_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string LocalChannelTestName(const char* what) { return std::string("qv test ") + what + std::to_string(::getpid()); }

}  // namespace

TEST(LocalChannel, CarriesMessagesWholeAndInOrder) {
    const std::string name = LocalChannelTestName("order");
    platform::TLocalChannel channel(name);
    ASSERT_TRUE(channel.IsOpen()) << channel.Error();
    EXPECT_NE(channel.Path().find("qv-channel-qv_test_order"), std::string::npos) << channel.Path();
    std::string got;
    EXPECT_FALSE(channel.Receive(got)) << "nothing waits";
    const std::string binary("\x01\x00\x02\x00", 4);
    for (const std::string& m : {std::string("first"), binary, std::string()}) EXPECT_TRUE(platform::SendToLocalChannel(name, m));
    for (const std::string& m : {std::string("first"), binary, std::string()}) {
        ASSERT_TRUE(channel.Receive(got));
        EXPECT_EQ(got, m);
    }
    // Too long to send whole: refused by the sender.
    int error = 0;
    EXPECT_FALSE(platform::SendToLocalChannel(name, std::string(platform::TLocalChannel::kMaxMessage + 1, 'x'), &error));
    EXPECT_EQ(error, EMSGSIZE);
}

TEST(LocalChannel, OneOwnerAtATimeAndStaleSocketsTakenOver) {
    const std::string name = LocalChannelTestName("owner");
    std::string path;
    {
        platform::TLocalChannel first(name);
        ASSERT_TRUE(first.IsOpen());
        path = first.Path();
        platform::TLocalChannel second(name);
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(second.Error(), EADDRINUSE);
        EXPECT_TRUE(platform::SendToLocalChannel(name, "to the first"));
    }
    int error = 0;
    EXPECT_FALSE(platform::SendToLocalChannel(name, "nobody", &error));
    EXPECT_NE(error, 0);
    // A socket file whose owner died without removing it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // the file stays
    }
    platform::TLocalChannel again(name);
    EXPECT_TRUE(again.IsOpen()) << again.Error();
}
