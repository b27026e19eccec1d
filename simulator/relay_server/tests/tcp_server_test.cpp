// The loopback listener: frames are answered in order on each connection, and a frame header
// announcing more than the protocol allows ends the connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "relay_server/relay_protocol.h"
#include "tcp_server.h"

namespace simulator::relay {
namespace {

using Bytes = std::vector<uint8_t>;

int Connect(uint16_t port) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  EXPECT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  return client;
}

Bytes Receive(int client, size_t count) {
  Bytes bytes(count);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = recv(client, bytes.data() + done, count - done, 0);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

TEST(TcpServerTest, AnswersFramesInOrderAndDropsAConnectionWithAnOversizedFrame) {
  TcpServer server;
  std::string error;
  ASSERT_TRUE(server.Listen(error)) << error;
  ASSERT_NE(server.port(), 0);
  std::thread serving([&server] {
    // Echoes the body with a one-byte tag.
    server.Serve([](std::span<const uint8_t> body) {
      Bytes reply(body.begin(), body.end());
      reply.push_back(0xAA);
      return reply;
    });
  });

  const int client = Connect(server.port());
  Bytes both = Frame(Bytes{1, 2, 3});
  const Bytes second = Frame(Bytes{4});
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_EQ(send(client, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
  EXPECT_EQ(Receive(client, 8), (Bytes{4, 0, 0, 0, 1, 2, 3, 0xAA}));
  EXPECT_EQ(Receive(client, 6), (Bytes{2, 0, 0, 0, 4, 0xAA}));

  const Bytes oversized = {0x01, 0x00, 0x00, 0x01};
  ASSERT_EQ(send(client, oversized.data(), oversized.size(), 0), 4);
  EXPECT_TRUE(Receive(client, 1).empty());  // closed by the server
  close(client);

  server.Stop();
  serving.join();
}

}  // namespace
}  // namespace simulator::relay
