// A Winsock connection to the relay server (simulator/relay_server) on the loopback interface:
// one request frame out, one reply frame back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace standin {

class RelayConnection {
 public:
  RelayConnection();
  ~RelayConnection();
  RelayConnection(const RelayConnection&) = delete;
  RelayConnection& operator=(const RelayConnection&) = delete;

  // Connects to 127.0.0.1:`port`; false with `error` (the failing call and its Winsock error).
  bool Connect(uint16_t port, std::string& error);
  // Sends a request body and receives the reply body; false when the connection broke.
  bool Exchange(std::span<const uint8_t> request, std::vector<uint8_t>& reply);

 private:
  uintptr_t socket_;
  bool started_ = false;
};

// The port named by the environment variable ROMWRIGHT_RELAY_PORT, or 0.
uint16_t RelayPortFromEnvironment();

}  // namespace standin
