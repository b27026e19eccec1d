// The program's end of the driver channel, written in the tests straight on OpenSSL (and through
// other OpenSSL paths than the driver's), so that the two ends check each other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simulator/driver/simulated_driver.h"

namespace simulator::driver::testing {

using Bytes = std::vector<uint8_t>;

Bytes Le32(uint32_t value);
Bytes Utf16z(const std::u16string& text);  // with terminator
uint32_t U32At(std::span<const uint8_t> bytes, size_t offset);
Bytes Cat4(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // four little-endian words

// Marsaglia xorshift128 as the channel scrambles misc packets.
class ProgramKeystream {
 public:
  explicit ProgramKeystream(uint32_t seed);
  uint32_t Next();
  void Apply(std::span<uint8_t> bytes);

 private:
  uint32_t x_, y_, z_, w_;
};

struct CallResult {
  uint32_t error = 0;
  Bytes output;           // the reply payload copied for the caller
  uint32_t capsuleBytes = 0;  // bytes the driver returned
};

class ProgramChannel {
 public:
  ProgramChannel(SimulatedDriver& driver, uint32_t handle) : driver_(driver), handle_(handle) {}

  // Probe and the three phases. Returns the first Win32 error, or 0. `tamperProof` flips a byte
  // of the kind-1 application proof.
  uint32_t Open(bool tamperProof = false);
  // EncapsuledDeviceIoControl: one request message in a capsule, the reply opened.
  CallResult Call(uint32_t innerCode, std::span<const uint8_t> input, uint32_t outputLength);
  // A misc function packet as CallMiscFunction sends it (kind 2: scrambled unless bit 15 is set).
  CallResult CallMisc(std::span<const uint8_t> packet, uint32_t seed = 0x12345678);
  void Close();

  bool encrypted() const { return encrypted_; }
  uint32_t sessionId() const { return sessionId_; }
  uint32_t& sequence() { return sequence_; }
  const std::string& failure() const { return failure_; }

 private:
  uint32_t OpenKind1(bool tamperProof);
  uint32_t OpenKind2();
  uint32_t CapsuleSize(uint32_t payloadLength) const;
  bool Encipher(Bytes& area) const;
  bool Decipher(std::span<const uint8_t> area, uint32_t payloadLength, Bytes& payload) const;

  SimulatedDriver& driver_;
  uint32_t handle_;
  bool encrypted_ = true;
  uint32_t sessionId_ = 0;
  uint32_t sequence_ = 0;
  Bytes sessionKey_;                       // kind 1
  Bytes appKey_, appIv_, drvKey_, drvIv_;  // kind 2
  std::string failure_;
};

}  // namespace simulator::driver::testing
