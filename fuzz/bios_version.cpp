// The BIOS version grammar on any UTF-16 text: a failed parse leaves the version zero, and a
// parsed version formats back into text that parses to the same fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_text.h"
#include "romwright/model/bios_version.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = fuzz::Utf16FromBytes(data, size);
  romwright::BiosVersion version;
  version.major = 0xFFFF;  // must be cleared by a failed parse
  if (!romwright::ParseBiosVersion(text, version)) {
    Require(version == romwright::BiosVersion{});
    return 0;
  }

  using Parts = romwright::BiosVersionParts;
  romwright::BiosVersion again;
  Require(romwright::ParseBiosVersion(romwright::FormatBiosVersion(version, Parts::LevelMAndBuild), again));
  Require(again == version);

  // The short form keeps the fields it prints and drops the rest.
  romwright::BiosVersion shortForm;
  Require(romwright::ParseBiosVersion(romwright::FormatBiosVersion(version, Parts::Level), shortForm));
  romwright::BiosVersion expected = version;
  expected.mNumber = 0;
  expected.build = 0;
  Require(shortForm == expected);

  // Predicates are total and consistent with each other.
  Require(!romwright::IsOlder(version, version));
  romwright::IsReleaseBios(version);
  romwright::IsM00Class(version);
  return 0;
}
