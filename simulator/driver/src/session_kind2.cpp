// Kind-2 set-up ("0040"): ECDH P-521 with CNG's public key blobs, SHA-512 of the shared secret,
// channel keys in both directions wrapped with AES-256 (CBC, the fixed wrap IV, no padding), and
// the two check strings enciphered with the channel keys.
#include <algorithm>

#include "base/byte_reader.h"
#include "driver_secrets.h"
#include "platform/win32_codes.h"
#include "session_table.h"

namespace simulator::driver {
namespace {

constexpr size_t kArea = 512;
constexpr size_t kKeyBytes = 32;
constexpr size_t kIvBytes = 16;

// A 512-byte area followed by the length of what it holds.
bool ReadArea(base::ByteReader& reader, crypto::Bytes& out) {
  std::span<const uint8_t> area = reader.Bytes(kArea);
  const uint32_t length = reader.U32();
  if (!reader.ok() || length > kArea) return false;
  out.assign(area.begin(), area.begin() + length);
  return true;
}

void WriteArea(base::ByteWriter& writer, std::span<const uint8_t> bytes) {
  writer.Bytes(bytes);
  writer.Fill(0, kArea - bytes.size());
  writer.U32(static_cast<uint32_t>(bytes.size()));
}

std::span<const uint8_t> WrapKey(const Session& session) {
  return std::span<const uint8_t>(session.derivedSecret).first(kKeyBytes);
}

ControlResult Ini1(Session& session, uint32_t sessionId, base::ByteReader& reader) {
  crypto::Bytes applicationBlob;
  if (!ReadArea(reader, applicationBlob) || reader.remaining() != 0) return {platform::kErrorInvalidParameter, {}};
  session.ecdh = std::make_unique<crypto::EcdhP521Key>();
  session.derivedSecret = session.ecdh->DeriveSha512(applicationBlob);
  const crypto::Bytes ownBlob = session.ecdh->PublicBlob();
  if (session.derivedSecret.size() < kKeyBytes || ownBlob.empty()) return {platform::kErrorInvalidParameter, {}};
  ControlResult result;
  base::ByteWriter writer(result.output);
  writer.U32(sessionId);
  WriteArea(writer, ownBlob);
  return result;
}

ControlResult Ini2(Session& session, base::ByteReader& reader) {
  crypto::Bytes wrappedKey;
  crypto::Bytes wrappedIv;
  if (!ReadArea(reader, wrappedKey) || !ReadArea(reader, wrappedIv) || reader.remaining() != 0 ||
      !crypto::AesCbcDecrypt(WrapKey(session), kWrapIv, false, wrappedKey, session.applicationKey) ||
      !crypto::AesCbcDecrypt(WrapKey(session), kWrapIv, false, wrappedIv, session.applicationIv) ||
      session.applicationKey.size() != kKeyBytes || session.applicationIv.size() != kIvBytes) {
    return {platform::kErrorInvalidParameter, {}};
  }
  session.driverKey = crypto::RandomBytes(kKeyBytes);
  session.driverIv = crypto::RandomBytes(kIvBytes);
  crypto::Bytes sentKey;
  crypto::Bytes sentIv;
  crypto::AesCbcEncrypt(WrapKey(session), kWrapIv, false, session.driverKey, sentKey);
  crypto::AesCbcEncrypt(WrapKey(session), kWrapIv, false, session.driverIv, sentIv);
  ControlResult result;
  base::ByteWriter writer(result.output);
  WriteArea(writer, sentKey);
  WriteArea(writer, sentIv);
  return result;
}

ControlResult Ini3(Session& session, base::ByteReader& reader) {
  std::span<const uint8_t> check = reader.Bytes(32);
  crypto::Bytes plain;
  if (!reader.ok() || reader.remaining() != 0 ||
      !crypto::AesCbcDecrypt(session.applicationKey, session.applicationIv, true, check, plain)) {
    return {platform::kErrorInvalidParameter, {}};
  }
  if (!std::equal(plain.begin(), plain.end(), kApplicationCheckString.begin(), kApplicationCheckString.end())) {
    return {platform::kErrorAccessDenied, {}};
  }
  ControlResult result;
  const crypto::Bytes text(kDriverCheckString.begin(), kDriverCheckString.end());
  crypto::AesCbcEncrypt(session.driverKey, session.driverIv, true, text, result.output);
  session.cipher = MakeAesCipher(session.applicationKey, session.applicationIv, session.driverKey, session.driverIv);
  session.ecdh.reset();
  return result;
}

}  // namespace

ControlResult Kind2Phase(uint32_t phase, Session& session, uint32_t sessionId, std::span<const uint8_t> input) {
  base::ByteReader reader(input);
  reader.Skip(phase == 1 ? 4 : 8);
  switch (phase) {
    case 1:
      return Ini1(session, sessionId, reader);
    case 2:
      return Ini2(session, reader);
    default:
      return Ini3(session, reader);
  }
}

}  // namespace simulator::driver
