#include "fake_cng.h"

#include <algorithm>
#include <new>

namespace misccommon_fakes {
namespace {

constexpr size_t kBlob = 66;
constexpr size_t kSecret = 64;

void XorStream(std::span<const uint8_t> key, std::span<const uint8_t> iv, std::vector<uint8_t>& data) {
  for (size_t i = 0; i < data.size(); ++i) {
    const uint8_t k = key.empty() ? 0 : key[i % key.size()];
    const uint8_t v = iv.empty() ? 0 : iv[i % iv.size()];
    data[i] ^= static_cast<uint8_t>(k ^ v ^ static_cast<uint8_t>(i * 7));
  }
}

}  // namespace

platform::NtStatus FakeCng::GenerateRandom(std::span<uint8_t> bytes) {
  ++randomCalls;
  if (randomStatus < 0) return randomStatus;
  for (uint8_t& b : bytes) b = nextRandom++;
  return 0;
}

platform::NtStatus FakeCng::GenerateEcdhP521KeyPair(std::vector<uint8_t>& publicBlob,
                                                    std::vector<uint8_t>& privateBlob) {
  if (keyPairStatus < 0) return keyPairStatus;
  publicBlob.resize(kBlob);
  GenerateRandom(publicBlob);
  privateBlob = publicBlob;
  return 0;
}

platform::NtStatus FakeCng::DeriveSharedSecretSha512(std::span<const uint8_t> ownPrivateBlob,
                                                     std::span<const uint8_t> peerPublicBlob,
                                                     std::vector<uint8_t>& secret) {
  if (agreementStatus < 0) return agreementStatus;
  if (ownPrivateBlob.size() != kBlob || peerPublicBlob.size() != kBlob) return platform::kStatusInvalidParameter;
  secret.resize(kSecret);
  for (size_t i = 0; i < kSecret; ++i) secret[i] = static_cast<uint8_t>(ownPrivateBlob[i] ^ peerPublicBlob[i]);
  return 0;
}

platform::NtStatus FakeCng::AesProperties(platform::AesChaining, uint32_t& block, uint32_t& maxKeyBits) {
  block = blockLength;
  maxKeyBits = maxKeyLengthBits;
  return 0;
}

platform::NtStatus FakeCng::AesEncrypt(platform::AesChaining, std::span<const uint8_t> key,
                                       std::span<const uint8_t> iv, bool pkcs7Padding,
                                       std::span<const uint8_t> input, std::vector<uint8_t>& output, bool sizeOnly) {
  if (input.size() >= outputThrowsFrom) throw std::bad_alloc();
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return platform::kStatusInvalidParameter;
  if (!pkcs7Padding && input.size() % 16 != 0) return platform::kStatusInvalidBufferSize;
  const size_t pad = pkcs7Padding ? 16 - input.size() % 16 : 0;
  if (sizeOnly) {
    output.assign(input.size() + pad, 0);
    return 0;
  }
  output.assign(input.begin(), input.end());
  output.insert(output.end(), pad, static_cast<uint8_t>(pad));
  XorStream(key, iv, output);
  return 0;
}

platform::NtStatus FakeCng::AesDecrypt(platform::AesChaining, std::span<const uint8_t> key,
                                       std::span<const uint8_t> iv, bool pkcs7Padding,
                                       std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  if (input.size() >= outputThrowsFrom) throw std::bad_alloc();
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    return lastDecryptStatus = platform::kStatusInvalidParameter;
  }
  if (input.size() % 16 != 0) return lastDecryptStatus = platform::kStatusInvalidBufferSize;
  output.assign(input.begin(), input.end());
  XorStream(key, iv, output);
  if (pkcs7Padding) {
    const uint8_t pad = output.empty() ? 0 : output.back();
    if (pad == 0 || pad > 16 || pad > output.size() ||
        !std::all_of(output.end() - pad, output.end(), [pad](uint8_t b) { return b == pad; })) {
      output.clear();
      return lastDecryptStatus = platform::kStatusInvalidParameter;
    }
    output.resize(output.size() - pad);
  }
  return lastDecryptStatus = 0;
}

}  // namespace misccommon_fakes
