/*
 * Carries one framed request and its reply per Exchange call to a relay server over TCP on the
 * loopback interface. Connect must succeed first; until then socket_ stays INVALID_SOCKET and
 * Exchange returns false. Frames come from relay_protocol: Frame wraps the body and
 * FrameBodyLength reads the length from the header. A broken or short connection makes Exchange
 * fail with no retry.
 */
#include "relay_connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cstdlib>

#include "relay_server/relay_protocol.h"

namespace standin {
namespace {

// send may take fewer bytes than offered, so this loops until all are out; 0 or SOCKET_ERROR ends
// with false.
bool SendAll(SOCKET socket, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const int sent = send(socket, reinterpret_cast<const char*>(bytes.data() + done), static_cast<int>(bytes.size() - done), 0);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// recv may return fewer bytes than asked, and 0 means the server closed, which fails like an
// error.
bool ReceiveExactly(SOCKET socket, std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const int got = recv(socket, reinterpret_cast<char*>(buffer.data() + done), static_cast<int>(buffer.size() - done), 0);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

RelayConnection::RelayConnection() : socket_(INVALID_SOCKET) {}

// WSACleanup runs only when WSAStartup succeeded, which started_ records.
RelayConnection::~RelayConnection() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  if (started_) WSACleanup();
}

// On a failure after WSAStartup the socket is left open; the destructor closes it.
bool RelayConnection::Connect(uint16_t port, std::string& error) {
  WSADATA data;
  if (const int status = WSAStartup(MAKEWORD(2, 2), &data); status != 0) {
    error = "WSAStartup failed: " + std::to_string(status);
    return false;
  }
  started_ = true;
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) {
    error = "socket failed: " + std::to_string(WSAGetLastError());
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    error = "connect to 127.0.0.1:" + std::to_string(port) + " failed: " + std::to_string(WSAGetLastError());
    return false;
  }
  // Requests and replies alternate; Nagle's delay would stall every exchange.
  const BOOL noDelay = TRUE;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
  return true;
}

bool RelayConnection::Exchange(std::span<const uint8_t> request, std::vector<uint8_t>& reply) {
  if (socket_ == INVALID_SOCKET || !SendAll(socket_, simulator::relay::Frame(request))) return false;
  std::array<uint8_t, simulator::relay::kFrameHeaderBytes> header{};
  if (!ReceiveExactly(socket_, header)) return false;
  // An empty optional means the header was rejected. A zero body length gives an empty reply,
  // since ReceiveExactly returns true on an empty buffer.
  const std::optional<uint32_t> length = simulator::relay::FrameBodyLength(header);
  if (!length) return false;
  reply.resize(*length);
  return ReceiveExactly(socket_, reply);
}

uint16_t RelayPortFromEnvironment() {
  const char* text = std::getenv("ROMWRIGHT_RELAY_PORT");
  if (text == nullptr) return 0;
  char* end = nullptr;
  const unsigned long port = std::strtoul(text, &end, 10);
  // "8080" gives 8080; "", "80x" or "70000" give 0, the same as an unset variable.
  return end != text && *end == '\0' && port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
}

}  // namespace standin
