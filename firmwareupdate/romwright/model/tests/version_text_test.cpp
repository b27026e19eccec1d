// The version and identity texts the program logs, shows and compares.
#include <gtest/gtest.h>

#include "base/text.h"
#include "romwright/model/firmware_identity.h"

namespace romwright {
namespace {

// Pairs a BIOS version record with the exact UTF-16 text that FormatBiosVersion must give for it.
struct BiosCase {
  BiosVersionRecord version;
  const char16_t* text;
};

// From the cases: the first value prints in decimal (12), the next two as two hex digits (AB, CD),
// and a nonzero fourth value is appended as a letter. The M part appears only when the fifth value
// is 0x10 or more, so 0x0F hides it even with 0x1234, and from 0x10 a zero sixth value still
// prints as 0000.
TEST(VersionTextTest, BiosVersionShowsTheMPartOnlyFromM10) {
  const BiosCase cases[] = {
      {{1, 0x00, 0x10, 0, 0x00, 0}, u"V1.00L10"},
      {{1, 0x00, 0x10, 'A', 0x00, 0}, u"V1.00L10A"},
      {{1, 0x00, 0x10, 'A', 0x90, 0x1234}, u"V1.00L10A M90-1234"},
      {{1, 0x00, 0x10, 0, 0x0F, 0x1234}, u"V1.00L10"},
      {{2, 0x12, 0x15, 0, 0x10, 0}, u"V2.12L15 M10-0000"},
      {{12, 0xAB, 0xCD, 0, 0, 0}, u"V12.ABLCD"},
  };
  // The UTF-8 copy of the expected text goes into the failure message, so a failing row can be
  // told apart.
  for (const BiosCase& c : cases) EXPECT_EQ(FormatBiosVersion(c.version), c.text) << base::ToUtf8(c.text);
}

// A suffix of 0x20 counts as blank, like 0. The first value prints in hex (0xA gives A). From 0x10
// only the M number follows, with no dash part.
TEST(VersionTextTest, EcVersionSkipsABlankSuffixAndShowsOnlyTheMNumber) {
  EXPECT_EQ(FormatEcVersion({0x1, 0x50, 0x18, 0x20, 0}), u"V1.50L18");
  EXPECT_EQ(FormatEcVersion({0x1, 0x50, 0x18, 0, 0}), u"V1.50L18");
  EXPECT_EQ(FormatEcVersion({0xA, 0x50, 0x18, 'B', 0x10}), u"VA.50L18B M10");
  EXPECT_EQ(FormatEcVersion({0x1, 0x50, 0x18, 0, 0x0F}), u"V1.50L18");
}

// Zero means absent for sVer (dashes), the EC id and the ME version (empty). The ME build is
// padded to four digits, so 5 gives 0005. An all-FFFF battery with a zero last word is still
// printed in full rather than taken as absent.
TEST(VersionTextTest, SmallFieldsHavePlaceholdersForZero) {
  EXPECT_EQ(FormatSver(0), u"----");
  EXPECT_EQ(FormatSver(0x12), u"0012");
  EXPECT_EQ(FormatEcId(0), u"");
  EXPECT_EQ(FormatEcId(0x21), u"0x21");
  EXPECT_EQ(FormatMeVersion({0, 0, 0, 0}), u"");
  EXPECT_EQ(FormatMeVersion({16, 1, 25, 1932}), u"16.1.25.1932");
  EXPECT_EQ(FormatMeVersion({0, 0, 0, 5}), u"0.0.0.0005");
  EXPECT_EQ(FormatBatteryVersion(kAbsentBattery), u"----.----.----.----");
  EXPECT_EQ(FormatBatteryVersion({1, 2, 3, 0xABCD}), u"0001.0002.0003.ABCD");
  EXPECT_EQ(FormatBatteryVersion({0xFFFF, 0xFFFF, 0xFFFF, 0}), u"FFFF.FFFF.FFFF.0000");
}

// 0xFFFF gives an empty text, and an unlisted number keeps its hex value after the generic name.
TEST(VersionTextTest, MeSkuNames) {
  EXPECT_EQ(FormatMeSku(0), u"Unknown SKU");
  EXPECT_EQ(FormatMeSku(1), u"Full SKU");
  EXPECT_EQ(FormatMeSku(2), u"Mini SKU");
  EXPECT_EQ(FormatMeSku(0xFFFF), u"");
  EXPECT_EQ(FormatMeSku(7), u"Unknown SKU(0x7)");
}

// Five letter bytes, then the number's low three bytes, least significant first: 42 gives 2A 00
// 00, and 100000 (0x0186A0) gives A0 86 01. The bound 6 includes the literal's NUL, which is not
// copied.
SerialNumber Serial(const char (&letters)[6], uint32_t number) {
  return {static_cast<uint8_t>(letters[0]), static_cast<uint8_t>(letters[1]), static_cast<uint8_t>(letters[2]),
          static_cast<uint8_t>(letters[3]), static_cast<uint8_t>(letters[4]), static_cast<uint8_t>(number),
          static_cast<uint8_t>(number >> 8),       static_cast<uint8_t>(number >> 16)};
}

// The number prints as five zero-padded decimal digits. 100000 still fits the three bytes but
// yields an empty text, and 0xFF in the first letter byte also means no serial.
TEST(VersionTextTest, SerialNumberIsEmptyWithoutOneOrAboveFiveDigits) {
  EXPECT_EQ(FormatSerialNumber(Serial("KVLSN", 42)), u"KVLSN00042");
  EXPECT_EQ(FormatSerialNumber(Serial("KVLSN", 99999)), u"KVLSN99999");
  EXPECT_EQ(FormatSerialNumber(Serial("KVLSN", 100000)), u"");
  SerialNumber absent = Serial("KVLSN", 42);
  absent[0] = 0xFF;
  EXPECT_EQ(FormatSerialNumber(absent), u"");
}

// Bytes past the text stay zero from the value-initialised array, and the formatter stops at the
// first of them.
ModelNumber Model(std::string_view text) {
  ModelNumber model{};
  std::copy(text.begin(), text.end(), model.begin());
  return model;
}

// The dash follows any second character even with nothing after it; a one-character or empty model
// gets none.
TEST(VersionTextTest, ModelNumberGetsADashAfterTheSecondCharacter) {
  EXPECT_EQ(FormatModelNumber(Model("AB1234")), u"AB-1234");
  EXPECT_EQ(FormatModelNumber(Model("AB")), u"AB-");
  EXPECT_EQ(FormatModelNumber(Model("A")), u"A");
  EXPECT_EQ(FormatModelNumber(Model("")), u"");
  EXPECT_EQ(FormatModelNumber(Model("KV1401ABCDEFGHIJKLMN")), u"KV-1401ABCDEFGHIJKLMN");
}

// After the eight letters the zeroed array supplies the NUL. Filled with Z there is none, and the
// text ends at sixteen bytes.
TEST(VersionTextTest, BiosIdStopsAtTheFirstNulOrAfterSixteenBytes) {
  BiosId id{};
  std::string_view text = "KVLU14A1";
  std::copy(text.begin(), text.end(), id.begin());
  EXPECT_EQ(FormatBiosId(id), u"KVLU14A1");
  id.fill('Z');
  EXPECT_EQ(FormatBiosId(id), u"ZZZZZZZZZZZZZZZZ");
}

// For 0x123456789ABCDEF0 the version is bits 15-8 and 7-0 (DE, F0), then bits 63-40 (123456) and
// 39-32 (78). The model is bits 31-16 (9ABC) and the model id the low 32 bits. A zero value gives
// empty texts.
TEST(VersionTextTest, UsbPdFieldsComeFromTheirBits) {
  const uint64_t value = 0x123456789ABCDEF0;
  EXPECT_EQ(FormatUsbPdVersion(value), u"DE.F0.123456.78");
  EXPECT_EQ(FormatUsbPdModel(value), u"9ABC");
  EXPECT_EQ(FormatUsbPdModelId(value), u"9ABCDEF0");
  EXPECT_EQ(FormatUsbPdVersion(0), u"");
  EXPECT_EQ(FormatUsbPdModel(0), u"");
  EXPECT_EQ(FormatUsbPdModelId(0), u"");
}

}  // namespace
}  // namespace romwright
