// Known answers for the CNG port, shared by the host backend's tests and the Windows tier, so
// that OpenSSL on the host and CNG on Windows are held to the same bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"

namespace platform::cng_test {

inline std::vector<uint8_t> Hex(std::string_view text) {
  auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
  }
  return bytes;
}

struct AesCbcCase {
  const char* name;
  std::string_view key, iv, plain, cipher;
  bool padding;
};

constexpr std::string_view kNistIv = "000102030405060708090a0b0c0d0e0f";
constexpr std::string_view kNistAes256Key = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
constexpr std::string_view kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// NIST SP 800-38A F.2.1 and F.2.5, and padded texts under the F.2.5 key (a full padding block
// follows a whole block; an empty text is one padding block).
constexpr AesCbcCase kAesCbcCases[] = {
    {"Nist128NoPadding", "2b7e151628aed2a6abf7158809cf4f3c", kNistIv, kNistPlain,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
     false},
    {"Nist256NoPadding", kNistAes256Key, kNistIv, kNistPlain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b",
     false},
    {"Padded20Bytes", kNistAes256Key, kNistIv, kNistPlain.substr(0, 40),
     "f58c4c04d6e5f1ba779eabfb5f7bfbd684354e280bfa27ef071b563dc89d0364", true},
    {"PaddedWholeBlock", kNistAes256Key, kNistIv, kNistPlain.substr(0, 32),
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6485a5c81519cf378fa36d42b8547edc0", true},
    {"PaddedEmpty", kNistAes256Key, kNistIv, "", "7e9248e5d829ca7593f0c549db2f5b8c", true},
};

// Two fixed P-521 key pairs (X, Y, d big-endian) and SHA-512 over their agreed secret Z, the
// x coordinate of dA * dB * G as 66 big-endian bytes. Computed with plain affine arithmetic,
// independently of any library; Z begins with a zero byte, which the hash must include.
constexpr std::string_view kKeyAX =
    "00a8d5ff44d69009002ef422e87ea2590944a6392533254126322a4cbed7679a00dc1b0437090822686348569c9a80171e761da261baf9cc12d99c9f41df63894897";
constexpr std::string_view kKeyAY =
    "01d7f19f22b0d791023a9182b488a65dc5c7b83712adfa2300ed8ead7e6c710477cf3bc269a15a7421569a236b2669887e4825898f1854802dc181ea6efaa6c7db52";
constexpr std::string_view kKeyAD =
    "000075499c8742c62e76caa1fe5c76f22e48610b495c9d98fb809009fd9139f152cad69491b62803b21d7d851c0ff604f6df6df3f2668ef88c5c5d319545db2f038a";
constexpr std::string_view kKeyBX =
    "0174070c0d53b14de5991435e2f00107869555896fa30aba2e45697b582ac811a9bb5eaac88c9773defe37d95662dc400a137ae536360d9055d930251c1763a77f26";
constexpr std::string_view kKeyBY =
    "0007d3fe461dbb9ff45619d28e585d2272eb1bffb57c636c6e1ebb940214d90c34e12e651d66643938216a7f13344b536b8468d8feb12bd08257929896422ba96f1a";
constexpr std::string_view kKeyBD =
    "0000cb95c80d7362fdae867cc55f9bf2e2126cb5cbab2e482b74b1e8edc3c650f5d3c0db488a1a4d5f5d8618ecb1014a7f24c46176ad3c4a74632dfddc56bdf8deef";
constexpr std::string_view kAgreedSecret =
    "00b01dba9c3a60424de6cb01cf0b38ab4ca2b714c05a6d172b71902f59bb7678c5a8adfea9e2d9942567fa982b1edfa322f69735b37f5b079a178a3c787e69a527bc";
constexpr std::string_view kAgreedSecretSha512 =
    "86afd1141d59f82de40312f99b3ee6d3bb7b01995201e27078840f9dc432191c17458dfcbb6e33e935c76e66a9d1212e94f1e757197972449f0a091b69b5ae74";

constexpr uint32_t kEcdhPublicP521Magic = 0x354B4345;   // "ECK5"
constexpr uint32_t kEcdhPrivateP521Magic = 0x364B4345;  // "ECK6"

// A BCRYPT_ECCKEY_BLOB: magic, cbKey 66, then the values.
inline std::vector<uint8_t> EccBlob(uint32_t magic, std::initializer_list<std::string_view> values) {
  std::vector<uint8_t> blob;
  base::ByteWriter writer(blob);
  writer.U32(magic);
  writer.U32(66);
  for (std::string_view value : values) writer.Bytes(Hex(value));
  return blob;
}

inline std::vector<uint8_t> PublicBlobA() { return EccBlob(kEcdhPublicP521Magic, {kKeyAX, kKeyAY}); }
inline std::vector<uint8_t> PrivateBlobA() { return EccBlob(kEcdhPrivateP521Magic, {kKeyAX, kKeyAY, kKeyAD}); }
inline std::vector<uint8_t> PublicBlobB() { return EccBlob(kEcdhPublicP521Magic, {kKeyBX, kKeyBY}); }
inline std::vector<uint8_t> PrivateBlobB() { return EccBlob(kEcdhPrivateP521Magic, {kKeyBX, kKeyBY, kKeyBD}); }

}  // namespace platform::cng_test
