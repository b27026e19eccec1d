// The interface query with its reset probing, detection, the checks before an upload and the
// chunked upload, against the fake BIOS on the simulated driver.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "updater_harness.h"

namespace romwright::update_test {
namespace {

using enum UpdaterStatus;

// Runs detection once on each kind of image; mask starts at 0xDEAD, so every case, the non-battery
// ones included, proves that detection writes it, leaving 0 for all but batteries.
TEST_F(UpdaterTest, DetectsEachCapsuleType) {
  struct Case {
    const char* name;
    Bytes image;
    CapsuleType type;
    uint32_t batteryMask;
  };
  const Case cases[] = {
      {"eSPI EC", EspiEcImage(), CapsuleType::EspiEc, 0},
      {"USB-PD 0", UsbPdImage(0), CapsuleType::UsbPd0, 0},
      {"USB-PD 1", UsbPdImage(1), CapsuleType::UsbPd1, 0},
      {"LPC EC", LpcEcImage(), CapsuleType::LpcEc, 0},
      {"base EC", BaseEcImage(), CapsuleType::BaseEc, 0},
      {"batteries", BatteryImage({1, 0}), CapsuleType::Battery, 0x3},
      {"BIOS Guard", BiosGuardImage({}), CapsuleType::Bios, 0},
      {"BIOS capsule", BiosCapsuleImage({}, 0), CapsuleType::Bios, 0},
      {"BIOS with ME", BiosCapsuleImage({}, 0x1000), CapsuleType::BiosWithMe, 0},
      {"unknown", UnknownImage(), CapsuleType::Unknown, 0},
  };
  // EXPECT rather than ASSERT lets every case report, each labelled with its name.
  for (const Case& c : cases) {
    uint32_t mask = 0xDEAD;
    EXPECT_EQ(updater().DetectCapsuleType(c.image, mask), c.type) << c.name;
    EXPECT_EQ(mask, c.batteryMask) << c.name;
  }
}

TEST_F(UpdaterTest, DetectionLogsThroughTheProgramLog) {
  uint32_t mask = 0;
  // Two records for target 0 give mask 0x1, while targets 1 and 0 in the previous test give 0x3.
  EXPECT_EQ(updater().DetectCapsuleType(BatteryImage({0, 0}), mask), CapsuleType::Battery);
  EXPECT_EQ(mask, 0x1u);
  // The line ends with a line feed of its own, which the log writes as an empty line.
  EXPECT_TRUE(LoggedInOrder({u"Same Target is found in a single image: Target=0", u""}));
}

// Minor, flags and upload are set on the fake BIOS but the ROM and BIOS sizes are not, so
// 0x1000000 and 0x800000 come from the fake as constructed.
TEST_F(UpdaterTest, InterfaceQueryStoresAndLogsTheInterface) {
  bios.minor = 5;
  bios.flags = 0x11;
  bios.upload = 0x4000;
  ASSERT_EQ(updater().QueryUpdateInterface(), Done);
  EXPECT_EQ(updater().updateInterface().minor, 5);
  EXPECT_EQ(updater().updateInterface().flags, 0x11u);
  EXPECT_EQ(updater().updateInterface().romSize, 0x1000000u);
  EXPECT_EQ(updater().updateInterface().biosSize, 0x800000u);
  EXPECT_EQ(updater().updateInterface().upload, 0x4000);
  // The interface is logged as major.minor, here 0.5, and the remaining fields in hex.
  EXPECT_TRUE(LoggedInOrder(
      {u"  MF1300: Err=0x0 I/F=0.5, Flags=0x11, RomSize=0x1000000, BIOSSize=0x800000, Upload=0x4000"}));
}

TEST_F(UpdaterTest, InterfaceQueryFailures) {
  // Status 7 maps to BiosNotReady; both 3 and 1 map to BiosError.
  const std::tuple<uint8_t, UpdaterStatus> cases[] = {{7, BiosNotReady}, {3, BiosError}, {1, BiosError}};
  for (const auto& [status, expected] : cases) {
    bios.statuses[0x1300] = status;
    EXPECT_EQ(updater().QueryUpdateInterface(), expected) << int{status};
  }
  // No query succeeded, so reset probing has not run; the failed queries still log their line,
  // with the BIOS error and every other field zero.
  EXPECT_FALSE(updater().resetProbed());
  EXPECT_TRUE(Logged(u"  MF1300: Err=0x7 I/F=0.0, Flags=0x0, RomSize=0x0, BIOSSize=0x0, Upload=0x0"));

  // Clearing the statuses leaves the driver fault as the only failure, and that gives CallFailed
  // rather than a BIOS status.
  bios.statuses.clear();
  FailCallOf(0x1300);
  EXPECT_EQ(updater().QueryUpdateInterface(), CallFailed);
  EXPECT_TRUE(Logged(u"  MF1300: Err=0x2 I/F=0.0, Flags=0x0, RomSize=0x0, BIOSSize=0x0, Upload=0x0"));
}

TEST_F(UpdaterTest, ResetProbingRunsOncePerProcess) {
  // Refusing the reset for upload flag 3 makes exactly that type, BiosWithMe, non-resettable; its
  // probe shows Err=0x1 in the log.
  bios.refusedResets = {3};
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  // Types 1 to 8 in order, each with its upload flag; then one more MF1300.
  EXPECT_EQ(bios.resetProbes, (std::vector<uint16_t>{2, 5, 3, 4, 6, 7, 8, 8}));
  // 1 + 8 + 1 = 10 MF1300 calls, eight of them the "for Reset" queries that come before each
  // probe's MF1301.
  EXPECT_EQ(bios.CountOf(0x1300), 1u + 8u + 1u);
  EXPECT_TRUE(updater().resetProbed());
  EXPECT_TRUE(updater().IsResettable(CapsuleType::Bios));
  EXPECT_FALSE(updater().IsResettable(CapsuleType::BiosWithMe));
  EXPECT_TRUE(updater().IsResettable(CapsuleType::UsbPd1));
  EXPECT_TRUE(LoggedInOrder({u"  MF1300 for Reset: Err=0x0", u"  MF1301 UploadFlag=0x2, UploadSize=0: Err=0x0",
                             u"  MF1300 for Reset: Err=0x0", u"  MF1301 UploadFlag=0x5, UploadSize=0: Err=0x0",
                             u"  MF1300 for Reset: Err=0x0", u"  MF1301 UploadFlag=0x3, UploadSize=0: Err=0x1"}));

  // The second upload adds one MF1300, taking the count from 10 to 11, and no probes; BiosWithMe
  // stays non-resettable.
  ASSERT_EQ(updater().Upload(BiosGuardImage({})), Done);
  EXPECT_EQ(bios.resetProbes.size(), 8u);
  EXPECT_EQ(bios.CountOf(0x1300), 11u);
  EXPECT_FALSE(updater().IsResettable(CapsuleType::BiosWithMe));
}

TEST_F(UpdaterTest, ResetProbingCoversOnlyTheTypesTheInterfaceTakes) {
  bios.minor = 5;
  ASSERT_EQ(updater().QueryUpdateInterface(), Done);
  // Minor 5 probes only the first five types, under flags 2, 5, 3, 4 and 6, so the eSPI EC, which
  // is probed under flag 7, is not resettable.
  EXPECT_EQ(bios.resetProbes, (std::vector<uint16_t>{2, 5, 3, 4, 6}));
  EXPECT_FALSE(updater().IsResettable(CapsuleType::EspiEc));

  // A failed first query leaves the probing to the next good one.
  CSecureUpdater second(*channel, core.log);
  bios.statuses[0x1300] = 1;
  EXPECT_EQ(second.QueryUpdateInterface(), BiosError);
  EXPECT_FALSE(second.resetProbed());
  bios.statuses.clear();
  bios.minor = 3;
  // After its good query at minor 3 the second updater counts as probed, yet the fake records no
  // new probes and the count stays at 5.
  ASSERT_EQ(second.QueryUpdateInterface(), Done);
  EXPECT_TRUE(second.resetProbed());
  EXPECT_EQ(bios.resetProbes.size(), 5u);
}

// One chunking scenario: the driver kind, the BIOS's Upload value, and the chunk size expected
// from the two.
struct ChunkCase {
  int kind;
  uint16_t upload;
  uint32_t expectedChunk;
};

void PrintTo(const ChunkCase& c, std::ostream* out) { *out << "kind " << c.kind << ", Upload " << c.upload; }

class UpdaterChunkTest : public ::testing::TestWithParam<ChunkCase>, protected UpdaterHarness {};

// The expected chunk is the smaller of the BIOS's Upload value and a limit per driver kind, cut
// short again at the image's end: kind 1 stops at 4080 even with Upload 0xFFFF, kind 2 at 65519,
// while Upload 0x800 on kind 1 gives 0x800.
TEST_P(UpdaterChunkTest, ChunksAreTheSmallestOfUploadRemainderAndDriverLimit) {
  const ChunkCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Boot(c.kind));
  bios.upload = c.upload;
  const Bytes image = BiosGuardImage({});
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> progress;
  const auto record = [&progress](uint32_t offset, uint32_t size, uint32_t total) {
    progress.emplace_back(offset, size, total);
  };
  ASSERT_EQ(updater().Upload(image, record), Done);

  std::vector<UploadedChunk> expectedChunks;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> expectedProgress;
  const auto total = static_cast<uint32_t>(image.size());
  // Full chunks from offset 0 with the last one taking whatever remains, each reported to the
  // callback together with the total.
  for (uint32_t offset = 0; offset < total; offset += c.expectedChunk) {
    const uint32_t size = std::min(c.expectedChunk, total - offset);
    // Upload flag 2 is the Bios type's flag, and a BIOS Guard image is detected as Bios.
    expectedChunks.push_back({2, offset, size});
    expectedProgress.emplace_back(offset, size, total);
  }
  // After the last chunk the callback receives a closing (0, 0, 0).
  expectedProgress.emplace_back(0, 0, 0);
  EXPECT_EQ(bios.chunks, expectedChunks);
  EXPECT_EQ(progress, expectedProgress);
  // The chunks the fake put together must equal the image byte for byte.
  EXPECT_EQ(bios.capsule, image);
}

INSTANTIATE_TEST_SUITE_P(
    DriverKinds, UpdaterChunkTest,
    ::testing::Values(ChunkCase{1, 0x1000, 4080}, ChunkCase{2, 0x1000, 4096}, ChunkCase{1, 0x0800, 0x800},
                      ChunkCase{2, 0x8000, 0x8000}, ChunkCase{2, 0xFFFF, 65519}, ChunkCase{1, 0xFFFF, 4080}),
    [](const auto& caseInfo) {
      return "Kind" + std::to_string(caseInfo.param.kind) + "Upload" + std::to_string(caseInfo.param.upload);
    });

// With Upload 0x1000 on kind 1 each chunk is 0xFF0 bytes; refusedChunk 1 makes the second one, at
// offset 0xFF0, fail, so progress stops after two reports and MF1307 is never sent.
TEST_F(UpdaterTest, RefusedChunkStopsTheUpload) {
  bios.upload = 0x1000;
  bios.refusedChunk = 1;
  std::vector<uint32_t> offsets;
  const auto record = [&offsets](uint32_t offset, uint32_t, uint32_t) { offsets.push_back(offset); };
  EXPECT_EQ(updater().Upload(BiosGuardImage({}), record), UploadFailed);
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 0xFF0}));  // no closing (0, 0, 0)
  EXPECT_TRUE(Logged(u"  MF1301 UploadFlag=0x2, UploadSize=0xFF0, Ofs=0xFF0: Err=0x1"));
  EXPECT_EQ(bios.CountOf(0x1307), 0u);
}

// A refusal scenario: interface minor, upload flags whose reset the BIOS refuses, an edit to the
// identity before the upload, the image to build, the status Upload must return, and an Upload
// size of 0x8000 unless the case sets another.
struct TypeCheckCase {
  const char* name;
  uint16_t minor;
  std::set<uint16_t> refusedResets;
  std::function<void(FirmwareIdentity&)> machine;
  std::function<Bytes()> image;
  UpdaterStatus expected;
  uint16_t upload = 0x8000;
};

void PrintTo(const TypeCheckCase& c, std::ostream* out) { *out << c.name; }

void Nothing(FirmwareIdentity&) {}

class UpdaterTypeCheckTest : public ::testing::TestWithParam<TypeCheckCase>, protected UpdaterHarness {};

TEST_P(UpdaterTypeCheckTest, RefusesBeforeAnyChunk) {
  const TypeCheckCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Boot());
  bios.minor = c.minor;
  bios.upload = c.upload;
  bios.refusedResets = c.refusedResets;
  // Edits the identity the checks read, for example marking a battery absent or a base EC
  // supported.
  c.machine(updater().identity());
  EXPECT_EQ(updater().Upload(c.image()), c.expected);
  // The chunk list must be empty exactly when the status is not Done, so every refusal happens
  // before the first chunk.
  EXPECT_EQ(bios.chunks.empty(), c.expected != Done);
}

// At minor 6 an LPC EC capsule is refused while the eSPI EC is resettable and allowed once flag
// 7's reset is refused; the other rows refuse a type on too low a minor, when the identity lacks
// it or when its reset is refused, and Upload 0 gives BiosError.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterTypeCheckTest,
    ::testing::Values(
        TypeCheckCase{"LpcEcBelowInterface2", 1, {}, Nothing, LpcEcImage, LpcEcNotAllowed},
        TypeCheckCase{"LpcEcOnInterface2", 2, {}, Nothing, LpcEcImage, Done},
        TypeCheckCase{"LpcEcWithResettableEspiEc", 6, {}, Nothing, LpcEcImage, LpcEcNotAllowed},
        TypeCheckCase{"LpcEcWithoutResettableEspiEc", 6, {7}, Nothing, LpcEcImage, Done},
        TypeCheckCase{"BiosWithMeBelowInterface4", 3, {}, Nothing, [] { return BiosCapsuleImage({}, 0x1000); },
                      BiosWithMeNotAllowed},
        TypeCheckCase{"BiosWithMeNotResettable", 6, {3}, Nothing, [] { return BiosCapsuleImage({}, 0x1000); },
                      BiosWithMeNotAllowed},
        TypeCheckCase{"BatteryOnInterface4", 4, {}, Nothing, [] { return BatteryImage({0}); }, BatteryNotAllowed},
        TypeCheckCase{"BatteryAbsent", 6, {},
                      [](FirmwareIdentity& identity) { identity.battery[1] = kAbsentBattery; },
                      [] { return BatteryImage({0, 1}); }, BatteryNotAllowed},
        TypeCheckCase{"BatteryNotResettable", 6, {4}, Nothing, [] { return BatteryImage({0}); },
                      BatteryNotAllowed},
        TypeCheckCase{"BatteriesPresent", 6, {}, Nothing, [] { return BatteryImage({0, 1}); }, Done},
        TypeCheckCase{"BaseEcNotSupported", 6, {}, Nothing, BaseEcImage, BaseEcNotAllowed},
        TypeCheckCase{"BaseEcNotResettable", 6, {6},
                      [](FirmwareIdentity& identity) { identity.baseEcSupported = 1; }, BaseEcImage,
                      BaseEcNotAllowed},
        TypeCheckCase{"BaseEcSupported", 6, {}, [](FirmwareIdentity& identity) { identity.baseEcSupported = 1; },
                      BaseEcImage, Done},
        TypeCheckCase{"EspiEcOnInterface5", 5, {}, Nothing, EspiEcImage, EspiEcNotAllowed},
        TypeCheckCase{"EspiEcNotResettable", 6, {7}, Nothing, EspiEcImage, EspiEcNotAllowed},
        TypeCheckCase{"UsbPd0NotSupported", 6, {}, Nothing, [] { return UsbPdImage(0); }, UsbPdNotAllowed},
        TypeCheckCase{"UsbPd1NotResettable", 6, {8},
                      [](FirmwareIdentity& identity) { identity.usbPd1Supported = 1; },
                      [] { return UsbPdImage(1); }, UsbPdNotAllowed},
        TypeCheckCase{"UsbPd1OnlyController0Supported", 6, {},
                      [](FirmwareIdentity& identity) { identity.usbPd0Supported = 1; },
                      [] { return UsbPdImage(1); }, UsbPdNotAllowed},
        TypeCheckCase{"UsbPd1Supported", 6, {}, [](FirmwareIdentity& identity) { identity.usbPd1Supported = 1; },
                      [] { return UsbPdImage(1); }, Done},
        TypeCheckCase{"UnknownImage", 6, {}, Nothing, UnknownImage, UnsupportedCapsule},
        TypeCheckCase{"UploadSizeZero", 6, {}, Nothing, [] { return BiosGuardImage({}); }, BiosError, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Misc table fields for the BIOS Guard capsule, the log line the upload must write, and the
// interface version, SIEv2 flag and sver the updater must read back.
struct CapsuleVersionCase {
  const char* name;
  BiosInformation information;
  std::u16string line;
  CapsuleInterfaceVersion version;
  bool siev2;
  uint16_t sver;
};

void PrintTo(const CapsuleVersionCase& c, std::ostream* out) { *out << c.name; }

class UpdaterCapsuleVersionTest : public ::testing::TestWithParam<CapsuleVersionCase>, protected UpdaterHarness {};

TEST_P(UpdaterCapsuleVersionTest, ReadsTheCapsulesOwnMiscTable) {
  const CapsuleVersionCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_EQ(updater().Upload(BiosGuardImage(c.information)), Done);
  EXPECT_TRUE(Logged(c.line));
  EXPECT_EQ(updater().capsuleInterfaceVersion(), c.version);
  EXPECT_EQ(updater().imageSupportsSiev2(), c.siev2);
  EXPECT_EQ(updater().capsuleMiscTableSver(), c.sver);
}

// Revisions 4 and 3 yield the table's version and a SIEv2 flag from its byte; revision 2 logs the
// unsupported line and gives {0, 0} but keeps sver, and revision 1 also reads sver as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterCapsuleVersionTest,
    ::testing::Values(
        CapsuleVersionCase{"Revision4WithSiev2", {4, 0x0001, 1, 0, uint8_t{1}}, u"Capfile I/F version = 1.0", {1, 0},
                           true, 0x0001},
        CapsuleVersionCase{"Revision3Siev2Zero", {3, 0x0203, 2, 5, uint8_t{0}}, u"Capfile I/F version = 2.5", {2, 5},
                           false, 0x0203},
        CapsuleVersionCase{"Revision2", {2, 0x0042, 1, 0, std::nullopt}, u"Capfile I/F version not supportd", {0, 0},
                           false, 0x0042},
        CapsuleVersionCase{"Revision1", {1, 0x0042, 1, 0, std::nullopt}, u"Capfile I/F version not supportd", {0, 0},
                           false, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A later eSPI EC upload clears what the BIOS capsule set: SIEv2 goes back to false, the version
// to {0, 0}, and only the BIOS upload wrote a "Capfile I/F version" line.
TEST_F(UpdaterTest, OtherCapsulesHaveNoCapsuleInterfaceVersion) {
  ASSERT_EQ(updater().Upload(BiosGuardImage({3, 1, 1, 2, uint8_t{1}})), Done);
  ASSERT_TRUE(updater().imageSupportsSiev2());
  ASSERT_EQ(updater().Upload(EspiEcImage()), Done);
  EXPECT_FALSE(updater().imageSupportsSiev2());
  EXPECT_EQ(updater().capsuleInterfaceVersion(), (CapsuleInterfaceVersion{0, 0}));
  const std::vector<std::u16string> lines = LoggedLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::u16string& line) { return line.starts_with(u"Capfile I/F version"); }),
            1);
}

}  // namespace
}  // namespace romwright::update_test
