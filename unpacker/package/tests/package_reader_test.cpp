#include "unpacker/package/package_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_system.h"
#include "memory_file_system.h"
#include "package_fixture.h"
#include "unpacker/package/volume_size.h"

namespace unpacker {
namespace {

using testing::AppendMagic;
using testing::AppendU32;
using testing::AppendU64;
using testing::AppendUtf16;
using testing::FileOver;
using testing::Package;
using testing::TypicalText;
using testing::Utf16;

const std::vector<uint8_t> kVolume = {'M', 'S', 'C', 'F', 0, 0, 0, 0, 1, 2, 3};

// A magic followed by a header of the given version and total length, and nothing else.
std::vector<uint8_t> FalseHeader(uint32_t version, uint64_t totalLength) {
  std::vector<uint8_t> out;
  AppendMagic(out);
  AppendU32(out, version);
  out.resize(out.size() + 12, 0);
  AppendU32(out, 1);
  AppendU64(out, totalLength);
  return out;
}

void PadTo(std::vector<uint8_t>& bytes, size_t size, uint8_t fill = 0x90) { bytes.resize(size, fill); }

struct FindCase {
  const char* name;
  std::vector<uint8_t> file;
  bool found;
  uint64_t offset;
};

std::vector<FindCase> FindCases() {
  const std::vector<uint8_t> package = Package(TypicalText(kVolume));
  std::vector<FindCase> cases;
  auto add = [&](const char* name, std::vector<std::vector<uint8_t>> pieces, size_t alignTo, bool found,
                 uint64_t offset) {
    std::vector<uint8_t> file;
    for (auto& piece : pieces) {
      file.insert(file.end(), piece.begin(), piece.end());
      if (alignTo) PadTo(file, (file.size() + alignTo - 1) / alignTo * alignTo);
    }
    cases.push_back({name, file, found, offset});
  };
  add("at the start", {package}, 0, true, 0);
  add("after the program", {std::vector<uint8_t>(0x40, 0x4D), package, {'S', 'I', 'G'}}, 0, true, 0x40);
  add("after a magic with version 3", {std::vector<uint8_t>(0x20, 1), FalseHeader(3, 60), package}, 16, true,
      0x50);
  add("after a magic whose length passes the end",
      {FalseHeader(2, 0xFFFFFFFFFFFFFFF0ull), package}, 16, true, 0x30);
  add("after a magic without its trailing magic", {FalseHeader(2, 0x60), package}, 16, true, 0x30);
  add("after a magic too short for a package", {FalseHeader(2, 16), package}, 16, true, 0x30);
  add("unaligned", {std::vector<uint8_t>(0x48, 0x4D), package}, 0, false, 0);
  add("empty file", {}, 0, false, 0);
  add("magic without room for its header", {std::vector<uint8_t>(0x20, 1), std::vector<uint8_t>(
      testing::kMagic, testing::kMagic + 16), std::vector<uint8_t>(8, 0)}, 0, false, 0);
  std::vector<uint8_t> truncated = package;
  truncated.resize(truncated.size() - 1);
  add("cut inside the trailing magic", {truncated}, 0, false, 0);
  std::vector<uint8_t> cutVolume = package;
  cutVolume.resize(cutVolume.size() - 20);
  add("cut inside the volume", {cutVolume}, 0, false, 0);
  return cases;
}

TEST(FindPackageTest, FindsOnlyAlignedValidPackages) {
  for (const FindCase& c : FindCases()) {
    SCOPED_TRACE(c.name);
    FileOver file(c.file);
    PackageHeader header;
    uint64_t offset = 99;
    ASSERT_EQ(FindPackage(file.file(), header, offset), c.found);
    if (!c.found) continue;
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(header.version, 2u);
    EXPECT_EQ(header.volumeCount, 1);
    EXPECT_EQ(header.totalLength, Package(TypicalText(kVolume)).size());
  }
}

struct LineCase {
  const char* name;
  std::u16string stored;
  bool ok;
  std::u16string line;
};

TEST(ReadLineTest, ReadsUpTo259UnitsAndKeepsCarriageReturns) {
  const std::u16string u259(259, u'x');
  const LineCase cases[] = {
      {"plain", u"abc\nnext\n", true, u"abc"},
      {"empty", u"\n", true, u""},
      {"carriage return kept", u"abc\r\n", true, u"abc\r"},
      {"259 units", u259 + u"\n", true, u259},
      {"260 units", u259 + u"y\n", false, u""},
      {"no line feed", u"abc", false, u""},
      {"no data", u"", false, u""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileOver file(Utf16(c.stored));
    LineBuffer buffer{};
    ASSERT_EQ(ReadLine(file.file(), buffer), c.ok);
    if (c.ok) {
      EXPECT_EQ(LineText(buffer), c.line);
    }
  }
}

TEST(ReadLineTest, ReadsConsecutiveLinesAndTreatsALoneLastByteAsTheEnd) {
  std::vector<uint8_t> bytes = Utf16(u"one\ntwo\nab");
  bytes.push_back(u'\n');  // half a code unit
  FileOver file(bytes);
  LineBuffer buffer{};
  ASSERT_TRUE(ReadLine(file.file(), buffer));
  EXPECT_EQ(LineText(buffer), u"one");
  ASSERT_TRUE(ReadLine(file.file(), buffer));
  EXPECT_EQ(LineText(buffer), u"two");
  EXPECT_FALSE(ReadLine(file.file(), buffer));
}

TEST(ReadBlockTest, ClosesOnlyOnLineFeedHashesLineFeed) {
  const LineCase cases[] = {
      {"one line", u"<p>T</p>\n###\n", true, u"<p>T</p>"},
      {"empty", u"\n###\n", true, u""},
      {"several lines, CR kept", u"a\r\nb\r\n###\n", true, u"a\r\nb\r"},
      {"closer with CR does not close", u"T\n###\r\nU\n###\n", true, u"T\n###\r\nU"},
      {"closer first runs on", u"###\nX\n###\n", true, u"###\nX"},
      {"longer than a line buffer", std::u16string(600, u'h') + u"\n###\n", true, std::u16string(600, u'h')},
      {"ends before the closer's line feed", u"T\n###", false, u""},
      {"ends inside the text", u"T\nU", false, u""},
      {"no data", u"", false, u""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileOver file(Utf16(c.stored));
    std::u16string text = u"stale";
    ASSERT_EQ(ReadBlock(file.file(), text), c.ok);
    if (c.ok) {
      EXPECT_EQ(text, c.line);
    }
  }
}

TEST(ReadBlockTest, ValueIsCappedSoABlockWithoutItsCloserCannotTakeTheRestOfTheFile) {
  const std::u16string largest(kMaxBlockUnits, u'h');
  FileOver atCap(Utf16(largest + u"\n###\n"));
  std::u16string text;
  ASSERT_TRUE(ReadBlock(atCap.file(), text));
  EXPECT_EQ(text.size(), kMaxBlockUnits);

  FileOver overCap(Utf16(largest + u"h\n###\n"));
  EXPECT_FALSE(ReadBlock(overCap.file(), text));
}

TEST(ReadBlockTest, StopsRightAfterTheClosingLine) {
  FileOver file(Utf16(u"A\n###\nB\n###\n"));
  std::u16string text;
  ASSERT_TRUE(ReadBlock(file.file(), text));
  EXPECT_EQ(text, u"A");
  ASSERT_TRUE(ReadBlock(file.file(), text));
  EXPECT_EQ(text, u"B");
}

struct ListCase {
  const char* name;
  std::u16string stored;
  bool ok;
  std::vector<std::u16string> model, device;
};

TEST(ReadPatternListTest, ClosersAndLimits) {
  std::u16string hundred;
  for (int i = 0; i < 100; ++i) hundred += u"P\n";
  const ListCase cases[] = {
      {"empty lists", u"#\n##\n", true, {u"#"}, {u"##"}},
      {"patterns", u"SKU1\n\nSKU2\n#\nPCI\\A\n##\n", true, {u"SKU1", u"", u"SKU2", u"#"}, {u"PCI\\A", u"##"}},
      {"model closed by #CR", u"#\r\n##\n", true, {u"#\r"}, {u"##"}},
      {"model closed by ##", u"##\n##\n", true, {u"##"}, {u"##"}},
      {"##CR does not close devices", u"#\n##\r\nX\n##\n", true, {u"#"}, {u"##\r", u"X", u"##"}},
      {"100 patterns and the closer", u"#\n" + hundred + u"##\n", true, {u"#"}, {}},
      {"101 lines without the closer", u"#\n" + hundred + u"P\n##\n", false, {u"#"}, {}},
      {"ends inside the device list", u"#\nX\n", false, {u"#"}, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileOver file(Utf16(c.stored));
    std::vector<std::u16string> model, device;
    ASSERT_TRUE(ReadPatternList(file.file(), PatternList::kModel, model));
    EXPECT_EQ(model, c.model);
    ASSERT_EQ(ReadPatternList(file.file(), PatternList::kDevice, device), c.ok);
    if (!c.ok) continue;
    if (c.device.empty()) {
      EXPECT_EQ(device.size(), 101u);
    } else {
      EXPECT_EQ(device, c.device);
    }
  }
}

// The run sequence's pass over a package: text area, then each size line and volume.
struct PackageContents {
  std::u16string volume1, destination, title;
  std::vector<std::u16string> model, device;
  std::u16string licenses[3];
  std::vector<std::vector<uint8_t>> volumes;
  size_t itemsRead = 0;  // lines, lists, blocks, size lines and volumes read whole
};

bool ReadWholePackage(platform::File& file, PackageContents& out) {
  PackageHeader header;
  uint64_t offset = 0;
  if (!FindPackage(file, header, offset) || file.SeekTo(offset + kPackageHeaderSize) != 0) return false;
  LineBuffer line{};
  for (std::u16string* item : {&out.volume1, &out.destination, &out.title}) {
    if (!ReadLine(file, line)) return false;
    *item = LineText(line);
    ++out.itemsRead;
  }
  for (auto [list, lines] : {std::pair{PatternList::kModel, &out.model}, std::pair{PatternList::kDevice, &out.device}}) {
    if (!ReadPatternList(file, list, *lines)) return false;
    ++out.itemsRead;
  }
  for (std::u16string& license : out.licenses) {
    if (!ReadBlock(file, license)) return false;
    ++out.itemsRead;
  }
  for (int32_t k = 0; k < header.volumeCount; ++k) {
    if (!ReadLine(file, line)) return false;
    const std::optional<uint32_t> size = ParseVolumeSize(LineText(line));
    if (!size) return false;
    ++out.itemsRead;
    std::vector<uint8_t> volume(*size);
    uint32_t done = 0;
    if (file.Read(volume, done) != 0 || done != volume.size()) return false;
    out.volumes.push_back(volume);
    ++out.itemsRead;
  }
  return true;
}

TEST(PackageReadTest, ReadsTheWholeTextAreaAndVolume) {
  FileOver file(Package(TypicalText(kVolume)));
  PackageContents contents;
  ASSERT_TRUE(ReadWholePackage(file.file(), contents));
  EXPECT_EQ(contents.volume1, u"Romwright_1.cab");
  EXPECT_EQ(contents.destination, u"C:\\fwpkg");
  EXPECT_EQ(contents.title, u"Firmware Update");
  EXPECT_EQ(contents.model, (std::vector<std::u16string>{u"SKU1", u"#"}));
  EXPECT_EQ(contents.device, (std::vector<std::u16string>{u"PCI\\VEN_8086", u"##"}));
  EXPECT_EQ(contents.licenses[0], u"<p>en</p>");
  EXPECT_EQ(contents.licenses[1], u"<p>ja</p>");
  EXPECT_EQ(contents.licenses[2], u"<p>fr</p>");
  ASSERT_EQ(contents.volumes.size(), 1u);
  EXPECT_EQ(contents.volumes[0], kVolume);
}

// The text area and volume cut anywhere and packed again: the package is still found, and the
// item the cut falls into runs on through the trailing magic to the end of the file. That item's
// read fails and every item before it is read whole, except a volume cut by no more than the
// magic's 16 bytes, whose read takes the magic in. No read goes on past the end.
TEST(PackageReadTest, FileEndingAnywhereIsDamagedNeverEndless) {
  std::vector<uint8_t> volume = {'M', 'S', 'C', 'F'};
  volume.resize(40, 0x5A);
  std::vector<std::vector<uint8_t>> items;
  for (std::u16string_view item : {u"Romwright_1.cab\n", u"C:\\fwpkg\n", u"Firmware Update\n", u"SKU1\n#\n",
                                   u"PCI\\VEN_8086\n##\n", u"<p>en</p>\n###\n", u"<p>ja</p>\n###\n",
                                   u"<p>fr</p>\n###\n", u"40\n"}) {
    items.push_back(Utf16(item));
  }
  items.push_back(volume);
  std::vector<uint8_t> text;
  std::vector<size_t> itemEnds;
  for (const std::vector<uint8_t>& item : items) {
    text.insert(text.end(), item.begin(), item.end());
    itemEnds.push_back(text.size());
  }

  for (size_t cut = 0; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    FileOver file(Package(std::vector<uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut))));
    PackageHeader header;
    uint64_t offset = 0;
    ASSERT_TRUE(FindPackage(file.file(), header, offset));
    size_t whole = static_cast<size_t>(std::count_if(itemEnds.begin(), itemEnds.end(), [cut](size_t end) {
      return end <= cut;
    }));
    if (whole == items.size() - 1 && text.size() - cut <= kPackageMagicSize) whole = items.size();
    PackageContents contents;
    EXPECT_EQ(ReadWholePackage(file.file(), contents), whole == items.size());
    EXPECT_EQ(contents.itemsRead, whole);
  }
}

TEST(OpenProgramFileTest, OpensTheRunningProgramsFileForSharedReading) {
  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  system.programPath = u"C:\\pkg\\unpacker.exe";
  files.SetFile(system.programPath, std::vector<uint8_t>{1, 2, 3});
  std::unique_ptr<platform::File> file;
  ASSERT_EQ(OpenProgramFile(files, system, file), platform::kErrorSuccess);
  uint64_t size = 0;
  EXPECT_EQ(file->Size(size), platform::kErrorSuccess);
  EXPECT_EQ(size, 3u);
  // Another reader is welcome; a writer is not.
  std::unique_ptr<platform::File> second;
  EXPECT_EQ(OpenProgramFile(files, system, second), platform::kErrorSuccess);
  platform::OpenOptions write;
  write.access = platform::kAccessWrite;
  std::unique_ptr<platform::File> writer;
  EXPECT_EQ(files.Open(system.programPath, write, writer), platform::kErrorSharingViolation);

  system.programPath = u"C:\\pkg\\missing.exe";
  EXPECT_EQ(OpenProgramFile(files, system, file), platform::kErrorFileNotFound);
}

}  // namespace
}  // namespace unpacker
