/*
 * Checks BiosGuard::DecodeImage and IsBiosGuardImage on containers made by
 * fixture::MakeBiosGuardContainer. Damaged inputs are made by patching a sound three-record
 * container in place: the header length at 0, the magic at 8, or a record's script and data
 * lengths at record offsets 28 and 32. Each decode case runs once with a RecordingLog and once
 * with a null log, and both runs must give the same ROM. The trim cases build a ROM holding a misc
 * table and compare the decoded length with trimming off and on.
 */
#include "firmware/image/bios_guard.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Ascii;
using fixture::Bytes;
using fixture::ContainerRecord;
using fixture::MakeBiosGuardContainer;
using fixture::PutU32;
using fixture::RecordingLog;

const Bytes kPiece1 = Ascii("first piece|");
const Bytes kPiece2 = Ascii("second piece|");
const Bytes kPiece3 = Ascii("third");

// Scripts never reach the decoded ROM; only the data pieces do, so the expected output is
// kPiece1..3 joined. The middle record has an empty script.
Bytes ThreeRecords(std::string_view headerText) {
  return MakeBiosGuardContainer(headerText, {{Ascii("script one"), kPiece1}, {{}, kPiece2}, {Ascii("s"), kPiece3}});
}

Bytes Join(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// The container opens with its header length, which is also the first record's offset; the two low
// bytes are enough for the short header texts used here, e.g. 18 for an empty text.
size_t FirstRecordOffset(const Bytes& container) { return container[0] | (container[1] << 8); }

struct DecodeCase {
  const char* name;
  Bytes image;
  Bytes expectedRom;
  std::vector<std::u16string> expectedLog;
};

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  cases.push_back({"records joined", ThreeRecords("BIOS=KVLU14A1;"), Join({kPiece1, kPiece2, kPiece3}), {}});
  // Only the first record's data is dropped; the other tokens around /SPSB don't change the
  // result.
  cases.push_back({"/SPSB skips the first record's data", ThreeRecords("X=1;/SPSB;Y=2"), Join({kPiece2, kPiece3}), {}});
  // Without an end marker the container ends right behind the record's 524 filler bytes, and
  // decoding stops there without logging.
  cases.push_back({"no end marker, records reach the end", MakeBiosGuardContainer("", {{{}, kPiece1}}, false), kPiece1, {}});

  Bytes endFirst = MakeBiosGuardContainer("", {}, true);
  cases.push_back({"end marker first: empty without a line", endFirst, {}, {}});

  Bytes scriptTooLong = ThreeRecords("");
  PutU32(scriptTooLong, FirstRecordOffset(scriptTooLong) + 28, 0xFFFFFFF0);
  cases.push_back({"script past the end", scriptTooLong, {}, {u"BiosGuard::DecodeImage - Invalid 1"}});

  Bytes dataTooLong = ThreeRecords("");
  PutU32(dataTooLong, FirstRecordOffset(dataTooLong) + 32, 0xFFFFFFF0);
  cases.push_back({"data past the end", dataTooLong, {}, {u"BiosGuard::DecodeImage - Invalid 2"}});

  Bytes truncated = MakeBiosGuardContainer("", {{{}, kPiece1}}, false);
  truncated.resize(truncated.size() + 20, 0);  // a next record too short to hold its script length
  // The first record is whole, yet the expected ROM is empty: a damaged later record throws away
  // what was already joined.
  cases.push_back({"record header cut off", truncated, {}, {u"BiosGuard::DecodeImage - Invalid 3"}});

  Bytes noMagic = ThreeRecords("");
  // Byte 8 opens the _AMIPFAT magic; without it the input isn't taken as a container, giving an
  // empty ROM and no log line.
  noMagic[8] = 'x';
  cases.push_back({"no magic", noMagic, {}, {}});

  Bytes headerTooLong = ThreeRecords("");
  // A header length one byte past the container is just as silent.
  PutU32(headerTooLong, 0, static_cast<uint32_t>(headerTooLong.size() + 1));
  cases.push_back({"header length past the end", headerTooLong, {}, {}});
  return cases;
}

TEST(FirmwareImageBiosGuard, DecodesRecordsAndRejectsDamage) {
  for (const auto& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    RecordingLog log;
    EXPECT_EQ(BiosGuard::DecodeImage(c.image, false, &log), c.expectedRom);
    EXPECT_EQ(log.lines, c.expectedLog);
    EXPECT_EQ(BiosGuard::DecodeImage(c.image, false, nullptr), c.expectedRom);
  }
}

TEST(FirmwareImageBiosGuard, RecognisesContainers) {
  Bytes minimal(18, 0);
  PutU32(minimal, 0, 18);
  fixture::Place(minimal, 8, Ascii("_AMIPFAT"));
  EXPECT_TRUE(IsBiosGuardImage(minimal));
  // 17 bytes can't hold the 18-byte header. The header length must fit too: both 17 and 19 are
  // rejected for the 18-byte buffer, and 19 passes its end.
  EXPECT_FALSE(IsBiosGuardImage(std::span(minimal).first(17)));
  Bytes shortHeader = minimal;
  PutU32(shortHeader, 0, 17);
  EXPECT_FALSE(IsBiosGuardImage(shortHeader));
  Bytes longHeader = minimal;
  PutU32(longHeader, 0, 19);
  EXPECT_FALSE(IsBiosGuardImage(longHeader));
  EXPECT_TRUE(IsBiosGuardImage(ThreeRecords("")));
}

// A decoded ROM of 0x3000 bytes with its misc table header at 0x100 and the directory at flash
// address `directory` (the header's field at 52).
Bytes ContainerWithMiscTable(uint32_t directory) {
  Bytes rom(0x3000, 0x11);
  fixture::MiscTableLayout layout;
  layout.headerOffset = 0x100;
  // The directory lies 128 bytes behind the header, at 0x180, so this base gives it the flash
  // address `directory`: (directory - 0x180) + 0x180.
  layout.flashBase = directory - 0x180;
  fixture::PlaceMiscTable(rom, layout);
  // The ROM is split over two records at 0x1000, so trimming works on the joined result.
  return MakeBiosGuardContainer("", {{{}, Bytes(rom.begin(), rom.begin() + 0x1000)}, {{}, Bytes(rom.begin() + 0x1000, rom.end())}});
}

TEST(FirmwareImageBiosGuard, TrimCutsBehindTheMiscTable) {
  struct Case {
    uint32_t directory;
    size_t trimmedLength;
  };
  // (0x3000 mod 0x10000) - directory + 128, in 32-bit arithmetic, when shorter than 0x3000.
  for (const Case c : {Case{0x1080, 0x2000}, Case{0x2F80, 0x100}, Case{0x80, 0x3000}, Case{0xFFFFF000, 0x3000}}) {
    SCOPED_TRACE(c.directory);
    const Bytes container = ContainerWithMiscTable(c.directory);
    EXPECT_EQ(BiosGuard::DecodeImage(container, false, nullptr).size(), 0x3000u);
    EXPECT_EQ(BiosGuard::DecodeImage(container, true, nullptr).size(), c.trimmedLength);
  }
}

}  // namespace
}  // namespace firmware
