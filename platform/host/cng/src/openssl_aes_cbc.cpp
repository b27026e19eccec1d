#include "openssl_aes_cbc.h"

#include <openssl/err.h>

#include <limits>

#include "openssl_handles.h"

namespace platform::host {
namespace {

const EVP_CIPHER* CbcCipher(size_t keyBytes) {
  switch (keyBytes) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
  }
}

bool Transform(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t, kAesBlockBytes> iv,
               std::span<const uint8_t> input, std::span<uint8_t> output) {
  const EVP_CIPHER* cipher = CbcCipher(key.size());
  const EvpCipherCtx context(EVP_CIPHER_CTX_new());
  if (!cipher || !context || output.size() < input.size() ||
      input.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
    return false;
  }
  int written = 0, finalWritten = 0;
  if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
    return false;
  }
  return static_cast<size_t>(written + finalWritten) == input.size();
}

}  // namespace

bool IsAesKeySize(size_t bytes) { return CbcCipher(bytes) != nullptr; }

bool AesCbcTransform(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t, kAesBlockBytes> iv,
                     std::span<const uint8_t> input, std::span<uint8_t> output) {
  if (input.empty()) return true;
  const bool ok = Transform(encrypt, key, iv, input, output);
  if (!ok) ERR_clear_error();
  return ok;
}

}  // namespace platform::host
