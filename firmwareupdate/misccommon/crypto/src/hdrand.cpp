#include "misccommon/crypto/hdrand.h"

#include <vector>

#include "base/byte_reader.h"
#include "misccommon/crypto/secure_wipe.h"
#include "misccommon/crypto/sha1.h"

namespace MiscCommon {

namespace {

constexpr uint32_t kStateSize = 20;
constexpr size_t kMixedFirst = 2;  // state bytes 2..17 feed the next state
constexpr size_t kMixedCount = 16;

}  // namespace

void hdrand_init(HdrandState& generator, uint64_t performanceCounter, const SystemTime& utc) {
  std::vector<uint8_t> seed;
  base::ByteWriter writer(seed);
  writer.U64(performanceCounter);
  for (uint16_t field : {utc.year, utc.month, utc.dayOfWeek, utc.day, utc.hour, utc.minute, utc.second,
                         utc.milliseconds}) {
    writer.U16(field);
  }
  generator.state = Sha1Hash(seed);
  generator.index = 0;
  generator.seeded = true;
  SecureWipe(seed.data(), seed.size());
}

int hdrand_test(const HdrandState& generator) {
  return generator.seeded ? 0 : -1;
}

uint32_t hdrand(HdrandState& generator) {
  if (generator.index + 4 > kStateSize - 1) {
    generator.index = 0;
  }
  const uint32_t word = base::ReadU32At(generator.state, generator.index).value_or(0);

  std::vector<uint8_t> input(generator.state.begin() + kMixedFirst,
                             generator.state.begin() + kMixedFirst + kMixedCount);
  base::ByteWriter writer(input);
  writer.U32(generator.index);
  generator.state = Sha1Hash(input);
  SecureWipe(input.data(), input.size());

  generator.index = (generator.index + 4) % kStateSize;
  return word;
}

}  // namespace MiscCommon
