// The images of the other firmware: each kind is detected as its capsule type and carries its
// fields where the records put them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/byte_reader.h"
#include "firmware/image/capsule_detection.h"
#include "firmware/image/image_log.h"
#include "small_images.h"

namespace fwimage::testing {
namespace {

// Collects every line the detector writes, so a test can compare the whole log at once.
class LinesLog : public firmware::ImageLog {
 public:
  void Line(std::u16string_view text) override { lines.emplace_back(text); }
  std::vector<std::u16string> lines;
};

// batteryMask is the mask DetectCapsuleType must leave behind, and size is the byte count Build
// must produce.
struct TypeCase {
  const char* description;
  firmware::CapsuleType type;
  uint32_t batteryMask;
  size_t size;
};

// Sizes when no length is given: base_ec builds 0x30800 bytes, espi_ec 272, usbpd 288, and each
// battery record 272 (two records give 544). The battery mask sets bit n for target n, so target 0
// gives 1, target 1 gives 2, and both give 3.
TEST(DeviceImages, EachKindIsDetectedAsItsCapsuleType) {
  const std::vector<TypeCase> cases = {
      {R"({"kind": "lpc_ec", "size": "0x20000", "ec_id": "0x21", "version": "V1.50L18"})",
       firmware::CapsuleType::LpcEc, 0, 0x20000},
      {R"({"kind": "lpc_ec", "size": "0x30800", "ec_id": 1, "version": "V1.00L01"})", firmware::CapsuleType::LpcEc,
       0, 0x30800},
      {R"({"kind": "base_ec", "ec_id": 2, "version": "V2.01L03"})", firmware::CapsuleType::BaseEc, 0, 0x30800},
      {R"({"kind": "espi_ec", "ec_id": "0x21", "version": "V1.50L18"})", firmware::CapsuleType::EspiEc, 0, 272},
      {R"({"kind": "usbpd", "controller": 0, "value": "0x123456789ABCDEF0"})", firmware::CapsuleType::UsbPd0, 0, 288},
      {R"({"kind": "usbpd", "controller": 1, "value": 5, "length": 300})", firmware::CapsuleType::UsbPd1, 0, 300},
      {R"({"kind": "battery", "records": [{"target": 0, "version": "0001.0002.0003.0004"}]})",
       firmware::CapsuleType::Battery, 1, 272},
      {R"({"kind": "battery", "records": [{"target": 1, "version": "0001.0002.0003.0004", "length": 400}]})",
       firmware::CapsuleType::Battery, 2, 400},
      {R"({"kind": "battery", "records": [{"target": 0, "version": "0001.0002.0003.0004"},
                                           {"target": 1, "version": "0005.0006.0007.0008"}]})",
       firmware::CapsuleType::Battery, 3, 544},
  };
  for (const TypeCase& c : cases) {
    const std::vector<uint8_t> image = Build(Json::parse(c.description));
    EXPECT_EQ(image.size(), c.size) << c.description;
    // Starting at 0xFF means that the expected 0 for non-battery kinds proves the detector
    // overwrote the mask.
    uint32_t mask = 0xFF;
    EXPECT_EQ(firmware::DetectCapsuleType(image, mask, nullptr), c.type) << c.description;
    EXPECT_EQ(mask, c.batteryMask) << c.description;
  }
}

// The second record repeats target 0. The mask stays 1, and the detector reports the repeat
// through the log.
TEST(DeviceImages, BatteryTargetTwiceEndsTheChainWithTheLogLine) {
  const std::vector<uint8_t> image = Build(Json::parse(R"({"kind": "battery", "records": [
      {"target": 0, "version": "0001.0002.0003.0004"}, {"target": 0, "version": "0001.0002.0003.0005"}]})"));
  LinesLog log;
  uint32_t mask = 0;
  EXPECT_EQ(firmware::DetectCapsuleType(image, mask, &log), firmware::CapsuleType::Battery);
  EXPECT_EQ(mask, 1u);
  EXPECT_EQ(log.lines, std::vector<std::u16string>{u"Same Target is found in a single image: Target=0\n"});
}

TEST(DeviceImages, RecordFieldsStandWhereTheLayoutsPutThem) {
  const std::vector<uint8_t> battery =
      Build(Json::parse(R"({"kind": "battery", "records": [{"target": 1, "version": "0001.0A02.0003.FFFF"}]})"));
  // Battery layout as read back: "ZBFW" at 0, a 32-bit word at 4 that equals the target here (1),
  // 0 at 8, the length 272 at 12, and the four version words from 16 to 23.
  EXPECT_EQ(std::string(battery.begin(), battery.begin() + 4), "ZBFW");
  EXPECT_EQ(base::ReadU32At(battery, 4), 1u);
  EXPECT_EQ(base::ReadU32At(battery, 8), 0u);
  EXPECT_EQ(base::ReadU32At(battery, 12), 272u);
  // ReadU16At returns an optional, dereferenced here. The words come back in the order they were
  // written, including 0x0A02 and 0xFFFF.
  EXPECT_EQ((std::array<uint16_t, 4>{*base::ReadU16At(battery, 16), *base::ReadU16At(battery, 18),
                                     *base::ReadU16At(battery, 20), *base::ReadU16At(battery, 22)}),
            (std::array<uint16_t, 4>{0x0001, 0x0A02, 0x0003, 0xFFFF}));

  const std::vector<uint8_t> espi = Build(Json::parse(R"({"kind": "espi_ec", "ec_id": "0x21", "version": "VA.50L18Z M91"})"));
  EXPECT_EQ(base::ReadU32At(espi, 4), 3u);
  // "VA.50L18Z M91" becomes one byte per part after the id 0x21: A as 0x0A, "50" as 0x50, "18" as
  // 0x18, the suffix 'Z' as its character, and "91" as 0x91. The decimal digits are stored as hex
  // nibbles.
  EXPECT_EQ(std::vector<uint8_t>(espi.begin() + 16, espi.begin() + 22),
            (std::vector<uint8_t>{0x21, 0x0A, 0x50, 0x18, 'Z', 0x91}));

  const std::vector<uint8_t> usbpd = Build(Json::parse(R"({"kind": "usbpd", "controller": 1, "value": "0x0102030405060708"})"));
  EXPECT_EQ(base::ReadU32At(usbpd, 4), 5u);
  EXPECT_EQ(base::ReadU32At(usbpd, 12), 288u);
  EXPECT_EQ(base::ReadU64At(usbpd, 16), 0x0102030405060708u);

  const std::vector<uint8_t> ec =
      Build(Json::parse(R"({"kind": "base_ec", "marker_offset": "0x2000", "ec_id": 7, "version": "V1.50L18"})"));
  // The marker goes at marker_offset 0x2000. It is followed by id 7, major 1, 0x50, 0x18, and zero
  // for the absent suffix and M number.
  EXPECT_EQ(std::string(ec.begin() + 0x2000, ec.begin() + 0x2006), "$AMIEC");
  EXPECT_EQ(std::vector<uint8_t>(ec.begin() + 0x2006, ec.begin() + 0x200C),
            (std::vector<uint8_t>{7, 1, 0x50, 0x18, 0, 0}));
  EXPECT_NE(ec[4092] & 0x02, 0);
}

}  // namespace
}  // namespace fwimage::testing
