// The relay server's listening socket on the loopback interface: an ephemeral port, one thread
// per connection, frames of the relay protocol answered in order.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace simulator::relay {

class TcpServer {
 public:
  using Answer = std::function<std::vector<uint8_t>(std::span<const uint8_t> request)>;

  TcpServer() = default;
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Binds 127.0.0.1 on a port the system chooses and listens; false with `error` on failure.
  bool Listen(std::string& error);
  uint16_t port() const { return port_; }

  // Accepts connections until Stop() and serves each on its own thread until the peer closes it
  // or sends something that is not a frame.
  void Serve(const Answer& answer);
  // Ends Serve() and every connection (callable from another thread); the destructor waits for
  // the connections' threads.
  void Stop();

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
  std::mutex mutex_;
  bool stopped_ = false;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
};

}  // namespace simulator::relay
