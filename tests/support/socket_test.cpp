// Local TCP helpers; everything stays on 127.0.0.1.
#include "util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support_test_helpers.h"

namespace {

// localSockListen takes the port by reference. Passing 0 lets the system choose a free port, and
// the chosen port is written back, so the test can check it is positive.
TEST(LocalSocket, ListenOnPortZeroConnectAndExchangeALine)
{
    int listener = -1;
    int port = 0;
    ASSERT_EQ(localSockListen(listener, port), 0);
    ASSERT_GE(listener, 0);
    EXPECT_GT(port, 0);

    // Bound to the loopback address only, on the port reported.
    sockaddr_in addr;
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // INADDR_LOOPBACK is a host-order constant, so the address read back is converted with ntohl
    // before the comparison.
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(addr.sin_port), port);

    int client = -1;
    ASSERT_EQ(localSockConnect(client, port), 0);
    ASSERT_GE(client, 0);
    // The connect has already completed through the listener's backlog, so this accept returns the
    // server's end without blocking.
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    // No program started from here inherits them.
    EXPECT_EQ(fcntl(listener, F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(fcntl(client, F_GETFD), FD_CLOEXEC);

    // writeUnbufferedLine appends the newline and returns the bytes written: 17 characters plus
    // the newline gives 18.
    EXPECT_EQ(writeUnbufferedLine(client, "GET /cat HTTP/1.0"), 18);
    char buf[64];
    EXPECT_EQ(readUnbufferedLine(server, buf, sizeof buf), 18);
    EXPECT_STREQ(buf, "GET /cat HTTP/1.0\n");

    EXPECT_EQ(writeUnbufferedLine(server, "HTTP/1.0 200 OK"), 16);
    // The server closes before the client reads, so the reply is followed by end of file on the
    // client side.
    close(server);
    EXPECT_EQ(readUnbufferedLine(client, buf, sizeof buf), 16);
    EXPECT_STREQ(buf, "HTTP/1.0 200 OK\n");
    // A return of 0 marks end of file and is distinct from the -1 of a failed read.
    EXPECT_EQ(readUnbufferedLine(client, buf, sizeof buf), 0); // peer closed

    close(client);
    close(listener);
}

TEST(LocalSocket, ConnectWhereNothingListensIsReported)
{
    // A port that was just free: listen, note it, close.
    int listener = -1;
    int port = 0;
    ASSERT_EQ(localSockListen(listener, port), 0);
    close(listener);

    ErrorRecorder rec;
    // fd is preset to a non-negative value so the check below shows that failure itself stores -1.
    int fd = 12345;
    // localSockConnect returns 1 on failure and 0 on success.
    EXPECT_EQ(localSockConnect(fd, port), 1);
    EXPECT_EQ(fd, -1);
    // The ErrorRecorder collects the reports made while it lives; one failed connect makes exactly
    // one report.
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0],
        "connect failed on port " + std::to_string(port) + ": " + std::strerror(ECONNREFUSED));
    EXPECT_EQ(last_error_code(), ECONNREFUSED);
}

TEST(LocalSocket, PortsOutsideTheRangeAreRefused)
{
    ErrorRecorder rec;
    int fd = 7;
    // 70000 lies above 65535, the largest TCP port.
    EXPECT_EQ(localSockConnect(fd, 70000), 1);
    EXPECT_EQ(fd, -1);

    // -1 lies below the range. Only 0 asks for any port.
    int port = -1;
    EXPECT_EQ(localSockListen(fd, port), 1);
    // Each refused call makes one report, which gives two in all.
    EXPECT_EQ(rec.messages().size(), 2u);
    if (fd >= 0)
        close(fd); // a socket made before the failure is the caller's
}

TEST(LocalSocket, BindFailureLeavesTheSocketToTheCaller)
{
    int first = -1, port = 0;
    ASSERT_EQ(localSockListen(first, port), 0);

    ErrorRecorder rec;
    int second = -1;
    // localSockListen may write to its port argument, so a copy is passed and port keeps the first
    // listener's number.
    int samePort = port;
    EXPECT_EQ(localSockListen(second, samePort), 1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], std::string("bind: ") + std::strerror(EADDRINUSE));
    // After bind fails, the socket that was already made is handed back open, and the caller must
    // close it.
    EXPECT_GE(second, 0);
    close(second);
    close(first);
}

} // namespace
