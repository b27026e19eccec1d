/*
 * Checks how DetectCapsuleType classifies an image and what it writes into the battery mask.
 * Record formats come from MakeRecord, EC images from MakeAmiEc, battery chains from
 * MakeBatteries, and BIOS inputs from fixture containers, capsules and plain ROMs with a misc
 * table. The first test seeds the mask with 0xFFFF and expects 0, so each of those calls resets
 * the mask even when the type isn't Battery; the battery tests expect one bit per target found.
 */
#include "firmware/image/capsule_detection.h"

#include <gtest/gtest.h>

#include "firmware/image/misc_table.h"
#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Ascii;
using fixture::Bytes;
using fixture::Place;
using fixture::PutU32;
using fixture::RecordingLog;

// Our own record formats: magic, kind/target at 4, record length at 12.
Bytes MakeRecord(std::string_view magic, uint32_t kind, uint32_t recordLength, size_t imageLength) {
  // Bytes behind the 16-byte record header stay 0x5A, and the field at 8 is zero.
  Bytes image(imageLength, 0x5A);
  Place(image, 0, Ascii(magic));
  PutU32(image, 4, kind);
  PutU32(image, 8, 0);
  PutU32(image, 12, recordLength);
  return image;
}

Bytes MakeAmiEc(size_t length, size_t at, bool baseEcFlag) {
  Bytes image(length, 0xFF);
  Place(image, at, Ascii("$AMIEC"));
  // 0xFD is 0x02 with every bit flipped; an image of 4092 bytes or fewer gets no flag byte.
  if (length > 4092) image[4092] = baseEcFlag ? 0x02 : 0xFD;
  return image;
}

// One record per target, laid back to back, each recordLength bytes with the target at offset 4;
// `tail` zero bytes follow.
Bytes MakeBatteries(const std::vector<uint32_t>& targets, uint32_t recordLength = 272, size_t tail = 0) {
  Bytes image;
  for (uint32_t target : targets) {
    const Bytes record = MakeRecord("ZBFW", target, recordLength, recordLength);
    image.insert(image.end(), record.begin(), record.end());
  }
  image.resize(image.size() + tail, 0);
  return image;
}

struct Case {
  const char* name;
  Bytes image;
  CapsuleType type;
  uint32_t batteryMask = 0;
};

TEST(FirmwareImageDetection, RecordFormatsAndEcImages) {
  // Limits these cases pin down: ZECF kind 3 needs at least 272 bytes and a record length no
  // longer than the image; ZPDF kinds 4 and 5 need 288; an $AMIEC image must be 0x8000 to 0x200000
  // bytes, and its signature is found at length - 33 but not at length - 32; BaseEc needs exactly
  // 0x30800 bytes and the flag.
  const std::vector<Case> cases = {
      {"eSPI EC", MakeRecord("ZECF", 3, 272, 272), CapsuleType::EspiEc},
      {"eSPI EC, record shorter than the image", MakeRecord("ZECF", 3, 100, 400), CapsuleType::EspiEc},
      {"eSPI EC, record longer than the image", MakeRecord("ZECF", 3, 401, 400), CapsuleType::Unknown},
      {"eSPI EC, image below 272 bytes", MakeRecord("ZECF", 3, 271, 271), CapsuleType::Unknown},
      {"eSPI EC, kind 4", MakeRecord("ZECF", 4, 272, 272), CapsuleType::Unknown},
      {"USB-PD 0", MakeRecord("ZPDF", 4, 288, 288), CapsuleType::UsbPd0},
      {"USB-PD 1", MakeRecord("ZPDF", 5, 288, 288), CapsuleType::UsbPd1},
      {"USB-PD, kind 3", MakeRecord("ZPDF", 3, 288, 288), CapsuleType::Unknown},
      {"USB-PD, image below 288 bytes", MakeRecord("ZPDF", 4, 287, 287), CapsuleType::Unknown},
      {"LPC EC", MakeAmiEc(0x8000, 0x100, false), CapsuleType::LpcEc},
      {"LPC EC of 2 MiB", MakeAmiEc(0x200000, 0x100, true), CapsuleType::LpcEc},
      {"LPC EC, signature at length - 33", MakeAmiEc(0x8000, 0x8000 - 33, false), CapsuleType::LpcEc},
      {"signature at length - 32 is not searched", MakeAmiEc(0x8000, 0x8000 - 32, false), CapsuleType::Unknown},
      {"EC image below 0x8000 bytes", MakeAmiEc(0x7FFF, 0x100, false), CapsuleType::Unknown},
      {"EC image above 2 MiB", MakeAmiEc(0x200001, 0x100, false), CapsuleType::Unknown},
      {"base EC", MakeAmiEc(0x30800, 0x100, true), CapsuleType::BaseEc},
      {"0x30800 bytes without the base EC bit", MakeAmiEc(0x30800, 0x100, false), CapsuleType::LpcEc},
      {"base EC bit at another length", MakeAmiEc(0x30810, 0x100, true), CapsuleType::LpcEc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t mask = 0xFFFF;
    EXPECT_EQ(DetectCapsuleType(c.image, mask, nullptr), c.type);
    EXPECT_EQ(mask, 0u);
  }
}

TEST(FirmwareImageDetection, BatteryChains) {
  // Target 0 sets bit 0x1 and target 1 sets 0x2. Zero filler behind a record ends the chain
  // cleanly; target 2 or a record under 272 bytes gives Unknown with a mask of 0. None of these
  // logs a line.
  const std::vector<Case> cases = {
      {"battery 0", MakeBatteries({0}), CapsuleType::Battery, 0x1},
      {"battery 1", MakeBatteries({1}), CapsuleType::Battery, 0x2},
      {"both batteries", MakeBatteries({1, 0}, 300), CapsuleType::Battery, 0x3},
      {"chain ends at filler", MakeBatteries({0}, 272, 600), CapsuleType::Battery, 0x1},
      {"target 2", MakeBatteries({2}), CapsuleType::Unknown, 0},
      {"record below 272 bytes", MakeBatteries({0}, 271, 10), CapsuleType::Unknown, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t mask = 0;
    RecordingLog log;
    EXPECT_EQ(DetectCapsuleType(c.image, mask, &log), c.type);
    EXPECT_EQ(mask, c.batteryMask);
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST(FirmwareImageDetection, SameBatteryTargetTwiceEndsTheChain) {
  uint32_t mask = 0;
  RecordingLog log;
  // The repeated target 0 stops the walk, so target 1 behind it is never counted; the type stays
  // Battery and one line is logged.
  EXPECT_EQ(DetectCapsuleType(MakeBatteries({0, 0, 1}), mask, &log), CapsuleType::Battery);
  EXPECT_EQ(mask, 0x1u);
  EXPECT_EQ(log.lines, std::vector<std::u16string>{u"Same Target is found in a single image: Target=0\n"});
}

// Plain ROM of 0x4000 bytes with entry 20 of the given revision and updatable bit.
Bytes PlainRom(uint8_t revision, uint8_t flags12) {
  Bytes rom(0x4000, 0xFF);
  fixture::MiscTableLayout layout;
  // Entry 20 gets revision, sver 1, major 1, minor 0 and the flags byte at 12; here only revision
  // 4 with bit 0x01 set is detected as Bios.
  layout.entries = {{20, fixture::MakeEntry20(revision, 1, 1, 0, flags12)}};
  fixture::PlaceMiscTable(rom, layout);
  return rom;
}

// Capsule file: 0x200-byte header, ROM of `romLength` bytes closed by the end-of-ROM volume
// (which starts on a 4 KiB step), `trailer` bytes behind it.
Bytes Capsule(size_t romLength, size_t trailer, bool updatable = false) {
  Bytes file(0x200 + romLength + trailer, 0);
  fixture::MiscTableLayout layout;
  layout.capsuleHeaderLength = 0x200;
  layout.headerOffset = 0x1200;
  layout.entries = {{20, fixture::MakeEntry20(4, 1, 1, 0, updatable ? 1 : 0)}};
  fixture::PlaceMiscTable(file, layout);
  // Rounding romLength - 0x100 down to 4 KiB starts the volume on a 4 KiB step and leaves it at
  // least 0x100 bytes. Example: 0xFFD0 gives 0xFED0, rounded to 0xF000, so the volume is 0xFD0
  // bytes.
  const size_t volumeOffset = (romLength - 0x100) & ~size_t{0xFFF};
  Bytes volume = fixture::MakeEndOfRomVolume();
  volume.resize(romLength - volumeOffset, 0xFF);
  // The length field at 32 is rewritten after padding, so the volume ends exactly at romLength.
  PutU32(volume, 32, static_cast<uint32_t>(volume.size()));
  Place(file, 0x200 + volumeOffset, volume);
  return file;
}

TEST(FirmwareImageDetection, BiosImages) {
  // Up to 48 bytes behind the ROM count as no ME region: Unknown unless entry 20 marks the ROM
  // updatable. 49 bytes or more give BiosWithMe.
  const std::vector<Case> cases = {
      {"BIOS Guard container", fixture::MakeBiosGuardContainer("", {{{}, Bytes(64, 1)}}), CapsuleType::Bios},
      {"capsule filled by its ROM", Capsule(0x10000, 0), CapsuleType::Bios},
      {"capsule with ME behind the ROM", Capsule(0x8000, 0x8000), CapsuleType::BiosWithMe},
      {"capsule with 48 bytes behind the ROM", Capsule(0x10000 - 48, 48), CapsuleType::Unknown},
      {"capsule with 48 bytes behind an updatable ROM", Capsule(0x10000 - 48, 48, true), CapsuleType::Bios},
      {"capsule with 49 bytes behind the ROM", Capsule(0x20000 - 49, 49), CapsuleType::BiosWithMe},
      {"plain ROM, updatable", PlainRom(4, 1), CapsuleType::Bios},
      {"plain ROM, revision 3", PlainRom(3, 1), CapsuleType::Unknown},
      {"plain ROM, not updatable", PlainRom(4, 0), CapsuleType::Unknown},
      {"nothing", Bytes(1000, 0), CapsuleType::Unknown},
      {"empty", Bytes{}, CapsuleType::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t mask = 0;
    EXPECT_EQ(DetectCapsuleType(c.image, mask, nullptr), c.type);
  }
}

}  // namespace
}  // namespace firmware
