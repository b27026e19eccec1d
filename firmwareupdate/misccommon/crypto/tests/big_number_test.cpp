#include "misccommon/crypto/big_number.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>

#include "test_bytes.h"

namespace MiscCommon {
namespace {

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
using CtxPtr = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;

// Both sides agree on the layout: 132 little-endian bytes.
BnPtr ToBn(const BigNumber& n) {
  const std::vector<uint8_t> bytes = n.ToBytes();
  return BnPtr(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), BN_free);
}

BigNumber FromBn(const BIGNUM* bn) {
  std::vector<uint8_t> bytes(BigNumber::kBytes);
  EXPECT_EQ(BN_bn2lebinpad(bn, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  base::ByteReader reader(bytes);
  return BigNumber::Read(reader);
}

BigNumber RandomNumber(test::RandomBytes& random, size_t words) {
  std::vector<uint32_t> low(words);
  for (uint32_t& w : low) {
    w = random.Word();
  }
  return BigNumber::FromWords(low);
}

BigNumber PlusSmall(const BigNumber& n, int64_t delta) {
  BnPtr bn = ToBn(n);
  if (delta >= 0) {
    BN_add_word(bn.get(), static_cast<BN_ULONG>(delta));
  } else {
    BN_sub_word(bn.get(), static_cast<BN_ULONG>(-delta));
  }
  return FromBn(bn.get());
}

BigNumber OpenSslPowMod(const BigNumber& base, const BigNumber& exponent, const BigNumber& modulus) {
  CtxPtr ctx(BN_CTX_new(), BN_CTX_free);
  BnPtr result(BN_new(), BN_free);
  EXPECT_EQ(BN_mod_exp(result.get(), ToBn(base).get(), ToBn(exponent).get(), ToBn(modulus).get(), ctx.get()), 1);
  return FromBn(result.get());
}

BigNumber Ours(const BigNumber& base, const BigNumber& exponent, const BigNumber& modulus) {
  BigNumber result;
  EXPECT_TRUE(powmod(result, base, exponent, modulus));
  return result;
}

TEST(BigNumber, PrimeIsRfc2409SecondOakleyGroup) {
  BnPtr expected(BN_get_rfc2409_prime_1024(nullptr), BN_free);
  EXPECT_EQ(OakleyGroup2Prime(), FromBn(expected.get()));
  EXPECT_EQ(OakleyGroup2Prime().words[32], 0u);
  EXPECT_EQ(kOakleyGroup2Generator, 2u);
}

TEST(BigNumber, BytesAreLittleEndianWordsLowFirst) {
  BigNumber n = BigNumber::FromWords(std::vector<uint32_t>{0x04030201, 0x08070605});
  n.words[32] = 0xDDCCBBAA;
  const std::vector<uint8_t> bytes = n.ToBytes();
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), test::Hex("0102030405060708"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), test::Hex("AABBCCDD"));

  base::ByteReader reader(bytes);
  EXPECT_EQ(BigNumber::Read(reader), n);
  EXPECT_TRUE(reader.ok());

  base::ByteReader shortReader{std::span(bytes).first(131)};
  EXPECT_TRUE(BigNumber::Read(shortReader).IsZero());
  EXPECT_FALSE(shortReader.ok());
}

// The session's shapes: a 96-bit private exponent (4 words, top one zero) against the prime.
TEST(BigNumber, SessionExponentsMatchOpenSsl) {
  test::RandomBytes random(4);
  const BigNumber& p = OakleyGroup2Prime();
  const BigNumber two = BigNumber::FromWords(std::vector<uint32_t>{2});
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const BigNumber x = RandomNumber(random, 3);
    BigNumber publicValue;
    ASSERT_TRUE(pow2mod(publicValue, x, p));
    EXPECT_EQ(publicValue, OpenSslPowMod(two, x, p));

    const BigNumber peer = RandomNumber(random, 32);
    EXPECT_EQ(Ours(peer, x, p), OpenSslPowMod(peer, x, p));
  }
}

// Edge bases and exponents, and bases at or above the modulus (a driver could send one).
TEST(BigNumber, EdgeValuesMatchOpenSsl) {
  test::RandomBytes random(5);
  const BigNumber& p = OakleyGroup2Prime();
  BigNumber allOnes;
  allOnes.words.fill(0xFFFFFFFF);
  const BigNumber bases[] = {
      BigNumber{}, BigNumber::FromWords(std::vector<uint32_t>{1}), BigNumber::FromWords(std::vector<uint32_t>{2}),
      PlusSmall(p, -1), p, PlusSmall(p, 1), allOnes, RandomNumber(random, 33),
  };
  const BigNumber exponents[] = {
      BigNumber{}, BigNumber::FromWords(std::vector<uint32_t>{1}), BigNumber::FromWords(std::vector<uint32_t>{2}),
      RandomNumber(random, 3), PlusSmall(p, -1), allOnes,
  };
  for (size_t b = 0; b < std::size(bases); ++b) {
    for (size_t e = 0; e < std::size(exponents); ++e) {
      SCOPED_TRACE(testing::Message() << "base " << b << " exponent " << e);
      EXPECT_EQ(Ours(bases[b], exponents[e], p), OpenSslPowMod(bases[b], exponents[e], p));
    }
  }
  for (size_t e = 0; e < std::size(exponents); ++e) {
    SCOPED_TRACE(testing::Message() << "pow2mod exponent " << e);
    BigNumber result;
    ASSERT_TRUE(pow2mod(result, exponents[e], p));
    EXPECT_EQ(result, OpenSslPowMod(bases[2], exponents[e], p));
  }
}

// Other odd moduli, from tiny to a full 1024 bits, exercise the reductions the prime never needs.
TEST(BigNumber, OtherOddModuliMatchOpenSsl) {
  test::RandomBytes random(6);
  for (size_t modulusWords : {1, 2, 5, 16, 31, 32}) {
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << modulusWords << " words, case " << i);
      BigNumber modulus = RandomNumber(random, modulusWords);
      modulus.words[0] |= 1;
      modulus.words[modulusWords - 1] |= 0x80000000u >> (i % 3);
      const BigNumber base = RandomNumber(random, 33);
      const BigNumber exponent = RandomNumber(random, 1 + i);
      EXPECT_EQ(Ours(base, exponent, modulus), OpenSslPowMod(base, exponent, modulus));
      BigNumber result;
      ASSERT_TRUE(pow2mod(result, exponent, modulus));
      EXPECT_EQ(result, OpenSslPowMod(BigNumber::FromWords(std::vector<uint32_t>{2}), exponent, modulus));
    }
  }
}

TEST(BigNumber, RejectsModuliItCannotReduceBy) {
  BigNumber tooWide = OakleyGroup2Prime();
  tooWide.words[32] = 1;
  const BigNumber moduli[] = {
      BigNumber{},                                        // zero
      BigNumber::FromWords(std::vector<uint32_t>{1}),     // one
      BigNumber::FromWords(std::vector<uint32_t>{1000}),  // even
      PlusSmall(OakleyGroup2Prime(), 1),                  // even, 1024 bits
      tooWide,                                            // not below 2^1024
  };
  const BigNumber untouched = BigNumber::FromWords(std::vector<uint32_t>{0xA5A5A5A5});
  for (size_t i = 0; i < std::size(moduli); ++i) {
    SCOPED_TRACE(i);
    BigNumber result = untouched;
    EXPECT_FALSE(pow2mod(result, untouched, moduli[i]));
    EXPECT_FALSE(powmod(result, untouched, untouched, moduli[i]));
    EXPECT_EQ(result, untouched);
  }
}

}  // namespace
}  // namespace MiscCommon
