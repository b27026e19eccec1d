#include "mkpackage/package_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_reading.h"

namespace mkpackage {
namespace {

using testing::ReadBack;
using testing::ReadPackageBack;

std::vector<uint8_t> Cabinet(uint8_t fill, size_t size) {
  std::vector<uint8_t> bytes = {'M', 'S', 'C', 'F'};
  bytes.resize(size, fill);
  return bytes;
}

PackageContents Typical() {
  PackageContents c;
  c.volume1Name = u"Romwright_1.cab";
  c.destination = u"C:\\fwpkg";
  c.title = u"Korvelant Firmware Update";
  c.modelPatterns = {u"SKU(A|B)", u""};
  c.devicePatterns = {u"PCI\\VEN_8086&DEV_....", u"#"};
  c.licenses = {u"<html>en</html>\r\n", u"", u"###\n<p>fr</p>"};
  c.volumes = {Cabinet(1, 300), Cabinet(2, 17)};
  return c;
}

TEST(PackageWriterTest, TheReaderGivesTheContentsBack) {
  const PackageContents contents = Typical();
  ASSERT_EQ(CheckContents(contents), "");
  std::vector<uint8_t> program(0x1234, 0x90);
  const uint64_t offset = AppendPackage(program, BuildPackage(contents));
  EXPECT_EQ(offset, 0x1240u);
  program.insert(program.end(), {'S', 'I', 'G', 'N'});  // a later signature is ignored
  ReadBack back;
  ASSERT_TRUE(ReadPackageBack(program, back));
  EXPECT_EQ(back.offset, offset);
  EXPECT_TRUE(testing::SameContents(back.contents, contents));
}

TEST(PackageWriterTest, HeaderCarriesVersionCountAndLength) {
  const std::vector<uint8_t> package = BuildPackage(Typical());
  const std::optional<unpacker::PackageHeader> header = unpacker::DecodePackageHeader(package);
  ASSERT_TRUE(header);
  EXPECT_TRUE(unpacker::IsPackageMagic(header->magic));
  EXPECT_EQ(header->version, 2u);
  EXPECT_EQ(header->volumeCount, 2);
  EXPECT_EQ(header->totalLength, package.size());
}

TEST(PackageWriterTest, RefusesWhatTheReaderWouldNotGiveBack) {
  const struct {
    const char* name;
    void (*change)(PackageContents&);
  } cases[] = {
      {"volume-1 name without 1.cab", [](PackageContents& c) { c.volume1Name = u"Romwright.cab"; }},
      {"title of 260 units", [](PackageContents& c) { c.title = std::u16string(260, u't'); }},
      {"destination with a line feed", [](PackageContents& c) { c.destination = u"C:\\a\nb"; }},
      {"model pattern that closes the list", [](PackageContents& c) { c.modelPatterns = {u"#SKU"}; }},
      {"device pattern that closes the list", [](PackageContents& c) { c.devicePatterns = {u"##"}; }},
      {"101 device patterns", [](PackageContents& c) { c.devicePatterns.assign(101, u"P"); }},
      {"license with a closing line", [](PackageContents& c) { c.licenses[1] = u"a\n###\nb"; }},
      {"license ending in a closing line", [](PackageContents& c) { c.licenses[2] = u"a\n###"; }},
      {"volume that is no cabinet", [](PackageContents& c) { c.volumes[1] = {'M', 'Z', 0, 0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackageContents contents = Typical();
    c.change(contents);
    EXPECT_NE(CheckContents(contents), "");
  }
  PackageContents limits = Typical();
  limits.title = std::u16string(259, u't');
  limits.modelPatterns.assign(100, u"SKU");
  limits.devicePatterns = {u"##\r", u"#"};
  limits.licenses[0] = u"a\n###\r\nb";
  EXPECT_EQ(CheckContents(limits), "");
  std::vector<uint8_t> file = BuildPackage(limits);
  ReadBack back;
  ASSERT_TRUE(ReadPackageBack(file, back));
  EXPECT_TRUE(testing::SameContents(back.contents, limits));
}

TEST(PackageWriterTest, VolumeNamesFollowTheFirst) {
  EXPECT_EQ(VolumeName(u"Romwright_1.cab", 1), u"Romwright_1.cab");
  EXPECT_EQ(VolumeName(u"Romwright_1.cab", 12), u"Romwright_12.cab");
  EXPECT_EQ(VolumeName(u"fw1.cab", 3), u"fw3.cab");
}

}  // namespace
}  // namespace mkpackage
