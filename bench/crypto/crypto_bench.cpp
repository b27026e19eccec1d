// Blowfish over a run of blocks (MB/s) and 1024-bit modular exponentiation with the session's
// 96-bit exponent (time per call), ours against OpenSSL's on the same data.
#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED  // BF_ is OpenSSL's only Blowfish without the legacy provider
#include <openssl/blowfish.h>
#include <openssl/bn.h>

#include <memory>
#include <random>
#include <vector>

#include "misccommon/crypto/big_number.h"
#include "misccommon/crypto/blowfish.h"

namespace {

constexpr size_t kRunBytes = 64 * 1024;

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 engine(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(engine());
  }
  return bytes;
}

MiscCommon::BigNumber RandomNumber(size_t words, uint32_t seed) {
  std::mt19937 engine(seed);
  std::vector<uint32_t> low(words);
  for (uint32_t& w : low) {
    w = static_cast<uint32_t>(engine());
  }
  return MiscCommon::BigNumber::FromWords(low);
}

BIGNUM* ToBn(const MiscCommon::BigNumber& n) {
  const std::vector<uint8_t> bytes = n.ToBytes();
  return BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

void BlowfishEncipherOurs(benchmark::State& state) {
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  auto context = std::make_unique<MiscCommon::BlowfishContext>();
  if (!MiscCommon::BlowfishInitialize(context.get(), key)) {
    state.SkipWithError("BlowfishInitialize failed");
    return;
  }
  std::vector<uint8_t> data = RandomBytes(kRunBytes, 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MiscCommon::BlowfishEncipher(context.get(), data));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BlowfishEncipherOurs);

void BlowfishDecipherOurs(benchmark::State& state) {
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  auto context = std::make_unique<MiscCommon::BlowfishContext>();
  if (!MiscCommon::BlowfishInitialize(context.get(), key)) {
    state.SkipWithError("BlowfishInitialize failed");
    return;
  }
  std::vector<uint8_t> data = RandomBytes(kRunBytes, 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MiscCommon::BlowfishDecipher(context.get(), data));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BlowfishDecipherOurs);

// OpenSSL's ECB in its own (big-endian) byte order: its native speed.
void BlowfishEncipherOpenSsl(benchmark::State& state) {
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  BF_KEY reference;
  BF_set_key(&reference, static_cast<int>(key.size()), key.data());
  std::vector<uint8_t> data = RandomBytes(kRunBytes, 2);
  for (auto _ : state) {
    for (size_t offset = 0; offset < data.size(); offset += 8) {
      BF_ecb_encrypt(&data[offset], &data[offset], &reference, BF_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BlowfishEncipherOpenSsl);

void BlowfishKeySchedule(benchmark::State& state) {
  const std::vector<uint8_t> key = RandomBytes(16, 1);
  auto context = std::make_unique<MiscCommon::BlowfishContext>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MiscCommon::BlowfishInitialize(context.get(), key));
  }
}
BENCHMARK(BlowfishKeySchedule);

// The session's shapes: a 3-word private exponent against the 1024-bit prime.
void ModExpOurs(benchmark::State& state) {
  const MiscCommon::BigNumber base = RandomNumber(32, 3);
  const MiscCommon::BigNumber exponent = RandomNumber(3, 4);
  MiscCommon::BigNumber result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MiscCommon::powmod(result, base, exponent, MiscCommon::OakleyGroup2Prime()));
  }
}
BENCHMARK(ModExpOurs)->Unit(benchmark::kMicrosecond);

void Pow2ModOurs(benchmark::State& state) {
  const MiscCommon::BigNumber exponent = RandomNumber(3, 4);
  MiscCommon::BigNumber result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MiscCommon::pow2mod(result, exponent, MiscCommon::OakleyGroup2Prime()));
  }
}
BENCHMARK(Pow2ModOurs)->Unit(benchmark::kMicrosecond);

// BN_mod_exp builds its Montgomery context per call, as ours does.
void ModExpOpenSsl(benchmark::State& state) {
  std::unique_ptr<BIGNUM, decltype(&BN_free)> base(ToBn(RandomNumber(32, 3)), BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> exponent(ToBn(RandomNumber(3, 4)), BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> modulus(ToBn(MiscCommon::OakleyGroup2Prime()), BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> result(BN_new(), BN_free);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BN_mod_exp(result.get(), base.get(), exponent.get(), modulus.get(), ctx.get()));
  }
}
BENCHMARK(ModExpOpenSsl)->Unit(benchmark::kMicrosecond);

}  // namespace
