// The driver's services behind a session: registry records, the misc table, faults, and the
// profile's "driver" member.
#include <gtest/gtest.h>

#include "driver_fixture.h"

namespace simulator::driver::testing {
namespace {

Bytes WriteRecord(const std::u16string& path, const std::u16string& name, uint32_t type, const Bytes& data) {
  const Bytes p = Utf16z(path);
  const Bytes n = Utf16z(name);
  const auto total = static_cast<uint32_t>(p.size() + n.size() + data.size() + 27);
  Bytes record = Cat4(0x57676552, type, total, static_cast<uint32_t>(p.size()));
  for (uint32_t word : {static_cast<uint32_t>(p.size() + n.size()), static_cast<uint32_t>(data.size())}) {
    const Bytes le = Le32(word);
    record.insert(record.end(), le.begin(), le.end());
  }
  for (const Bytes* part : {&p, &n, &data}) record.insert(record.end(), part->begin(), part->end());
  record.resize(record.size() + 3);
  return record;
}

Bytes QueryRecord(const std::u16string& path, const std::u16string& name, uint32_t dataSize) {
  const Bytes p = Utf16z(path);
  const Bytes n = Utf16z(name);
  Bytes record = Cat4(0x49516752, static_cast<uint32_t>(p.size() + n.size() + 19), 15 + dataSize,
                      static_cast<uint32_t>(p.size()));
  record.insert(record.end(), p.begin(), p.end());
  record.insert(record.end(), n.begin(), n.end());
  record.resize(record.size() + 3);
  return record;
}

class OpenedDriver : public ::testing::Test {
 protected:
  void Open(const nlohmann::json& member) {
    driver_ = MakeDriver(member);
    channel_ = std::make_unique<ProgramChannel>(*driver_, driver_->OpenHandle());
    ASSERT_EQ(channel_->Open(), 0u) << channel_->failure();
  }
  std::unique_ptr<SimulatedDriver> driver_;
  std::unique_ptr<ProgramChannel> channel_;
};

TEST_F(OpenedDriver, RegistryWriteThenQueryIgnoresCase) {
  Open({{"kind", 2},
        {"registry", {{{"path", "Software\\Korvelant\\Tidectl\\Current"}, {"name", "Tidectl"}, {"dword", 1}}}}});
  const std::u16string path = u"software\\korvelant\\tidectl\\current";
  CallResult read = channel_->Call(kIoctlRegistryQuery, QueryRecord(path, u"TIDECTL", 4), 19);
  ASSERT_EQ(read.error, 0u);
  EXPECT_EQ(read.output, (Bytes{4, 0, 0, 0, 'R', 'g', 'Q', 'O', 4, 0, 0, 0, 1, 0, 0, 0}));

  ASSERT_EQ(channel_->Call(kIoctlRegistryWrite, WriteRecord(path, u"Tidectl", 4, Le32(0)), 0).error, 0u);
  const RegistryValue* stored = driver_->registry().Find(u"SOFTWARE\\KORVELANT\\TIDECTL\\CURRENT", u"tidectl");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->data, Le32(0));

  EXPECT_EQ(channel_->Call(kIoctlRegistryQuery, QueryRecord(path, u"Absent", 4), 19).error, 2u);
}

TEST_F(OpenedDriver, MalformedRegistryRecordsAreRefused) {
  Open({{"kind", 1}});
  Bytes badMagic = WriteRecord(u"K", u"V", 4, Le32(1));
  badMagic[0] ^= 1;
  Bytes badTotal = WriteRecord(u"K", u"V", 4, Le32(1));
  badTotal[8] += 1;
  Bytes noTerminator = WriteRecord(u"K", u"V", 4, Le32(1));
  noTerminator[26] = 'X';  // the path's terminator
  for (const Bytes* record : {&badMagic, &badTotal, &noTerminator}) {
    EXPECT_EQ(channel_->Call(kIoctlRegistryWrite, *record, 0).error, 87u);
  }
  EXPECT_EQ(driver_->registry().Find(u"K", u"V"), nullptr);
}

TEST_F(OpenedDriver, MiscTableHeaderAndEntriesOfKind1) {
  Open({{"kind", 1},
        {"miscTable",
         {{"header",
           {{"biosId", "KVLTEST000000001"},
            {"version", {1, 0, 0x11, 0, 2}},
            {"serial", "ABCDE00042"},
            {"modelNumber", "KVL-NB02-JPN"},
            {"modelExtension", "XYZW"},
            {"attribute", "0x00C0"}}},
          {"entries", {{"20", "00 00 00 02 34 12 07 00"}}}}}});
  // The header goes to the device directly.
  const ControlResult header = driver_->Control(kIoctlMiscTableHeader, {}, 128, 1);
  ASSERT_EQ(header.error, 0u);
  ASSERT_EQ(header.output.size(), 128u);
  const Bytes& h = header.output;
  EXPECT_EQ(Bytes(h.begin(), h.begin() + 4), (Bytes{'V', 'O', 'R', '_'}));
  EXPECT_EQ(std::string(h.begin() + 4, h.begin() + 20), "KVLTEST000000001");
  EXPECT_EQ(Bytes(h.begin() + 27, h.begin() + 32), (Bytes{1, 0, 0x11, 0, 2}));
  EXPECT_EQ(Bytes(h.begin() + 32, h.begin() + 40), (Bytes{'A', 'B', 'C', 'D', 'E', 42, 0, 0}));
  EXPECT_EQ(std::string(h.begin() + 40, h.begin() + 52), "KVL-NB02-JPN");
  EXPECT_EQ(h[80], 0xC0);
  EXPECT_EQ(h[95], 15);  // L = 11 + the extension
  EXPECT_EQ(std::string(h.begin() + 96, h.begin() + 100), "XYZW");
  uint8_t sum = 0;
  for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(channel_->Call(kIoctlMiscTableHeader, {}, 128).error, 1u) << "never inside a capsule";

  const CallResult entry = channel_->Call(kIoctlMiscTableEntry, Bytes{20, 0}, 0x4000);
  ASSERT_EQ(entry.error, 0u);
  EXPECT_EQ(entry.output, (Bytes{0, 0, 0, 2, 0x34, 0x12, 7, 0}));
  EXPECT_EQ(channel_->Call(kIoctlMiscTableEntry, Bytes{31, 0}, 64).error, 2u);
}

TEST_F(OpenedDriver, MiscTableEntryThroughMF0116OfKind2) {
  Open({{"kind", 2}, {"miscTable", {{"entries", {{"30", "0102030405"}}}}}});
  Bytes request = Cat4(0x80000000u | 30, 32, 0, 0);
  request.resize(12);
  CallResult reply = channel_->CallMisc(MiscPacket(0x0116, request, 20 + 32));
  ASSERT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.output.at(0), 0);
  EXPECT_EQ(U32At(reply.output, 12), 5u);
  EXPECT_EQ(Bytes(reply.output.begin() + 20, reply.output.begin() + 25), (Bytes{1, 2, 3, 4, 5}));

  request = Cat4(0x80000000u | 31, 32, 0, 0);
  request.resize(12);
  reply = channel_->CallMisc(MiscPacket(0x0116, request, 20 + 32));
  EXPECT_NE(reply.output.at(0), 0);
}

TEST_F(OpenedDriver, MiscFaultsAnswerBusyThenRunTheFunction) {
  Open({{"kind", 1},
        {"faults",
         {{"misc",
           {{{"function", "0x02A0"}, {"status", 4}, {"count", 2}},
            {{"function", "0x1300"}, {"error", 31}},
            {{"function", "0x1301"}, {"status", "0xE3"}, {"after", 1}}}}}}});
  std::vector<uint8_t> statuses;
  for (int i = 0; i < 3; ++i) statuses.push_back(channel_->CallMisc(MiscPacket(kEchoFunction, {1}, 9)).output.at(0));
  EXPECT_EQ(statuses, (std::vector<uint8_t>{4, 4, 0}));

  const CallResult failed = channel_->CallMisc(MiscPacket(0x1300, {}, 26));
  EXPECT_EQ(failed.error, 31u);
  EXPECT_EQ(failed.capsuleBytes, 0u);

  driver_->misc().Register(0x1301, [](std::span<uint8_t> packet) { packet[0] = 0; });
  EXPECT_EQ(channel_->CallMisc(MiscPacket(0x1301, {}, 8)).output.at(0), 0);
  EXPECT_EQ(channel_->CallMisc(MiscPacket(0x1301, {}, 8)).output.at(0), 0xE3);
  // The failed exchange returned nothing, so neither side counted it.
  for (const TraceEntry& entry : EntriesOf(*driver_, TraceEntry::Kind::Inner)) EXPECT_FALSE(entry.sequenceMismatch);
}

// Tracing off, calls are still answered and the trace is left empty; back on, it records again.
TEST_F(OpenedDriver, TracingOffKeepsNoTrace) {
  Open({{"kind", 1}});
  ASSERT_FALSE(driver_->trace().empty());
  driver_->SetTracing(false);
  EXPECT_TRUE(driver_->trace().empty());
  EXPECT_EQ(channel_->CallMisc(MiscPacket(kEchoFunction, {1}, 9)).output.at(0), 0);
  EXPECT_EQ(channel_->CallMisc(MiscPacket(kEchoFunction, Bytes(4000, 7), 9)).output.at(0), 0);
  EXPECT_TRUE(driver_->trace().empty());

  driver_->SetTracing(true);
  EXPECT_EQ(channel_->CallMisc(MiscPacket(kEchoFunction, {1}, 9)).output.at(0), 0);
  EXPECT_EQ(EntriesOf(*driver_, TraceEntry::Kind::MiscFunction).size(), 1u);
}

struct ControlFaultCase {
  const char* name;
  nlohmann::json fault;
  uint32_t code;
  uint32_t programSees;  // the error the program's end reports; 1 for a reply of the wrong length
};

class ControlFaultTest : public ::testing::TestWithParam<ControlFaultCase> {};

TEST_P(ControlFaultTest, PhaseAnswersAsTheFaultSays) {
  auto driver = MakeDriver({{"kind", 1}, {"faults", {{"controls", {GetParam().fault}}}}});
  ProgramChannel channel(*driver, driver->OpenHandle());
  EXPECT_EQ(channel.Open(), GetParam().programSees);
  const auto faults = EntriesOf(*driver, TraceEntry::Kind::Fault);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].code, GetParam().code);
  EXPECT_EQ(channel.failure(), "Ini1");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ControlFaultTest,
    ::testing::Values(
        ControlFaultCase{"Ini1Fails", {{"code", "0x222000"}, {"error", 1167}, {"after", 1}}, kIoctlSession, 1167},
        ControlFaultCase{"Ini1Short", {{"code", "0x222000"}, {"replyLength", 159}, {"after", 1}}, kIoctlSession, 1}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ControlFaultDirectTest, WrongLengthAndErrorReachTheCaller) {
  auto driver = MakeDriver({{"kind", 1},
                            {"faults",
                             {{"controls",
                               {{{"code", "0x222940"}, {"replyLength", 100}},
                                {{"code", "0x222940"}, {"error", 21}, {"after", 1}}}}}}});
  const ControlResult short_ = driver->Control(kIoctlMiscTableHeader, {}, 128, 1);
  EXPECT_EQ(short_.error, 0u);
  EXPECT_EQ(short_.output.size(), 100u);
  EXPECT_EQ(driver->Control(kIoctlMiscTableHeader, {}, 128, 1).error, 21u);
  EXPECT_EQ(driver->Control(kIoctlMiscTableHeader, {}, 128, 1).output.size(), 128u);
}

TEST(ControlFaultDirectTest, InnerCodeFaultFailsTheCapsule) {
  auto driver = MakeDriver({{"kind", 2}, {"faults", {{"controls", {{{"code", "0x22294C"}, {"error", 87}}}}}}});
  ProgramChannel channel(*driver, driver->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u);
  const CallResult reply = channel.Call(kIoctlRegistryQuery, QueryRecord(u"K", u"V", 4), 19);
  EXPECT_EQ(reply.error, 87u);
  EXPECT_EQ(reply.capsuleBytes, 0u);
}

struct ProfileErrorCase {
  const char* name;
  nlohmann::json member;
  const char* where;
};

class ProfileErrorTest : public ::testing::TestWithParam<ProfileErrorCase> {};

TEST_P(ProfileErrorTest, ErrorNamesTheMember) {
  std::unique_ptr<SimulatedDriver> driver;
  std::string error;
  EXPECT_FALSE(SimulatedDriver::FromProfile(nlohmann::json{{"driver", GetParam().member}}, driver, error));
  EXPECT_EQ(error.rfind(GetParam().where, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileErrorTest,
    ::testing::Values(ProfileErrorCase{"BadKind", {{"kind", 3}}, "/driver/kind"},
                      ProfileErrorCase{"UnknownMember", {{"kinds", 1}}, "/driver/kinds"},
                      ProfileErrorCase{"BadClass", {{"interfaceClasses", {"kind3"}}}, "/driver/interfaceClasses"},
                      ProfileErrorCase{"ShortHeader", {{"miscTable", {{"headerHex", "00"}}}}, "/driver/miscTable/headerHex"},
                      ProfileErrorCase{"BadFaultCode", {{"faults", {{"controls", {{{"code", "zz"}}}}}}},
                                       "/driver/faults/controls/0/code"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ProfileDefaultsTest, NoDriverMemberGivesAKind1DriverOfVersion108) {
  std::unique_ptr<SimulatedDriver> driver;
  std::string error;
  ASSERT_TRUE(SimulatedDriver::FromProfile(nlohmann::json::object(), driver, error)) << error;
  const DriverDescription& d = driver->description();
  EXPECT_EQ(d.kind, DriverKind::Session);
  EXPECT_TRUE(d.sessionClassPresent);
  EXPECT_FALSE(d.capsuleClassPresent);
  EXPECT_EQ(d.driverVersion, std::u16string(u"1.0.8.0"));
  EXPECT_TRUE(d.encryption);
  EXPECT_EQ(d.InterfacePath(kSessionDriverClass), u"\\\\?\\ACPI#KVL0A01#0#{80dcc0c5-bd3e-4bc0-8a06-11eae4ae7224}");
}

}  // namespace
}  // namespace simulator::driver::testing
