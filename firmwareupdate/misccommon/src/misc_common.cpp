/*
 * Runs a driver channel's lifecycle. Open opens the driver and then starts the session for its
 * kind. The destructor closes any session and wipes the cipher context and keys before dropping
 * the device. Failure texts go into a message buffer reserved once; errors go to the system port.
 */
#include "misccommon/misc_common.h"

#include "capsule_keys.h"
#include "misccommon/crypto/secure_wipe.h"

namespace MiscCommon {

// Overwrites the bytes in place before clearing, since clear alone leaves them in the vector's
// storage.
void WipeBytes(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) SecureWipe(bytes.data(), bytes.size());
  bytes.clear();
}

void ChannelKey::Wipe() {
  WipeBytes(key);
  WipeBytes(iv);
}

CMiscCommon::CapsuleKeys::~CapsuleKeys() {
  WipeBytes(privateBlob);
  WipeBytes(secret);
  application.Wipe();
  driver.Wipe();
}

CMiscCommon::CMiscCommon(platform::Devices& devices, platform::Cng& cng, platform::System& system,
                         HdrandState& random, ChannelMemory& memory)
    : devices_(devices),
      cng_(cng),
      system_(system),
      random_(random),
      memory_(memory),
      capsuleKeys_(std::make_unique<CapsuleKeys>()) {
  message_.reserve(kMessageCapacity);
}

CMiscCommon::~CMiscCommon() {
  if (HasSession()) SendClose(sessionId_);
  if (blowfish_) {
    SecureWipe(*blowfish_);
    blowfish_.reset();
  }
  capsuleSession_ = false;
  {
    // Under the lock, so a concurrent size query never reads keys being destroyed.
    std::lock_guard lock(capsuleKeysLock_);
    capsuleKeys_.reset();
  }
  device_.reset();
  kind_ = DriverKind::None;
  versionText_.reset();
}

void CMiscCommon::SetMessage(std::u16string_view text) {
  // Kept within kMessageCapacity − 1 units.
  message_.assign(text.substr(0, kMessageCapacity - 1));
}

uint32_t CMiscCommon::Fail(std::u16string_view text, uint32_t code) {
  SetMessage(text);
  return code;
}

void CMiscCommon::SetLastError(platform::Win32Error error) { system_.SetLastError(error); }

uint32_t CMiscCommon::Open() {
  const uint32_t result = OpenDriver();
  if (result != MISC_SUCCESS) return result;
  if (!CallsAllowed()) return MISC_SUCCESS;  // too old for a session: every later call is unsupported
  return _Initialize();
}

uint32_t CMiscCommon::_Initialize() {
  if (kind_ == DriverKind::Capsule) return InitializeCapsuleDriver();
  return InitializeSessionDriver();
}

}  // namespace MiscCommon
