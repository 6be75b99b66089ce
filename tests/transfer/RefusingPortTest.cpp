// The port the tests hand out as "no server here": a client is turned away,
// and while the test holds the port no server can take it, not even one that
// asks for address reuse as the test servers do.
#include "tests/transfer/TestServers.h"

#include <cerrno>

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A socket that is closed when the test ends, however it ends.
struct OwnedSocket {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ~OwnedSocket() {
    if (fd >= 0) close(fd);
  }
};

TEST(RefusingPort, TurnsClientsAwayAndNoServerCanTakeIt) {
  const transfertest::RefusingPort refusing;
  ASSERT_GT(refusing.Port(), 0);
  const sockaddr_in address = Loopback(refusing.Port());

  OwnedSocket server;
  const int reuse = 1;
  ASSERT_EQ(setsockopt(server.fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse), 0);
  const int bound = bind(server.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  EXPECT_EQ(bound, -1) << "another server took the held port";
  EXPECT_EQ(bindError, EADDRINUSE);
  if (bound == 0) listen(server.fd, 1);  // so that the client below shows whom it would reach

  OwnedSocket client;
  const int connected = connect(client.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int connectError = errno;
  EXPECT_EQ(connected, -1) << "a client of the held port reached a server";
  EXPECT_EQ(connectError, ECONNREFUSED);
}

}  // namespace
