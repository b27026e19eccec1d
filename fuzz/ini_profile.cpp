// The INI engine on any file bytes: reads never return more than the buffer holds, and a written
// value reads back while the other keys keep theirs.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ini_engine.h"

namespace {

using platform::common::ReadProfileInt;
using platform::common::ReadProfileString;
using platform::common::WriteProfileString;

constexpr std::u16string_view kSection = u"Settings";
constexpr std::u16string_view kOtherSection = u"Fuzz Section";
constexpr std::u16string_view kExistingKey = u"IniFileVersion";
constexpr std::u16string_view kNewKey = u"FuzzKey";
constexpr std::u16string_view kMissing = u"<missing>";

void Require(bool condition) {
  if (!condition) std::abort();
}

std::u16string Read(std::span<const uint8_t> file, std::u16string_view section, std::u16string_view key,
                    uint32_t bufferSize = 4096) {
  std::u16string value;
  const uint32_t count = ReadProfileString(file, section, key, kMissing, bufferSize, value);
  Require(count == value.size() && (bufferSize == 0 ? count == 0 : count < bufferSize));
  return value;
}

// A value that every encoding holds and that no trimming or quote removal changes.
std::u16string ValueFrom(std::span<const uint8_t> data) {
  static constexpr std::u16string_view kAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_.";
  std::u16string value = u"v";
  for (size_t i = data.size() > 12 ? data.size() - 12 : 0; i < data.size(); ++i) {
    value += kAlphabet[data[i] % kAlphabet.size()];
  }
  return value;
}

// Writes `key` and checks that it reads back and that `witnesses` kept their values.
void WriteAndCheck(std::vector<uint8_t>& file, std::u16string_view section, std::u16string_view key,
                   const std::u16string& value) {
  struct Witness {
    std::u16string_view section, key;
    std::u16string value;
  };
  std::vector<Witness> witnesses;
  for (auto [s, k] : {std::pair{kSection, kExistingKey}, std::pair{kSection, kNewKey},
                      std::pair{kOtherSection, kExistingKey}}) {
    if (s != section || k != key) witnesses.push_back({s, k, Read(file, s, k)});
  }

  WriteProfileString(file, section, key, value);
  Require(Read(file, section, key) == value);
  for (const Witness& w : witnesses) Require(Read(file, w.section, w.key) == w.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  for (uint32_t bufferSize : {0u, 1u, 8u, 1024u}) Read(input, kSection, kExistingKey, bufferSize);
  ReadProfileInt(input, kSection, kExistingKey, -1);
  ReadProfileInt(input, kSection, u"RequiresACAndBattery", 7);

  std::vector<uint8_t> file(input.begin(), input.end());
  const std::u16string value = ValueFrom(input);
  WriteAndCheck(file, kSection, kExistingKey, value);
  WriteAndCheck(file, kSection, kNewKey, value + u"n");
  WriteAndCheck(file, kOtherSection, kExistingKey, value + u"o");
  return 0;
}
