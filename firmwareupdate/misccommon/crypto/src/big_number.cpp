#include "misccommon/crypto/big_number.h"

#include <algorithm>
#include <string_view>

namespace MiscCommon {

namespace {

consteval uint32_t HexDigit(char c) {
  return c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>(c - 'A' + 10);
}

// Big-endian hex text, as RFCs print their primes (blanks ignored).
consteval BigNumber ParseHex(std::string_view text) {
  BigNumber n;
  size_t digit = 0;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == ' ') {
      continue;
    }
    n.words[digit / 8] |= HexDigit(text[i]) << (4 * (digit % 8));
    ++digit;
  }
  return n;
}

// RFC 2409, 6.2: 2^1024 - 2^960 - 1 + 2^64 * { [2^894 pi] + 129093 }.
constexpr BigNumber kOakleyGroup2Prime = ParseHex(
    "FFFFFFFF FFFFFFFF C90FDAA2 2168C234 C4C6628B 80DC1CD1 29024E08 8A67CC74 "
    "020BBEA6 3B139B22 514A0879 8E3404DD EF9519B3 CD3A431B 302B0A6D F25F1437 "
    "4FE1356D 6D51C245 E485B576 625E7EC6 F44C42E9 A637ED6B 0BFF5CB6 F406B7ED "
    "EE386BFB 5A899FA5 AE9F2411 7C4B1FE6 49286651 ECE65381 FFFFFFFF FFFFFFFF");

}  // namespace

BigNumber BigNumber::FromWords(std::span<const uint32_t> low) {
  BigNumber n;
  std::copy_n(low.begin(), std::min(low.size(), kWords), n.words.begin());
  return n;
}

BigNumber BigNumber::Read(base::ByteReader& reader) {
  BigNumber n;
  for (uint32_t& word : n.words) {
    word = reader.U32();
  }
  if (!reader.ok()) {
    return BigNumber{};
  }
  return n;
}

void BigNumber::Write(base::ByteWriter& writer) const {
  for (uint32_t word : words) {
    writer.U32(word);
  }
}

std::vector<uint8_t> BigNumber::ToBytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(kBytes);
  base::ByteWriter writer(bytes);
  Write(writer);
  return bytes;
}

bool BigNumber::IsZero() const {
  return std::all_of(words.begin(), words.end(), [](uint32_t w) { return w == 0; });
}

const BigNumber& OakleyGroup2Prime() {
  return kOakleyGroup2Prime;
}

}  // namespace MiscCommon
