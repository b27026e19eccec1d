// The sessions the driver holds: set up through the phases on 0x222000, used by capsules,
// forgotten on 0x222004. Each opened device sets up its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "capsule_cipher.h"
#include "driver_crypto.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

struct Session {
  DriverKind kind = DriverKind::Session;
  uint32_t completedPhases = 0;
  // Kind 1.
  crypto::DhKey dh;
  crypto::Bytes applicationPublic;  // A, 132 bytes little-endian
  crypto::Bytes applicationNonce;
  crypto::Bytes driverNonce;
  // Kind 2.
  std::unique_ptr<crypto::EcdhP521Key> ecdh;
  crypto::Bytes derivedSecret;
  crypto::Bytes applicationKey;
  crypto::Bytes applicationIv;
  crypto::Bytes driverKey;
  crypto::Bytes driverIv;
  // Set when the third phase succeeded.
  std::unique_ptr<CapsuleCipher> cipher;
  uint32_t expectedSequence = 0;
};

// One phase of a session's set-up: the reply (exactly the phase's length) or an error.
ControlResult Kind1Phase(uint32_t phase, Session& session, uint32_t sessionId, std::span<const uint8_t> input);
ControlResult Kind2Phase(uint32_t phase, Session& session, uint32_t sessionId, std::span<const uint8_t> input);

class SessionTable {
 public:
  // A phase request ("Ini1".."Ini3" of `kind`). `phase` and `sessionId` tell the trace what it was.
  ControlResult Phase(DriverKind kind, std::span<const uint8_t> input, uint32_t capacity, uint32_t& phase,
                      uint32_t& sessionId);
  bool Close(uint32_t sessionId);
  Session* Established(uint32_t sessionId);
  std::vector<uint32_t> Ids() const;

 private:
  uint32_t NewSessionId() const;
  std::map<uint32_t, Session> sessions_;
};

}  // namespace simulator::driver
