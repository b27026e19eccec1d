/*
 * Serves the relay protocol over loopback TCP. Listen binds an ephemeral port and records it.
 * Serve then accepts connections, starting one thread per connection that runs ServeConnection:
 * read a header, check the length, read the body, and write back the framed answer. Stop shuts
 * down the listening socket and every connection so that blocked calls return. The destructor then
 * joins the threads and only afterwards closes the descriptors, so the numbers Stop shuts down are
 * never reused while threads still run.
 */
#include "tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "relay_server/relay_protocol.h"

namespace simulator::relay {
namespace {

bool ReadExactly(int socket, std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = recv(socket, buffer.data() + done, buffer.size() - done, 0);
    // An interrupted call is retried. A result of 0 means the peer closed the connection, which
    // ends the read as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int socket, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t sent = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

void ServeConnection(int socket, const TcpServer::Answer& answer) {
  // Requests are small and strictly alternate with replies: do not let Nagle hold them back.
  const int noDelay = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
  std::array<uint8_t, kFrameHeaderBytes> header{};
  std::vector<uint8_t> body;
  while (ReadExactly(socket, header)) {
    const std::optional<uint32_t> length = FrameBodyLength(header);
    if (!length) break;
    // The body buffer is reused across requests, and its size is already capped by
    // FrameBodyLength.
    body.resize(*length);
    if (!ReadExactly(socket, body)) break;
    if (!WriteAll(socket, Frame(answer(body)))) break;
  }
  // The descriptor is closed with the server; the peer learns of the end now.
  shutdown(socket, SHUT_RDWR);
}

}  // namespace

TcpServer::~TcpServer() {
  Stop();
  for (std::thread& thread : threads_) thread.join();
  // Connections are closed only after every thread has been joined, so no thread is still reading
  // from a descriptor being closed.
  for (const int connection : connections_) close(connection);
  if (socket_ >= 0) close(socket_);
}

bool TcpServer::Listen(std::string& error) {
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose the port, and getsockname reads back the one it chose.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(socket_, 8) != 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string("listening on 127.0.0.1: ") + std::strerror(errno);
    return false;
  }
  port_ = ntohs(address.sin_port);
  return true;
}

void TcpServer::Serve(const Answer& answer) {
  for (;;) {
    const int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Any other failure ends Serve, including the one that follows Stop shutting down the
      // listening socket.
      return;
    }
    std::lock_guard lock(mutex_);
    // A connection accepted while Stop runs is closed at once rather than starting a thread that
    // nobody would stop.
    if (stopped_) {
      close(connection);
      return;
    }
    connections_.push_back(connection);
    threads_.emplace_back(ServeConnection, connection, answer);
  }
}

void TcpServer::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
  for (const int connection : connections_) shutdown(connection, SHUT_RDWR);
}

}  // namespace simulator::relay
