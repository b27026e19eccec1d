// Kind-1 set-up: Diffie-Hellman over the 1024-bit Oakley group, HMAC-SHA-1 proofs under the
// shared authentication key, the session key sent under a key-encryption key from SHA-1 of the
// shared secret, and the confirmation text enciphered with the session key.
#include <algorithm>

#include "base/byte_reader.h"
#include "driver_secrets.h"
#include "platform/win32_codes.h"
#include "session_table.h"

namespace simulator::driver {
namespace {

constexpr size_t kNonceBytes = 24;
constexpr size_t kProofBytes = 20;

crypto::Bytes Concat(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  crypto::Bytes out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

crypto::Bytes ProofKey(const Session& session) {
  return crypto::HmacSha1(kAuthenticationKey, Concat(session.applicationNonce, session.driverNonce));
}

ControlResult Ini1(Session& session, uint32_t sessionId, base::ByteReader& reader) {
  std::span<const uint8_t> a = reader.Bytes(crypto::kDhNumberBytes);
  std::span<const uint8_t> nonce = reader.Bytes(kNonceBytes);
  if (!reader.ok() || reader.remaining() != 0) return {platform::kErrorInvalidParameter, {}};
  session.dh = crypto::GenerateDhKey();
  // A must be a group element the shared secret can be computed from.
  if (crypto::DhSharedSecret(session.dh, a).empty()) return {platform::kErrorInvalidParameter, {}};
  session.applicationPublic.assign(a.begin(), a.end());
  session.applicationNonce.assign(nonce.begin(), nonce.end());
  session.driverNonce = crypto::RandomBytes(kNonceBytes);

  ControlResult result;
  base::ByteWriter writer(result.output);
  writer.U32(sessionId);
  writer.Bytes(session.dh.publicValue);
  writer.Bytes(session.driverNonce);
  return result;
}

ControlResult Ini2(Session& session, base::ByteReader& reader) {
  std::span<const uint8_t> applicationProof = reader.Bytes(kProofBytes);
  if (!reader.ok() || reader.remaining() != 0) return {platform::kErrorInvalidParameter, {}};
  const crypto::Bytes key = ProofKey(session);
  const crypto::Bytes expected = crypto::HmacSha1(key, Concat(session.applicationPublic, session.dh.publicValue));
  if (!std::equal(expected.begin(), expected.end(), applicationProof.begin(), applicationProof.end())) {
    return {platform::kErrorAccessDenied, {}};
  }
  return {0, crypto::HmacSha1(key, Concat(session.dh.publicValue, session.applicationPublic))};
}

ControlResult Ini3(Session& session, base::ByteReader& reader) {
  std::span<const uint8_t> wrapped = reader.Bytes(16);
  if (!reader.ok() || reader.remaining() != 0) return {platform::kErrorInvalidParameter, {}};
  const crypto::Bytes shared = crypto::DhSharedSecret(session.dh, session.applicationPublic);
  crypto::Bytes keyEncryptionKey = crypto::Sha1(shared);
  keyEncryptionKey.resize(16);
  crypto::Bytes sessionKey(wrapped.begin(), wrapped.end());
  crypto::Blowfish(keyEncryptionKey).Decipher(sessionKey);

  session.cipher = MakeBlowfishCipher(sessionKey);
  ControlResult result;
  result.output.assign(kConfirmationText.begin(), kConfirmationText.end());
  crypto::Blowfish(sessionKey).Encipher(result.output);
  return result;
}

}  // namespace

ControlResult Kind1Phase(uint32_t phase, Session& session, uint32_t sessionId, std::span<const uint8_t> input) {
  base::ByteReader reader(input);
  reader.Skip(phase == 1 ? 4 : 8);  // tag, then the session id from the second phase on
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
