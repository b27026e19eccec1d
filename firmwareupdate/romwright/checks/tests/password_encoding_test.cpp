// The password encoding check: the current BIOS's extended attribute as the simulated driver
// serves it against the new image's, by bits 11..10 only.
#include "romwright/checks/password_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_harness.h"
#include "new_bios_image.h"

namespace romwright {
namespace {

using nlohmann::json;
using Lines = std::vector<std::u16string>;

// Sets the misc table header attribute that the simulated driver serves as the current BIOS's
// extended attribute; with json::object(), the default machine's attribute reads as SHA1 in the
// cases below.
json CurrentAttribute(uint16_t attribute) {
  return {{"driver", {{"miscTable", {{"header", {{"attribute", attribute}}}}}}}};
}

struct Case {
  const char* name;
  const char* settings;
  json profile;
  // A builder function rather than bytes, so the image is built inside the running test, where
  // BuildNewBios can fail it.
  std::vector<uint8_t> (*image)();
  uint32_t code;
  Lines lines;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> Sha1Image() { return BuildNewBios({}); }
// 0x0400, 0x0800 and 0x0C00 put 1, 2 and 3 into bits 11..10; the log names them SHA256, SHA512 and
// 11b.
std::vector<uint8_t> Sha256Image() { return BuildNewBios({.extendedAttribute = 0x0400}); }
std::vector<uint8_t> Sha512Image() { return BuildNewBios({.extendedAttribute = 0x0800}); }
std::vector<uint8_t> Index3Image() { return BuildNewBios({.extendedAttribute = 0x0C00}); }
// 64 KiB of 0xFF bytes holds no misc table; the check treats such an image as SHA1.
std::vector<uint8_t> NoMiscTableImage() { return std::vector<uint8_t>(0x10000, 0xFF); }

// A header without "VOR_": the driver channel refuses it.
const json kBrokenHeader = {
    {"driver", {{"miscTable", {{"header", nullptr}, {"headerHex", std::string(256, '0')}}}}}};

class PasswordEncoding : public ::testing::TestWithParam<Case> {};

TEST_P(PasswordEncoding, ComparesTheEncodingBits) {
  const Case& c = GetParam();
  MachineHarness h(c.settings);
  ASSERT_NO_FATAL_FAILURE(h.Boot(c.profile));
  // The check reads the current attribute through the channel; kBrokenHeader makes that read fail
  // with code 2 and the check return 9999, while CheckPasswordEncoding=0 returns 0 without failing
  // on it.
  EXPECT_EQ(CheckPasswordEncoding(c.image(), *h.channel, h.settings(), h.log()), c.code);
  EXPECT_EQ(h.Lines(), c.lines);
}

// 0xF3FF sets every bit of the 16 except 11..10 and still reads as SHA1, since only those two bits
// are compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordEncoding,
    ::testing::Values(
        Case{"Skipped", "CheckPasswordEncoding=0\r\n", kBrokenHeader, Sha512Image, 0,
             {u"Password Encoding check is skipped."}},
        Case{"BothSha1", "", json::object(), Sha1Image, 0, {u"Password Encoding current = SHA1, new = SHA1"}},
        Case{"BothSha256", "", CurrentAttribute(0x0400), Sha256Image, 0,
             {u"Password Encoding current = SHA256, new = SHA256"}},
        Case{"OtherBitsDoNotCount", "", CurrentAttribute(0xF3FF), Sha1Image, 0,
             {u"Password Encoding current = SHA1, new = SHA1"}},
        Case{"Sha1ToSha512", "", json::object(), Sha512Image, 285,
             {u"Password Encoding current = SHA1, new = SHA512", u"Password Encoding is different."}},
        Case{"Index3", "", CurrentAttribute(0x0800), Index3Image, 285,
             {u"Password Encoding current = SHA512, new = 11b", u"Password Encoding is different."}},
        Case{"NoMiscTableInTheImageIsSha1", "", CurrentAttribute(0x0400), NoMiscTableImage, 285,
             {u"Password Encoding current = SHA256, new = SHA1", u"Password Encoding is different."}},
        Case{"CurrentAttributeUnreadable", "", kBrokenHeader, Sha1Image, 9999,
             {u"Failed to retrieve extended BIOS attribute of current BIOS, code = 2"}}),
    [](const ::testing::TestParamInfo<Case>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace romwright
