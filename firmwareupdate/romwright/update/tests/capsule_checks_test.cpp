// What the updater reads back once the chunks are in: MF1302 and MF1305 on an interface without
// typed uploads, MF1307, MF1309 and MF1308 on one with them.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "updater_harness.h"

namespace romwright::update_test {
namespace {

using enum UpdaterStatus;

// Sets bit n at byte n/8, bit n%8; for example, bit 128 gives byte 16 = 0x01 and bit 160 gives
// byte 20 = 0x01.
std::array<uint8_t, 32> BiosResult(std::initializer_list<uint32_t> bits) {
  std::array<uint8_t, 32> result{};
  for (const uint32_t bit : bits) result[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  return result;
}

// --- Interface without typed uploads: BIOS (MF1302) ---

TEST_F(UpdaterTest, LegacyBiosCapsuleIsReadByMf1302) {
  // Minor 3 is below the level for typed BIOS uploads, so the read-back goes through MF1302.
  bios.minor = 3;
  // Bit 128 is a known BIOS bit with value 1, hence the entry {0, 128, 1}. Byte 16 is the first
  // byte of the fifth group in the logged Result line.
  bios.mf1302Reply = LegacyBiosReply(BiosIdBytes("KVLU14A1"), {1, 0x00, 0x11, 0, 0x90}, 0x1234, BiosResult({128}));
  ASSERT_EQ(updater().Upload(BiosGuardImage({4, 0x0003, 1, 0, std::nullopt})), Done);

  const FirmwareIdentity& identity = updater().identity();
  EXPECT_EQ(identity.ImageBiosIdText(), u"KVLU14A1");
  EXPECT_EQ(FormatBiosVersion(identity.imageBios), u"V1.00L11 M90-1234");
  EXPECT_EQ(identity.imageSver, 0x0003);  // from the capsule's misc table: MF1302 has no sVer
  EXPECT_EQ(updater().checkResults(), (std::vector<CheckResultEntry>{{0, 128, 1}}));
  EXPECT_TRUE(LoggedInOrder({u"  MF1302: Err=0x0", u" Capsule BIOS id=KVLU14A1, ver=V1.00L11 M90-1234, sver=0x3",
                             u" Result=00000000-00000000-00000000-00000000-01000000-00000000-00000000-00000000"}));
  // The legacy path never issues MF1307 or MF1308.
  EXPECT_EQ(bios.CountOf(0x1307), 0u);
  EXPECT_EQ(bios.CountOf(0x1308), 0u);
}

TEST_F(UpdaterTest, LegacyBiosMasksGrowWithTheInterfaceMinor) {
  // Minor 1 and minor 2 give the same masks, minor 3 adds 0x100 to the update mask, and the
  // battery category (3) stays 0 throughout.
  const std::tuple<uint16_t, uint32_t, uint32_t> cases[] = {
      {0, 0x1F, 0x07}, {1, 0x3F, 0x0F}, {2, 0x3F, 0x0F}, {3, 0x13F, 0x0F}};
  for (const auto& [minor, updateMask, migrationMask] : cases) {
    bios.minor = minor;
    ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done) << minor;
    EXPECT_EQ(updater().SupportedMask(0), updateMask) << minor;
    EXPECT_EQ(updater().SupportedMask(1), migrationMask) << minor;
    EXPECT_EQ(updater().SupportedMask(3), 0u) << minor;
  }
}

TEST_F(UpdaterTest, LegacyBiosStatuses) {
  bios.minor = 3;
  // Each nonzero status shows up in the log line, and statuses 3 and 0xE1 share BiosError.
  const std::tuple<uint8_t, UpdaterStatus, const char16_t*> cases[] = {
      {2, UploadFailed, u"  MF1302: Err=0x2"},
      {3, BiosError, u"  MF1302: Err=0x3"},
      {0xE1, BiosError, u"  MF1302: Err=0xE1"}};
  for (const auto& [status, expected, line] : cases) {
    bios.statuses[0x1302] = status;
    EXPECT_EQ(updater().Upload(BiosGuardImage({})), expected) << int{status};
    EXPECT_TRUE(Logged(line)) << int{status};
  }
  bios.statuses.clear();
  // When the call itself fails, no capsule line is logged and no check results are kept.
  FailCallOf(0x1302);
  EXPECT_EQ(updater().Upload(BiosGuardImage({})), CallFailed);
  EXPECT_FALSE(LoggedStartingWith(u" Capsule BIOS id="));
  EXPECT_TRUE(updater().checkResults().empty());
}

TEST_F(UpdaterTest, LegacyBiosUnknownResultBits) {
  bios.minor = 3;
  // Bit 144 is known; bits 3 and 200 are not. The result is one entry, one marker and
  // UnknownCheckResult, with the unknown bits logged in ascending order.
  bios.mf1302Reply = LegacyBiosReply(BiosIdBytes("KVLU14A1"), {1, 0, 0x11, 0, 0}, 0, BiosResult({3, 144, 200}));
  EXPECT_EQ(updater().Upload(BiosGuardImage({})), UnknownCheckResult);
  EXPECT_EQ(updater().checkResults(), (std::vector<CheckResultEntry>{{0, 144, 1}, {0, kUnknownCheckResultBit, 0}}));
  EXPECT_TRUE(
      LoggedInOrder({u"Unknown error bit is set, Type=0, Bit=3", u"Unknown error bit is set, Type=0, Bit=200"}));
}

// --- Interface without typed uploads: LPC EC (MF1305) ---

TEST_F(UpdaterTest, LegacyEcReportOverwritesTheCurrentEc) {
  // Minor 4 has no typed LPC EC uploads, so the upload uses fallback flag 1 and the read-back uses
  // MF1305.
  bios.minor = 4;
  // The current EC set here is replaced by the one in the MF1305 reply.
  updater().identity().lpcEc = {1, 0x50, 0x18, 0x20, 0};
  updater().identity().lpcEcId = 0x21;
  bios.mf1305Reply = LegacyEcReply(0x23, {1, 0x49, 0x17, 'A', 0x10}, 0, 0x24, {1, 0x51, 0x19, 0, 0});
  ASSERT_EQ(updater().Upload(LpcEcImage()), Done);
  EXPECT_EQ(bios.chunks.front().flag, 1);
  EXPECT_EQ(updater().identity().lpcEcId, 0x23);
  EXPECT_EQ(updater().identity().LpcEcVersionText(), u"V1.49L17A M10");
  EXPECT_EQ(updater().imageEcId(), 0x24);
  EXPECT_EQ(FormatEcVersion(updater().imageEc()), u"V1.51L19");
  EXPECT_TRUE(Logged(u"  MF1305: Err=0x0"));
}

TEST_F(UpdaterTest, LegacyEcFlagWord) {
  bios.minor = 4;
  // Only 0 passes; 1, 2, 3 and 5 give EcFlagsRefused; 4, 0x100 and 0x8000 give CallFailed.
  const std::tuple<uint16_t, UpdaterStatus> cases[] = {{0x0000, Done},           {0x0001, EcFlagsRefused},
                                                       {0x0002, EcFlagsRefused}, {0x0003, EcFlagsRefused},
                                                       {0x0005, EcFlagsRefused}, {0x0004, CallFailed},
                                                       {0x0100, CallFailed},     {0x8000, CallFailed}};
  for (const auto& [flagWord, expected] : cases) {
    bios.mf1305Reply = LegacyEcReply(0x21, {1, 0x50, 0x18, 0x20, 0}, flagWord, 0x21, {1, 0x51, 0x18, 0, 0});
    EXPECT_EQ(updater().Upload(LpcEcImage()), expected) << std::hex << flagWord;
  }
}

TEST_F(UpdaterTest, LegacyEcStatuses) {
  bios.minor = 4;
  const std::tuple<uint8_t, UpdaterStatus> cases[] = {
      {6, UploadFailed}, {1, CallFailed}, {3, BiosError}, {0xE0, BiosError}};
  for (const auto& [status, expected] : cases) {
    bios.statuses[0x1305] = status;
    EXPECT_EQ(updater().Upload(LpcEcImage()), expected) << int{status};
  }
  bios.statuses.clear();
  // A failed call is logged as Err=0x2.
  FailCallOf(0x1305);
  EXPECT_EQ(updater().Upload(LpcEcImage()), CallFailed);
  EXPECT_TRUE(Logged(u"  MF1305: Err=0x2"));
}

TEST_F(UpdaterTest, LegacyInterfaceTakesNoOtherType) {
  // With an interface at 1.x every type is typed; 0.4 knows typed BIOS uploads only, and an
  // LPC EC capsule below 0.5 goes the legacy way.
  bios.minor = 4;
  // A BIOS capsule at minor 4 is typed and read back with MF1307.
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  EXPECT_EQ(bios.CountOf(0x1307), 1u);
  ASSERT_EQ(updater().Upload(LpcEcImage()), Done);
  EXPECT_EQ(bios.CountOf(0x1305), 1u);
}

// --- Interface with typed uploads: MF1307 and MF1309 ---

TEST_F(UpdaterTest, Mf1307StatusIsMapped) {
  // MF1307 statuses map to distinct outcomes. Every case fails, so no MF1309 query follows.
  const std::tuple<uint8_t, std::function<Bytes()>, UpdaterStatus> cases[] = {
      {0xE1, [] { return BiosGuardImage({}); }, CapsuleRefused},
      {0xE3, [] { return BiosCapsuleImage({}, 0x1000); }, BiosWithMeNotAllowed},
      {0xE4, [] { return BiosGuardImage({}); }, UnsupportedCapsule},
      {0xF0, EspiEcImage, BiosCodeF0},
      {0x01, EspiEcImage, BiosError},
      {0x55, EspiEcImage, CallFailed}};
  for (const auto& [status, image, expected] : cases) {
    bios.statuses[0x1307] = status;
    EXPECT_EQ(updater().Upload(image()), expected) << std::hex << int{status};
  }
  EXPECT_TRUE(Logged(u"  MF1307: Err=0xE1"));
  EXPECT_EQ(bios.CountOf(0x1309), 0u);
}

TEST_F(UpdaterTest, SupportedInformationByInterfaceVersion) {
  // Supported masks per category, handed back by the fake BIOS.
  bios.supported = {{0, 0x3FF}, {1, 0xFFF}, {3, 0x7}, {4, 0xFFF}, {5, 0x7}};
  // At minor 4 only categories 0 and 1 are queried, and minors 5 and 6 add 3 and 4. Category 5 is
  // queried only when USB PD port 0 is supported.
  const std::tuple<uint16_t, bool, std::vector<uint32_t>> cases[] = {
      {4, false, {0, 1}},
      {5, false, {0, 1, 3, 4}},
      {6, false, {0, 1, 3, 4}},
      {6, true, {0, 1, 3, 4, 5}},
  };
  for (const auto& [minor, usbPd, categories] : cases) {
    // Boot runs each round, so every case starts from a fresh updater state.
    ASSERT_NO_FATAL_FAILURE(Boot());
    bios.minor = minor;
    updater().identity().usbPd0Supported = usbPd ? 1 : 0;
    bios.supportQueries.clear();
    ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done) << minor;
    EXPECT_EQ(bios.supportQueries, categories) << minor << " " << usbPd;
    for (const uint32_t category : categories) EXPECT_EQ(updater().SupportedMask(category), bios.supported[category]);
  }
  EXPECT_TRUE(LoggedInOrder({u"  MF1307: Err=0x0", u"  MF1309 Get Supported Info for 0x0: Err=0x0, Supported=0x3FF",
                             u"  MF1309 Get Supported Info for 0x1: Err=0x0, Supported=0xFFF",
                             u"  MF1309 Get Supported Info for 0x3: Err=0x0, Supported=0x7",
                             u"  MF1309 Get Supported Info for 0x4: Err=0x0, Supported=0xFFF",
                             u"  MF1309 Get Supported Info for 0x5: Err=0x0, Supported=0x7"}));
}

TEST_F(UpdaterTest, SupportedInformationFailures) {
  bios.supported = {{0, 0x3FF}, {1, 0xFFF}, {3, 0x7}, {4, 0xFFF}};
  // A refused battery category leaves its mask at 0 and the upload still succeeds.
  bios.refusedCategories = {3};
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  EXPECT_EQ(updater().SupportedMask(3), 0u);
  EXPECT_EQ(updater().SupportedMask(4), 0xFFFu);
  EXPECT_TRUE(Logged(u"  MF1309 Get Supported Info for 0x3: Err=0x1, Supported=0x0"));

  bios.refusedCategories = {1};
  // A refused migration category (1) fails the upload after category 0 was read. MF1308 then stays
  // at one call, the first upload's.
  EXPECT_EQ(updater().Upload(BiosGuardImage({})), CallFailed);
  EXPECT_EQ(updater().SupportedMask(0), 0x3FFu);
  EXPECT_EQ(updater().SupportedMask(1), 0u);
  EXPECT_EQ(bios.CountOf(0x1308), 1u);  // only the first upload's
}

// --- Interface with typed uploads: image information by MF1308 ---

struct ImageInformationCase {
  // Also the generated test name, through PrintTo and the name lambda at the end.
  const char* name;
  uint16_t minor;
  // Runs before Upload to program the fake BIOS and the current identity.
  std::function<void(FakeUpdateBios&, FirmwareIdentity&)> setUp;
  std::function<Bytes()> image;
  UpdaterStatus expected;
  // Must appear in the log in this order, though other lines may come between them.
  std::vector<std::u16string> lines;
  // Runs after Upload for the case's own expectations.
  std::function<void(const CSecureUpdater&)> check;
};

void PrintTo(const ImageInformationCase& c, std::ostream* out) { *out << c.name; }

// Combines parameterised cases with the updater harness, so each case calls Boot itself.
class UpdaterImageInformationTest : public ::testing::TestWithParam<ImageInformationCase>,
                                    protected UpdaterHarness {};

TEST_P(UpdaterImageInformationTest, ReadsEachFirmwareOfTheCapsule) {
  const ImageInformationCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Boot());
  bios.minor = c.minor;
  c.setUp(bios, updater().identity());
  EXPECT_EQ(updater().Upload(c.image()), c.expected);
  EXPECT_TRUE(LoggedInOrder(c.lines));
  c.check(updater());
}

const auto kKvBios = BiosIdBytes("KVLU14A1");

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterImageInformationTest,
    ::testing::Values(
        ImageInformationCase{
            "Bios", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // Bits 0 and 160 are both known, giving {0, 0, 0} and {0, 160, 1}. Byte 0 and byte
              // 20 open the first and sixth groups of the Result line.
              b.imageInformation[{0, 0}] = BiosImageReply(kKvBios, {1, 0, 0x11, 'A', 0x90}, 0x1234, 0x0002,
                                                          BiosResult({0, 160}));
            },
            [] { return BiosGuardImage({}); }, Done,
            {u"  MF1308 for BIOS: Err=0x0", u" Image BIOS id=KVLU14A1, ver=V1.00L11A M90-1234, sver=0x2",
             u" Result=01000000-00000000-00000000-00000000-00000000-01000000-00000000-00000000"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.identity().ImageBiosIdText(), u"KVLU14A1");
              EXPECT_EQ(u.identity().ImageBiosVersionText(), u"V1.00L11A M90-1234");
              EXPECT_EQ(u.identity().imageSver, 0x0002);
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{0, 0, 0}, {0, 160, 1}}));
            }},
        ImageInformationCase{
            "BiosWithMe", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // An empty BIOS result adds no entries, so only the ME's entry remains.
              b.imageInformation[{0, 0}] = BiosImageReply(kKvBios, {1, 0, 0x11, 0, 0}, 0, 1, BiosResult({}));
              // ME check result 0x2 is bit 1, a known ME bit, giving {1, 1, 1}.
              b.imageInformation[{1, 0}] = MeImageReply({16, 1, 30, 2000}, 2, 0x2);
            },
            [] { return BiosCapsuleImage({}, 0x1000); }, Done,
            {u"  MF1308 for BIOS: Err=0x0", u" Image BIOS id=KVLU14A1, ver=V1.00L11, sver=0x1",
             u"  MF1308 for ME: Err=0x0", u" Image ME ver=16.1.30.2000, sku=Mini SKU", u" CheckResult=0x2"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.identity().ImageMeVersionText(), u"16.1.30.2000");
              EXPECT_EQ(u.identity().imageMeSku, 2);
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{1, 1, 1}}));
            }},
        ImageInformationCase{
            "Batteries", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // One reply per battery target; 0x10 from target 1 is bit 4, giving {2, 4, 0}, and
              // target 0's 0 adds nothing.
              b.imageInformation[{2, 0}] = BatteryImageReply(0, {1, 2, 3, 5}, 0);
              b.imageInformation[{2, 1}] = BatteryImageReply(1, {6, 7, 8, 0xA}, 0x10);
            },
            [] { return BatteryImage({1, 0}); }, Done,
            {u"  MF1308 for BATTERY(0x0): Err=0x0", u" Image Battery ver=0001.0002.0003.0005, wTarget=0",
             u" CheckResult=0x0", u"  MF1308 for BATTERY(0x1): Err=0x0",
             u" Image Battery ver=0006.0007.0008.000A, wTarget=1", u" CheckResult=0x10"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.identity().imageBattery[0], (BatteryVersion{1, 2, 3, 5}));
              EXPECT_EQ(u.identity().imageBattery[1], (BatteryVersion{6, 7, 8, 0xA}));
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{2, 4, 0}}));
            }},
        ImageInformationCase{
            "BatteryTargetOutOfRange", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // Target 2 lies outside batteries 0 and 1, so the version is not stored and the
              // upload ends in BatteryNotAllowed.
              b.imageInformation[{2, 0}] = BatteryImageReply(2, {1, 2, 3, 5}, 0);
            },
            [] { return BatteryImage({0}); }, BatteryNotAllowed,
            {u"  MF1308 for BATTERY(0x0): Err=0x0", u" Image Battery ver=0001.0002.0003.0005, wTarget=2",
             u"Battery TargetId out of range", u""},
            [](const CSecureUpdater& u) { EXPECT_EQ(u.identity().imageBattery[0], (BatteryVersion{})); }},
        ImageInformationCase{
            "LpcEc", 5,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // Minor 5 is enough for typed LPC EC uploads; check result 0x4 is bit 2, giving {3,
              // 2, 0}.
              b.imageInformation[{3, 0}] = EcImageReply(0x21, {1, 0x51, 0x18, 0x20, 0x10}, 0x4);
            },
            LpcEcImage, Done,
            {u"  MF1308 for LPC EC: Err=0x0", u" Image EC ver=V1.51L18 M10, bEcId=0x21", u" CheckResult=0x4"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.imageEcId(), 0x21);
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{3, 2, 0}}));
            }},
        ImageInformationCase{
            "BaseEc", 6,
            [](FakeUpdateBios& b, FirmwareIdentity& identity) {
              // Base EC uploads are allowed only when the current identity reports support.
              identity.baseEcSupported = 1;
              // The base EC's check result 0x1 is recorded under type 3, the same type as the LPC
              // EC's.
              b.imageInformation[{4, 0}] = EcImageReply(0x05, {2, 0x03, 0x04, 0, 0}, 0x1);
            },
            BaseEcImage, Done,
            {u"  MF1308 for Base EC: Err=0x0", u" Image EC ver=V2.03L04, bEcId=0x05", u" CheckResult=0x1"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{3, 0, 0}}));
            }},
        ImageInformationCase{
            "EspiEc", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // Check result 0x3 sets bits 0 and 1, giving two entries of type 4.
              b.imageInformation[{5, 0}] = EcImageReply(0x31, {1, 0x0A, 0x02, 'B', 0}, 0x3);
            },
            EspiEcImage, Done,
            {u"  MF1308 for ESPI EC: Err=0x0", u" Image ESPI EC ver=V1.0AL02B, bEcId=0x31", u" CheckResult=0x3"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(FormatEcVersion(u.imageEc()), u"V1.0AL02B");
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{4, 0, 0}, {4, 1, 0}}));
            }},
        ImageInformationCase{
            "UsbPd1", 6,
            [](FakeUpdateBios& b, FirmwareIdentity& identity) {
              identity.usbPd1Supported = 1;
              // In the expected line, the low two bytes give 02.01, the top three give 123456 and
              // the next byte gives 78. Model and ModelId come from the low 32 bits (0x9ABC0201).
              b.imageInformation[{6, 1}] = UsbPdImageReply(0x123456789ABC0201ull, 0);
            },
            [] { return UsbPdImage(1); }, Done,
            {u"  MF1308 for USBPD#1: Err=0x0", u" Image USBPD#1 ver=02.01.123456.78, Model=9ABC, ModelId=9ABC0201",
             u" CheckResult=0x0"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.identity().imageUsbPd[1], 0x123456789ABC0201ull);
              // Only the addressed port's slot is filled.
              EXPECT_EQ(u.identity().imageUsbPd[0], 0u);
            }},
        ImageInformationCase{
            "UsbPd0", 6,
            [](FakeUpdateBios& b, FirmwareIdentity& identity) {
              identity.usbPd0Supported = 1;
              // Check result 0x4 is bit 2, giving {5, 2, 0}.
              b.imageInformation[{6, 0}] = UsbPdImageReply(0x0000000100020003ull, 0x4);
            },
            [] { return UsbPdImage(0); }, Done,
            {u"  MF1308 for USBPD#0: Err=0x0", u" Image USBPD#0 ver=00.03.000000.01, Model=0002, ModelId=00020003",
             u" CheckResult=0x4"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.identity().imageUsbPd[0], 0x0000000100020003ull);
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{5, 2, 0}}));
            }},
        ImageInformationCase{
            "MeOfBiosWithMeRefused", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) { b.imageInformationStatus[1] = 0xE4; },
            [] { return BiosCapsuleImage({}, 0x1000); }, BiosWithMeNotAllowed,
            {u"  MF1308 for BIOS: Err=0x0", u"  MF1308 for ME: Err=0xE4"},
            [](const CSecureUpdater& u) { EXPECT_EQ(u.identity().ImageMeVersionText(), u""); }},
        ImageInformationCase{
            "BiosRefused", 6, [](FakeUpdateBios& b, FirmwareIdentity&) { b.imageInformationStatus[0] = 0xE3; },
            [] { return BiosGuardImage({}); }, UnsupportedCapsule, {u"  MF1308 for BIOS: Err=0xE3"},
            [](const CSecureUpdater& u) { EXPECT_TRUE(u.checkResults().empty()); }},
        ImageInformationCase{
            "UnknownBitsStopAfterTheirResult", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) {
              // Bits 1 and 7 are unknown and bit 160 is known. The ME read does not follow, so
              // imageMeSku stays 0.
              b.imageInformation[{0, 0}] = BiosImageReply(kKvBios, {1, 0, 0x11, 0, 0}, 0, 1, BiosResult({1, 7, 160}));
              b.imageInformation[{1, 0}] = MeImageReply({16, 1, 30, 2000}, 1, 0);
            },
            [] { return BiosCapsuleImage({}, 0x1000); }, UnknownCheckResult,
            {u"  MF1308 for BIOS: Err=0x0", u"Unknown error bit is set, Type=0, Bit=1",
             u"Unknown error bit is set, Type=0, Bit=7"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.checkResults(),
                        (std::vector<CheckResultEntry>{{0, 160, 1}, {0, kUnknownCheckResultBit, 0}}));
              EXPECT_EQ(u.identity().imageMeSku, 0);
            }},
        ImageInformationCase{
            "UnknownMeBit", 6,
            [](FakeUpdateBios& b, FirmwareIdentity&) { b.imageInformation[{1, 0}] = MeImageReply({}, 1, 0x11); },
            [] { return BiosCapsuleImage({}, 0x1000); }, UnknownCheckResult,
            {u"  MF1308 for ME: Err=0x0", u" CheckResult=0x11", u"Unknown error bit is set, Type=1, Bit=4"},
            [](const CSecureUpdater& u) {
              EXPECT_EQ(u.checkResults(), (std::vector<CheckResultEntry>{{1, 0, 1}, {1, kUnknownCheckResultBit, 0}}));
            }}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace romwright::update_test
