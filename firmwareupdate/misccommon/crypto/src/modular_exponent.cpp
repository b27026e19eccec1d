#include <bit>
#include <optional>

#include "misccommon/crypto/big_number.h"
#include "misccommon/crypto/secure_wipe.h"
#include "montgomery.h"

namespace MiscCommon {

namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 DoubleLimb;
using Engine = montgomery::Montgomery<uint64_t, DoubleLimb>;
#else
using Engine = montgomery::Montgomery<uint32_t, uint64_t>;
#endif
using Number = Engine::Number;
constexpr size_t kWordsPerLimb = sizeof(Number::value_type) / sizeof(uint32_t);
constexpr size_t kTopWord = BigNumber::kWords - 1;  // above the engine's 1024 bits

Number LowLimbs(const BigNumber& n) {
  Number limbs{};
  for (size_t i = 0; i < kTopWord; ++i) {
    limbs[i / kWordsPerLimb] |= Number::value_type{n.words[i]} << (32 * (i % kWordsPerLimb));
  }
  return limbs;
}

BigNumber FromLimbs(const Number& limbs) {
  BigNumber n;
  for (size_t i = 0; i < kTopWord; ++i) {
    n.words[i] = static_cast<uint32_t>(limbs[i / kWordsPerLimb] >> (32 * (i % kWordsPerLimb)));
  }
  return n;
}

std::optional<Engine> EngineFor(const BigNumber& modulus) {
  if (modulus.words[kTopWord] != 0) {
    return std::nullopt;
  }
  return Engine::Create(LowLimbs(modulus));
}

// The exponent's bit count (0 for a zero exponent).
size_t BitLength(const BigNumber& n) {
  for (size_t i = BigNumber::kWords; i-- > 0;) {
    if (n.words[i] != 0) {
      return 32 * i + static_cast<size_t>(std::bit_width(n.words[i]));
    }
  }
  return 0;
}

bool Bit(const BigNumber& n, size_t index) {
  return ((n.words[index / 32] >> (index % 32)) & 1) != 0;
}

uint32_t Window(const BigNumber& n, size_t index) {  // the 4 bits from 4 * index
  return (n.words[index / 8] >> (4 * (index % 8))) & 0xF;
}

void Select(Number& out, const Number& candidate, bool take) {
  const auto mask = static_cast<Number::value_type>(0 - static_cast<Number::value_type>(take));
  for (size_t j = 0; j < out.size(); ++j) {
    out[j] = (candidate[j] & mask) | (out[j] & ~mask);
  }
}

// base * R mod m for a 33-word base: the low 1024 bits directly, the top word as word * R^2.
Number BaseInMontgomeryForm(const Engine& engine, const BigNumber& base) {
  Number value = engine.ToMontgomery(LowLimbs(base));
  if (base.words[kTopWord] != 0) {
    Number top{};
    top[0] = base.words[kTopWord];
    engine.Add(value, value, engine.ToMontgomery(engine.ToMontgomery(top)));
  }
  return value;
}

}  // namespace

bool pow2mod(BigNumber& result, const BigNumber& exponent, const BigNumber& modulus) {
  const std::optional<Engine> engine = EngineFor(modulus);
  if (!engine) {
    return false;
  }
  // Square-and-double: multiplying by the base 2 is a shift, so only the squarings cost.
  Number value = engine->One();
  Number doubled;
  for (size_t bit = BitLength(exponent); bit-- > 0;) {
    engine->Square(value, value);
    engine->Double(doubled, value);
    Select(value, doubled, Bit(exponent, bit));
  }
  result = FromLimbs(engine->FromMontgomery(value));
  SecureWipe(value);
  SecureWipe(doubled);
  return true;
}

bool powmod(BigNumber& result, const BigNumber& base, const BigNumber& exponent, const BigNumber& modulus) {
  const std::optional<Engine> engine = EngineFor(modulus);
  if (!engine) {
    return false;
  }
  // Fixed 4-bit windows over a table of base^0 .. base^15.
  std::array<Number, 16> powers;
  powers[0] = engine->One();
  powers[1] = BaseInMontgomeryForm(*engine, base);
  for (size_t k = 2; k < powers.size(); ++k) {
    engine->Multiply(powers[k], powers[k - 1], powers[1]);
  }

  Number value = engine->One();
  const size_t windows = (BitLength(exponent) + 3) / 4;
  if (windows > 0) {
    value = powers[Window(exponent, windows - 1)];
    for (size_t w = windows - 1; w-- > 0;) {
      for (int i = 0; i < 4; ++i) {
        engine->Square(value, value);
      }
      engine->Multiply(value, value, powers[Window(exponent, w)]);
    }
  }
  result = FromLimbs(engine->FromMontgomery(value));
  SecureWipe(value);
  SecureWipe(powers);
  return true;
}

}  // namespace MiscCommon
