// Montgomery arithmetic modulo an odd modulus below 2^1024, with R = 2^1024. Limb is the machine
// word and Wide holds a product of two limbs plus two limbs: 64/128 bits where the compiler has
// a 128-bit type, 32/64 bits elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace MiscCommon::montgomery {

template <typename Limb, typename Wide>
class Montgomery {
 public:
  static constexpr unsigned kLimbBits = sizeof(Limb) * 8;
  static constexpr size_t kLimbs = 1024 / kLimbBits;
  using Number = std::array<Limb, kLimbs>;

  // Fails for an even modulus or one below 3.
  static std::optional<Montgomery> Create(const Number& modulus) {
    if ((modulus[0] & 1) == 0 || IsBelowThree(modulus)) {
      return std::nullopt;
    }
    return Montgomery(modulus);
  }

  // out = a * b / R mod m, for a < R and b < m (then the sum stays below 2m before the final
  // subtraction). out may be a or b.
  void Multiply(Number& out, const Number& a, const Number& b) const {
    std::array<Limb, kLimbs + 2> t{};
    for (size_t i = 0; i < kLimbs; ++i) {
      Wide carry = 0;
      const Wide bi = b[i];
#pragma GCC unroll 32
      for (size_t j = 0; j < kLimbs; ++j) {
        carry += t[j] + a[j] * bi;
        t[j] = static_cast<Limb>(carry);
        carry >>= kLimbBits;
      }
      carry += t[kLimbs];
      t[kLimbs] = static_cast<Limb>(carry);
      t[kLimbs + 1] = static_cast<Limb>(carry >> kLimbBits);

      const Wide q = static_cast<Limb>(t[0] * inverse_);
      carry = (t[0] + q * modulus_[0]) >> kLimbBits;
#pragma GCC unroll 32
      for (size_t j = 1; j < kLimbs; ++j) {
        carry += t[j] + q * modulus_[j];
        t[j - 1] = static_cast<Limb>(carry);
        carry >>= kLimbBits;
      }
      carry += t[kLimbs];
      t[kLimbs - 1] = static_cast<Limb>(carry);
      t[kLimbs] = static_cast<Limb>(t[kLimbs + 1] + (carry >> kLimbBits));
    }
    Number low;
    for (size_t j = 0; j < kLimbs; ++j) {
      low[j] = t[j];
    }
    ReduceOnce(out, low, t[kLimbs]);
  }

  // out = a * a / R mod m, for a < m. Each cross product is computed once and doubled, which
  // saves close to half of the multiplications of the squaring's product.
  void Square(Number& out, const Number& a) const {
    std::array<Limb, 2 * kLimbs> product{};
    for (size_t i = 0; i < kLimbs; ++i) {
      Wide carry = 0;
      const Wide ai = a[i];
#pragma GCC unroll 32
      for (size_t j = i + 1; j < kLimbs; ++j) {
        carry += product[i + j] + ai * a[j];
        product[i + j] = static_cast<Limb>(carry);
        carry >>= kLimbBits;
      }
      product[i + kLimbs] = static_cast<Limb>(carry);
    }
    Limb shiftedOut = 0;
    for (size_t j = 0; j < 2 * kLimbs; ++j) {
      const Limb next = product[j] >> (kLimbBits - 1);
      product[j] = static_cast<Limb>((product[j] << 1) | shiftedOut);
      shiftedOut = next;
    }
    Wide carry = 0;
    for (size_t i = 0; i < kLimbs; ++i) {
      const Wide diagonal = Wide{a[i]} * a[i];
      carry += Wide{product[2 * i]} + static_cast<Limb>(diagonal);
      product[2 * i] = static_cast<Limb>(carry);
      carry >>= kLimbBits;
      carry += Wide{product[2 * i + 1]} + (diagonal >> kLimbBits);
      product[2 * i + 1] = static_cast<Limb>(carry);
      carry >>= kLimbBits;
    }
    Reduce(out, product);
  }

  // out = 2x mod m, for x < m.
  void Double(Number& out, const Number& x) const {
    Number shifted;
    Limb carry = 0;
    for (size_t j = 0; j < kLimbs; ++j) {
      shifted[j] = static_cast<Limb>((x[j] << 1) | carry);
      carry = x[j] >> (kLimbBits - 1);
    }
    ReduceOnce(out, shifted, carry);
  }

  // out = (a + b) mod m, for a, b < m.
  void Add(Number& out, const Number& a, const Number& b) const {
    Number sum;
    Wide carry = 0;
    for (size_t j = 0; j < kLimbs; ++j) {
      carry += Wide{a[j]} + b[j];
      sum[j] = static_cast<Limb>(carry);
      carry >>= kLimbBits;
    }
    ReduceOnce(out, sum, static_cast<Limb>(carry));
  }

  // x * R mod m, for any x < R.
  Number ToMontgomery(const Number& x) const {
    Number out;
    Multiply(out, x, rSquared_);
    return out;
  }

  Number FromMontgomery(const Number& x) const {
    Number one{};
    one[0] = 1;
    Number out;
    Multiply(out, one, x);
    return out;
  }

  // 1 in Montgomery form (R mod m).
  const Number& One() const { return one_; }

 private:
  explicit Montgomery(const Number& modulus) : modulus_(modulus) {
    // Newton's iteration for m^-1 mod 2^k: an odd m is its own inverse mod 8, and every step
    // doubles the correct bits.
    Limb inverse = modulus[0];
    for (int i = 0; i < 5; ++i) {
      inverse = static_cast<Limb>(inverse * static_cast<Limb>(2 - modulus[0] * inverse));
    }
    inverse_ = static_cast<Limb>(0 - inverse);

    // R mod m: the modulus' top bit, doubled up to 2^1024 (one doubling for a 1024-bit modulus).
    size_t topBit = kLimbs * kLimbBits - 1;
    while (((modulus[topBit / kLimbBits] >> (topBit % kLimbBits)) & 1) == 0) {
      --topBit;
    }
    Number value{};
    value[topBit / kLimbBits] = Limb{1} << (topBit % kLimbBits);
    for (size_t bit = topBit; bit < kLimbs * kLimbBits; ++bit) {
      Double(value, value);
    }
    one_ = value;

    // R^2 mod m: 2^64 in Montgomery form by doubling, then four squarings take it to 2^1024.
    for (int i = 0; i < 64; ++i) {
      Double(value, value);
    }
    for (int i = 0; i < 4; ++i) {
      Multiply(value, value, value);
    }
    rSquared_ = value;
  }

  static bool IsBelowThree(const Number& x) {
    for (size_t j = 1; j < kLimbs; ++j) {
      if (x[j] != 0) {
        return false;
      }
    }
    return x[0] < 3;
  }

  // out = product / R mod m, for a product below m * R.
  void Reduce(Number& out, std::array<Limb, 2 * kLimbs>& product) const {
    Limb top = 0;  // the carry out of the product's highest limb
    for (size_t i = 0; i < kLimbs; ++i) {
      const Wide q = static_cast<Limb>(product[i] * inverse_);
      Wide carry = 0;
#pragma GCC unroll 32
      for (size_t j = 0; j < kLimbs; ++j) {
        carry += product[i + j] + q * modulus_[j];
        product[i + j] = static_cast<Limb>(carry);
        carry >>= kLimbBits;
      }
      carry += Wide{product[i + kLimbs]} + top;
      product[i + kLimbs] = static_cast<Limb>(carry);
      top = static_cast<Limb>(carry >> kLimbBits);
    }
    Number high;
    for (size_t j = 0; j < kLimbs; ++j) {
      high[j] = product[kLimbs + j];
    }
    ReduceOnce(out, high, top);
  }

  // out = (high:x) - m when that is not negative, else x; for (high:x) < 2m. Branch-free.
  void ReduceOnce(Number& out, const Number& x, Limb high) const {
    Number difference;
    Limb borrow = 0;
    for (size_t j = 0; j < kLimbs; ++j) {
      const Wide d = Wide{x[j]} - modulus_[j] - borrow;
      difference[j] = static_cast<Limb>(d);
      borrow = static_cast<Limb>((d >> kLimbBits) & 1);
    }
    // Keep the difference when it did not borrow beyond the high limb.
    const Limb keepDifference = static_cast<Limb>(0 - static_cast<Limb>(high >= borrow));
    for (size_t j = 0; j < kLimbs; ++j) {
      out[j] = static_cast<Limb>((difference[j] & keepDifference) | (x[j] & ~keepDifference));
    }
  }

  Number modulus_;
  Number one_{};
  Number rSquared_{};
  Limb inverse_ = 0;
};

}  // namespace MiscCommon::montgomery
