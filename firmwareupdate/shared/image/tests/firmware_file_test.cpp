/*
 * Checks FindFirmwareFile, which looks through a byte range for firmware volumes and returns the
 * body offset and size of the file with a given GUID. Volumes come from MakeFirmwareVolume, with
 * 24-byte and large 28-byte file headers. The cases show the scan moving past a volume that lacks
 * the file, keeping to and clipping the range, and ending a volume's walk at the first damaged
 * file header.
 */
#include "firmware/image/firmware_file.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Bytes;
using fixture::FileLayout;
using fixture::MakeFirmwareVolume;
using fixture::Place;

constexpr base::Guid kFileA = base::MakeGuid(0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4});
constexpr base::Guid kFileB = base::MakeGuid(0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xD, 0xD, 0xD, 0xD, 0xD, 0xD, 0xD, 0xD});
constexpr base::Guid kFileC = base::MakeGuid(0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8});

TEST(FirmwareImageFile, FindsFilesOfEveryHeaderSize) {
  Bytes image(0x40, 0x00);  // the volume need not start at 0, only on a 16-byte step
  const Bytes volume = MakeFirmwareVolume(kFirmwareFileSystem2Guid,
                                          {{kFileA, Bytes(5, 0xA1)}, {kFileB, Bytes(300, 0xB2), true}, {kFileC, Bytes(1, 0xC3)}});
  Place(image, 0x40, volume);
  image.resize(image.size() + 0x100, 0xFF);

  // A: header at 0x40 + 0x48 (24 bytes); B: 8-aligned behind A's 29 bytes, 28-byte header; C behind B.
  const size_t a = 0x40 + fixture::kVolumeHeaderLength;
  // Worked: a = 0x40 + 0x48 = 0x88; b = (0x88 + 29 + 7) & ~7 = 0xA8; c = (0xA8 + 328 + 7) & ~7 =
  // 0x1F0. Each location skips its header, so A's body is at 0xA0.
  const size_t b = (a + 24 + 5 + 7) & ~size_t{7};
  const size_t c = (b + 28 + 300 + 7) & ~size_t{7};
  EXPECT_EQ(FindFirmwareFile(image, 0, image.size(), kFileA), (FirmwareFileLocation{a + 24, 5}));
  EXPECT_EQ(FindFirmwareFile(image, 0, image.size(), kFileB), (FirmwareFileLocation{b + 28, 300}));
  EXPECT_EQ(FindFirmwareFile(image, 0, image.size(), kFileC), (FirmwareFileLocation{c + 24, 1}));
  EXPECT_EQ(image[c + 24], 0xC3);
  EXPECT_FALSE(FindFirmwareFile(image, 0, image.size(), kNvramStoreFileGuid));
}

TEST(FirmwareImageFile, ScanContinuesBehindAVolumeWithoutTheFile) {
  // The first volume is padded to 0x200 bytes, and the second sits right behind it with another
  // file-system GUID.
  Bytes image = MakeFirmwareVolume(kFirmwareFileSystem1Guid, {{kFileA, Bytes(16, 1)}}, 0x200);
  const size_t second = image.size();
  Place(image, second, MakeFirmwareVolume(kFirmwareFileSystem3Guid, {{kFileB, Bytes(16, 2)}}));
  const size_t end = image.size();
  image.resize(end + 0x40, 0xFF);

  EXPECT_EQ(FindFirmwareFile(image, 0, image.size(), kFileB),
            (FirmwareFileLocation{second + fixture::kVolumeHeaderLength + 24, 16}));
  EXPECT_FALSE(FindFirmwareFile(image, 0, second, kFileB)) << "the range ends before the second volume";
  EXPECT_FALSE(FindFirmwareFile(image, 0, end - 1, kFileB)) << "the second volume reaches past the range";
  EXPECT_TRUE(FindFirmwareFile(image, second, end - second, kFileB));
  EXPECT_TRUE(FindFirmwareFile(image, 0, SIZE_MAX, kFileB)) << "the range is clipped to the data";
  // A start past the end of the data finds nothing.
  EXPECT_FALSE(FindFirmwareFile(image, image.size() + 1, 10, kFileB));
}

TEST(FirmwareImageFile, DamagedFileEndsItsVolume) {
  struct Case {
    const char* name;
    std::function<void(Bytes&, size_t first)> damage;
  };
  // `first` is A's header, right behind the volume header. Bytes 20 to 22 hold its 24-bit size;
  // byte 19 is the large-header flag, with the 32-bit size at 24. The volume's file-system GUID
  // sits at 16 and its length at 32.
  const std::vector<Case> cases = {
      {"zero size", [](Bytes& v, size_t first) { v[first + 20] = v[first + 21] = v[first + 22] = 0; }},
      {"size past the volume", [](Bytes& v, size_t first) { v[first + 22] = 0x10; }},
      {"size below the header", [](Bytes& v, size_t first) { v[first + 20] = 20; v[first + 21] = 0; }},
      {"large file size past the volume",
       [](Bytes& v, size_t first) { v[first + 19] = 1; fixture::PutU32(v, first + 24, 0x10000); }},
      {"unknown file system", [](Bytes& v, size_t) { v[16] ^= 1; }},
      {"volume length zero", [](Bytes& v, size_t) { std::fill(v.begin() + 32, v.begin() + 40, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes volume = MakeFirmwareVolume(kFirmwareFileSystem2Guid, {{kFileA, Bytes(40, 1)}, {kFileB, Bytes(40, 2)}});
    c.damage(volume, fixture::kVolumeHeaderLength);
    volume.resize(volume.size() + 0x100, 0xFF);
    // B is intact, so failing to find it shows that damage to A ends the whole volume, not just A.
    EXPECT_FALSE(FindFirmwareFile(volume, 0, volume.size(), kFileB));
  }
}

}  // namespace
}  // namespace firmware
