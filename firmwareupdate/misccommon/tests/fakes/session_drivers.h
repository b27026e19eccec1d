// The driver's side of the session set-up (0x222000) for scripted devices. The kind-1 driver
// computes with the channel's own crypto library (the simulator, with OpenSSL, is the
// independent check); the kind-2 driver plays its side through the same FakeCng as the program.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fake_cng.h"
#include "misccommon/crypto/big_number.h"
#include "platform/win32_codes.h"

namespace misccommon_fakes {

using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kScriptedSessionId = 0x5EC1D001;

class SessionDriver {
 public:
  size_t ini1ReplyLength = 160;
  bool corruptProof = false;        // flips the last byte of the driver's proof
  bool applicationProofValid = false;
  Bytes sessionKey;                 // SK as the driver deciphered it

  platform::Win32Error Answer(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned);

 private:
  MiscCommon::BigNumber secretExponent_ =
      MiscCommon::BigNumber::FromWords(std::vector<uint32_t>{0x13579BDF, 0x2468ACE0, 0x0F0F0F0F});
  Bytes a_, b_, applicationNonce_, driverNonce_ = Bytes(24, 0x5D);
};

class CapsuleDriver {
 public:
  explicit CapsuleDriver(FakeCng& cng) : cng_(cng) {}

  // Sends the check string one character short, well padded: the reply deciphers, its last
  // plain byte is the pad value 2, and only a comparison over all 32 bytes catches it.
  bool checkCutShort = false;
  bool applicationCheckValid = false;
  Bytes channelKey = Bytes(32, 0xC5), channelIv = Bytes(16, 0x1F);  // the driver channel
  Bytes applicationKey, applicationIv;                                // as unwrapped

  platform::Win32Error Answer(std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t& returned);

 private:
  FakeCng& cng_;
  Bytes ownPublic_, ownPrivate_, secret_;
};

}  // namespace misccommon_fakes
