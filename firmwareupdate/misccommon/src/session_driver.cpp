// Session set-up with a kind-1 driver: Diffie-Hellman over the Oakley group 2, mutual HMAC-SHA-1
// proofs under the shared authentication key, and a Blowfish session key sent under SHA-1 of the
// agreed secret.
#include <algorithm>
#include <new>

#include "base/byte_reader.h"
#include "misccommon/crypto/big_number.h"
#include "misccommon/crypto/secure_wipe.h"
#include "misccommon/crypto/sha1.h"
#include "misccommon/misc_common.h"
#include "shared_values.h"

namespace MiscCommon {
namespace {

constexpr std::u16string_view kHdrandInitFailed = u"MiscCommon::CMiscCommon::_Initialize: hdrand_init failed";
constexpr std::u16string_view kHdrandTestFailed = u"MiscCommon::CMiscCommon::_Initialize: hdrand_test failed 16 times";
constexpr std::u16string_view kPow2modFailed = u"MiscCommon::CMiscCommon::_Initialize: pow2mod failed.";
constexpr std::u16string_view kPhase1Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl failed.";
constexpr std::u16string_view kPhase2Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl (phase2) failed.";
constexpr std::u16string_view kPhase3Failed = u"MiscCommon::CMiscCommon::_Initialize: DeviceIoControl (phase3) failed.";
constexpr std::u16string_view kPhase2HeapAllocFailed = u"MiscCommon::CMiscCommon::_Initialize: HeapAlloc (phase2) failed.";
constexpr std::u16string_view kPhase3HeapAllocFailed = u"MiscCommon::CMiscCommon::_Initialize: HeapAlloc (phase3) failed.";
constexpr std::u16string_view kAuthenticationFailed =
    u"MiscCommon::CMiscCommon::_Initialize: Driver Authentication Failed.";
constexpr std::u16string_view kKekFailed =
    u"MiscCommon::CMiscCommon::_Initialize: Key Encryption Key calculation failed.";
constexpr std::u16string_view kBlowfishInitialize1Failed =
    u"MiscCommon::CMiscCommon::_Initialize: BlowfishInitialize (1st time) failed.";
constexpr std::u16string_view kBlowfishEncipherFailed = u"MiscCommon::CMiscCommon::_Initialize: BlowfishEncipher failed.";
constexpr std::u16string_view kBlowfishInitialize2Failed =
    u"MiscCommon::CMiscCommon::_Initialize: BlowfishInitialize (2nd time) failed.";
constexpr std::u16string_view kBlowfishDecipherFailed = u"MiscCommon::CMiscCommon::_Initialize: BlowfishDecipher failed.";

constexpr size_t kNonceSize = 24;
constexpr size_t kIni1Size = 4 + BigNumber::kBytes + kNonceSize;  // 160 both ways
constexpr size_t kIni2RequestSize = 28;
constexpr size_t kProofSize = 20;
constexpr size_t kIni3RequestSize = 24;
constexpr size_t kIni3ReplySize = 8;
constexpr int kHdrandTestAttempts = 16;

using Nonce = std::array<uint8_t, kNonceSize>;

// HMAC-SHA-1 under K1 of first || second, through a wiped 264-byte work buffer.
Sha1Digest Proof(const Sha1Digest& k1, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second,
                 std::span<uint8_t> work) {
  std::fill(work.begin(), work.end(), uint8_t{0});
  std::copy(first.begin(), first.end(), work.begin());
  std::copy(second.begin(), second.end(), work.begin() + static_cast<ptrdiff_t>(first.size()));
  const Sha1Digest proof = HmacSha1(k1, work);
  SecureWipe(work.data(), work.size());
  return proof;
}

}  // namespace

platform::Win32Error CMiscCommon::Probe() {
  uint32_t returned = 0;
  return device_->Control(kIoctlSessionSetup, {}, {}, returned);
}

bool CMiscCommon::Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply) {
  uint32_t returned = 0;
  const platform::Win32Error error = device_->Control(kIoctlSessionSetup, request, reply, returned);
  SetLastError(error);
  return error == 0 && returned == reply.size();
}

void CMiscCommon::SendClose(uint32_t sessionId) {
  if (!device_) return;
  std::vector<uint8_t> request;
  base::ByteWriter(request).U32(sessionId);
  uint32_t returned = 0;
  device_->Control(kIoctlSessionClose, request, {}, returned);
}

uint32_t CMiscCommon::InitializeSessionDriver() {
  if (!CallsAllowed()) return MISC_ERROR_UNSUPPORTED;
  if (!device_) return Fail(kPhase1Failed, MISC_ERROR_DEVICE_IO);
  if (Probe() == platform::kErrorNotSupported) {
    encryptionEnabled_ = false;  // the driver wants plain traffic for the object's lifetime
    return MISC_SUCCESS;
  }

  // The seed's counter comes from the system; without it there is no seed.
  uint64_t counter = 0;
  if (const platform::Win32Error error = system_.PerformanceCounter(counter); error != 0) {
    SetLastError(error);
    return Fail(kHdrandInitFailed, MISC_ERROR_DEVICE_IO);
  }
  uint16_t dayOfWeek = 0;
  const platform::LocalTime utc = system_.NowUtc(dayOfWeek);
  hdrand_init(random_, counter,
              SystemTime{utc.year, utc.month, dayOfWeek, utc.day, utc.hour, utc.minute, utc.second, utc.milliseconds});
  int attempt = 0;
  while (hdrand_test(random_) == -1) {
    if (++attempt >= kHdrandTestAttempts) return Fail(kHdrandTestFailed, MISC_ERROR_DEVICE_IO);
  }

  BigNumber exponent;
  for (size_t i = 0; i < 3; ++i) exponent.words[i] = hdrand(random_);
  Nonce applicationNonce{};
  for (size_t i = 0; i < 5; ++i) {
    const uint32_t word = hdrand(random_);
    for (size_t b = 0; b < 4; ++b) applicationNonce[i * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  BigNumber ownPublic;
  if (!pow2mod(ownPublic, exponent, OakleyGroup2Prime())) {
    SecureWipe(exponent);
    return Fail(kPow2modFailed, MISC_ERROR_DEVICE_IO);
  }

  // Ini1: tag, A, application nonce -> session id, B, driver nonce.
  std::vector<uint8_t> request;
  base::ByteWriter writer(request);
  writer.U32(kTagIni1);
  ownPublic.Write(writer);
  writer.Bytes(applicationNonce);
  std::vector<uint8_t> reply(kIni1Size);
  if (!Exchange(request, reply)) {
    SecureWipe(exponent);
    return Fail(kPhase1Failed, MISC_ERROR_DEVICE_IO);
  }
  base::ByteReader reader(reply);
  const uint32_t sessionId = reader.U32();
  const BigNumber driverPublic = BigNumber::Read(reader);
  Nonce driverNonce{};
  std::ranges::copy(reader.Bytes(kNonceSize), driverNonce.begin());

  // Every failure from here on closes the session the driver opened.
  const auto failAndClose = [&](std::u16string_view text, uint32_t code) {
    SecureWipe(exponent);
    SendClose(sessionId);
    return Fail(text, code);
  };

  const std::vector<uint8_t> a = ownPublic.ToBytes();
  const std::vector<uint8_t> b = driverPublic.ToBytes();
  HeapBuffer work(memory_, 2 * BigNumber::kBytes);
  if (!work.allocated()) return failAndClose(kPhase2HeapAllocFailed, MISC_ERROR_NO_MEMORY);
  std::copy(applicationNonce.begin(), applicationNonce.end(), work.begin());
  std::copy(driverNonce.begin(), driverNonce.end(), work.begin() + kNonceSize);
  const auto authenticationKey = AuthenticationKey();
  Sha1Digest k1 = HmacSha1(authenticationKey, std::span<const uint8_t>(work.data(), 2 * kNonceSize));
  SecureWipe(work.data(), work.size());
  const Sha1Digest expectedDriverProof = Proof(k1, b, a, work);
  const Sha1Digest applicationProof = Proof(k1, a, b, work);
  SecureWipe(k1);

  // Ini2: tag, session id, Pa -> Pd.
  request.clear();
  writer.U32(kTagIni2);
  writer.U32(sessionId);
  writer.Bytes(applicationProof);
  std::vector<uint8_t> proofReply(kProofSize);
  if (request.size() != kIni2RequestSize || !Exchange(request, proofReply)) {
    return failAndClose(kPhase2Failed, MISC_ERROR_DEVICE_IO);
  }
  if (!std::ranges::equal(proofReply, expectedDriverProof)) {
    return failAndClose(kAuthenticationFailed, MISC_ERROR_UNAVAILABLE);
  }

  BigNumber shared;
  if (!powmod(shared, driverPublic, exponent, OakleyGroup2Prime())) {
    return failAndClose(kKekFailed, MISC_ERROR_UNAVAILABLE);
  }
  SecureWipe(exponent);
  std::vector<uint8_t> sharedBytes = shared.ToBytes();
  SecureWipe(shared);
  Sha1Digest sharedHash = Sha1Hash(sharedBytes);
  SecureWipe(sharedBytes.data(), sharedBytes.size());
  const std::span<const uint8_t> kek = std::span<const uint8_t>(sharedHash).first(16);

  std::unique_ptr<BlowfishContext> context(new (std::nothrow) BlowfishContext());
  if (!context) {
    SecureWipe(sharedHash);
    return failAndClose(kPhase3HeapAllocFailed, MISC_ERROR_NO_MEMORY);
  }
  const auto dropContext = [&] {
    SecureWipe(*context);
    context.reset();
  };
  if (!BlowfishInitialize(context.get(), kek)) {
    SecureWipe(sharedHash);
    dropContext();
    return failAndClose(kBlowfishInitialize1Failed, MISC_ERROR_DEVICE_IO);
  }
  SecureWipe(sharedHash);
  std::array<uint8_t, 16> sessionKey{};
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t word = hdrand(random_);
    for (size_t k = 0; k < 4; ++k) sessionKey[i * 4 + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  std::array<uint8_t, 16> sealedKey = sessionKey;
  const bool sealed = BlowfishEncipher(context.get(), sealedKey);
  SecureWipe(*context);
  if (!sealed) {
    SecureWipe(sessionKey);
    dropContext();
    return failAndClose(kBlowfishEncipherFailed, MISC_ERROR_DEVICE_IO);
  }

  // Ini3: tag, session id, enciphered SK -> the confirmation text under SK.
  request.clear();
  writer.U32(kTagIni3);
  writer.U32(sessionId);
  writer.Bytes(sealedKey);
  std::array<uint8_t, kIni3ReplySize> confirmation{};
  if (request.size() != kIni3RequestSize || !Exchange(request, confirmation)) {
    SecureWipe(sessionKey);
    dropContext();
    return failAndClose(kPhase3Failed, MISC_ERROR_DEVICE_IO);
  }
  const bool keyed = BlowfishInitialize(context.get(), sessionKey);
  SecureWipe(sessionKey);
  if (!keyed) {
    dropContext();
    return failAndClose(kBlowfishInitialize2Failed, MISC_ERROR_DEVICE_IO);
  }
  if (!BlowfishDecipher(context.get(), confirmation) || confirmation != ConfirmationText()) {
    dropContext();
    return failAndClose(kBlowfishDecipherFailed, MISC_ERROR_DEVICE_IO);
  }

  sessionId_ = sessionId;
  blowfish_ = std::move(context);
  sequence_ = 0;
  return MISC_SUCCESS;
}

}  // namespace MiscCommon
