// MiscCommon::CMiscCommon with its Win32 backend (SetupAPI discovery, CreateFileW,
// DeviceIoControl, CNG) against the stand-in firmware-service driver under Wine, which relays
// every request to the simulated driver of the machine profile that standin_run.sh installed.
// Each suite belongs to one profile (see CMakeLists.txt); the harness runs it with a filter.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "fault_cases.h"
#include "misccommon/driver_protocol.h"
#include "misccommon/misc_common.h"
#include "ntstatus_for_win32.h"
#include "platform/platform.h"
#include "relay_connection.h"

namespace standin_tests {
namespace {

using namespace MiscCommon;
using simulator::relay::TraceKind;
using simulator::relay::TraceRecord;
using Bytes = std::vector<uint8_t>;

// The relay server's port, from the environment the harness sets.
class ServerLink final : public RelayLink {
 public:
  bool Connect(std::string& error) {
    const uint16_t port = standin::RelayPortFromEnvironment();
    if (port == 0) {
      error = "ROMWRIGHT_RELAY_PORT is not set";
      return false;
    }
    return connection_.Connect(port, error);
  }
  bool Exchange(std::span<const uint8_t> request, std::vector<uint8_t>& reply) override {
    return connection_.Exchange(request, reply);
  }

 private:
  standin::RelayConnection connection_;
};

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(link.Connect(error)) << error;
    ASSERT_TRUE(link.ClearTrace());
    channel = std::make_unique<CMiscCommon>(*ports.devices, *ports.cng, *ports.system, random);
  }

  std::vector<TraceRecord> Trace() {
    std::vector<TraceRecord> trace;
    EXPECT_TRUE(link.ReadTrace(trace));
    return trace;
  }
  size_t Count(TraceKind kind) {
    return static_cast<size_t>(std::ranges::count(Trace(), kind, &TraceRecord::kind));
  }
  std::string Message() const { return base::ToUtf8(channel->LastMessage()); }

  platform::Platform& ports = platform::ProcessPlatform();
  ServerLink link;
  HdrandState random;
  std::unique_ptr<CMiscCommon> channel;
};

// ---- Any profile: the status mapping the relay uses, checked against this system's ntdll ---------

TEST(StatusMapping, EveryStatusMapsBackToItsError) {
  for (const standin::StatusPair& pair : standin::KnownStatusPairs()) {
    EXPECT_EQ(RtlNtStatusToDosError(static_cast<NTSTATUS>(pair.ntStatus)), pair.win32Error) << pair.win32Error;
  }
  // Errors without a status of their own.
  for (const uint32_t error : {13u, 111u, 1167u, 0x3E5u}) {
    EXPECT_EQ(RtlNtStatusToDosError(static_cast<NTSTATUS>(standin::NtStatusForWin32Error(error))), error);
  }
}

// ---- session_driver.json: kind 1 with its own crypto, DriverVersion 1.0.800.0 --------------------

using SessionDriver = StandinTest;

TEST_F(SessionDriver, DiscoveryFindsTheSessionClassUnderALowerCasePath) {
  std::unique_ptr<platform::DeviceInterfaceSet> set;
  ASSERT_EQ(ports.devices->GetClassDevices(kCapsuleDriverInterface, set), 0u);
  EXPECT_EQ(set->EnumInterface(0), 259u);  // ERROR_NO_MORE_ITEMS: no kind-2 interface
  ASSERT_EQ(ports.devices->GetClassDevices(kSessionDriverInterface, set), 0u);
  ASSERT_EQ(set->EnumInterface(0), 0u);
  uint32_t required = 0;
  EXPECT_EQ(set->QueryInterfaceDetailSize(required), 122u);  // ERROR_INSUFFICIENT_BUFFER
  std::u16string path;
  ASSERT_EQ(set->InterfaceDetail(required, path), 0u);
  const std::string text = base::ToUtf8(path);
  EXPECT_TRUE(text.ends_with("#{80dcc0c5-bd3e-4bc0-8a06-11eae4ae7224}")) << text;
  EXPECT_FALSE(std::ranges::any_of(text, [](char c) { return c >= 'A' && c <= 'Z'; })) << text;

  ASSERT_EQ(channel->OpenDriver(), MISC_SUCCESS) << Message();
  EXPECT_EQ(channel->kind(), DriverKind::Session);
  EXPECT_EQ(channel->version().major, 1);
  EXPECT_EQ(channel->version().minor, 0);
  EXPECT_EQ(channel->version().build, 800);
  EXPECT_EQ(channel->version().revision, 0);
}

TEST_F(SessionDriver, SessionCarriesMiscFunctionsAndClosesAtTheEnd) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();
  ASSERT_TRUE(channel->HasSession());
  ASSERT_TRUE(channel->EncryptionEnabled());
  ASSERT_TRUE(ScriptBios(link));
  ASSERT_TRUE(link.Script({0x1301, 0, {}}));

  Bytes chunk(4000);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 13 + 7);
  uint8_t status = 0xEE, ac = 0;
  ASSERT_EQ(channel->MF1301(1, 0x1000, chunk, status), MISC_SUCCESS) << Message();
  EXPECT_EQ(status, 0);
  ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS) << Message();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ac, 1);

  const uint32_t sessionId = channel->sessionId();
  channel.reset();
  const std::vector<TraceRecord> trace = Trace();
  // The chunk reached the BIOS as sent, behind the 16-byte MF1301 header.
  const auto upload = std::ranges::find(trace, uint16_t{0x1301}, &TraceRecord::function);
  ASSERT_NE(upload, trace.end());
  ASSERT_EQ(upload->input.size(), 16 + chunk.size());
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), upload->input.begin() + 16));
  for (const TraceRecord& record : trace) EXPECT_FALSE(record.sequenceMismatch);
  const auto close = std::ranges::find(trace, TraceKind::Close, &TraceRecord::kind);
  ASSERT_NE(close, trace.end());
  EXPECT_EQ(close->sessionId, sessionId);
  EXPECT_EQ(close->error, 0u);
}

TEST_F(SessionDriver, MiscTableModelNumberAndRegistryRoundTrips) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();

  Bytes entry(32);
  uint32_t length = 32;
  ASSERT_EQ(channel->GetMiscTableData(20, entry, &length), MISC_SUCCESS) << Message();
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(entry[0], 0x01);
  EXPECT_EQ(entry[31], 0x20);

  Bytes model(20);
  length = 20;
  ASSERT_EQ(channel->GetModelNumber(1, model, &length), MISC_SUCCESS) << Message();
  EXPECT_EQ(std::string(model.begin(), model.begin() + length), "KVL-NB01-ENWXYZ");
  Bytes biosId(8);
  length = 8;
  EXPECT_EQ(channel->GetModelNumber(0, biosId, &length), MISC_ERROR_NO_MEMORY);
  EXPECT_EQ(length, 16u);

  uint32_t value = 0;
  ASSERT_TRUE(channel->ReadRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", value)) << Message();
  EXPECT_EQ(value, 5u);
  ASSERT_TRUE(channel->WriteRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", 0x0BADF00D)) << Message();
  ASSERT_TRUE(channel->ReadRegistryDword(u"SOFTWARE\\Korvelant\\PeakShift", u"Enabled", value));
  EXPECT_EQ(value, 0x0BADF00Du);

  // A value larger than the caller's buffer: size and type come back with MISC_ERROR_MORE_DATA,
  // which needs the reply bytes of an ERROR_MORE_DATA completion to reach the program.
  const Bytes text = {'a', 0, 'b', 0, 'c', 0, 0, 0};
  ASSERT_EQ(channel->SetRegistry(kHkeyLocalMachine, u"SOFTWARE\\Korvelant", u"Text", 1, text), MISC_SUCCESS);
  Bytes small(4);
  uint32_t size = 4, type = 0;
  EXPECT_EQ(channel->QueryRegistry(kHkeyLocalMachine, u"SOFTWARE\\Korvelant", u"Text", &type, small, &size),
            MISC_ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, 1u);
  // An absent value: the driver's ERROR_FILE_NOT_FOUND.
  const uint32_t absent =
      channel->QueryRegistry(kHkeyLocalMachine, u"SOFTWARE\\Korvelant", u"Absent", &type, small, &size);
  const uint32_t lastError = ports.system->LastError();
  EXPECT_EQ(absent, MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(lastError, 2u);
}

// The profile's BIOS answers through the whole path: its update interface 0.7 with 0x4000-byte
// upload chunks.
TEST_F(SessionDriver, BiosAnswersTheUpdateInterfaceQuery) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();
  uint8_t status = 0xEE;
  UpdateInterfaceReply reply;
  ASSERT_EQ(channel->MF1300(status, reply), MISC_SUCCESS) << Message();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(reply.major, 0);
  EXPECT_EQ(reply.minor, 7);
  EXPECT_EQ(reply.upload, 0x4000);
}

// How Windows and Wine complete a buffered request: an error status returns no bytes even when
// the driver left some; ERROR_MORE_DATA returns the bytes that fit.
TEST_F(SessionDriver, ErrorCompletionsReturnNoBytes) {
  std::unique_ptr<platform::DeviceInterfaceSet> set;
  ASSERT_EQ(ports.devices->GetClassDevices(kSessionDriverInterface, set), 0u);
  ASSERT_EQ(set->EnumInterface(0), 0u);
  uint32_t required = 0;
  set->QueryInterfaceDetailSize(required);
  std::u16string path;
  ASSERT_EQ(set->InterfaceDetail(required, path), 0u);
  std::unique_ptr<platform::Device> device;
  ASSERT_EQ(ports.devices->OpenDevice(path, device), 0u);

  ASSERT_TRUE(link.Add(simulator::relay::ControlFaultRequest{kIoctlMiscTableHeader, 31, 100u, 1, 0}));
  Bytes header(128, 0xEE);
  uint32_t returned = 77;
  EXPECT_EQ(device->Control(kIoctlMiscTableHeader, {}, header, returned), 31u);
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(header[0], 0xEE);

  Bytes part(64, 0xEE);
  EXPECT_EQ(device->Control(kIoctlMiscTableHeader, {}, part, returned), 234u);
  EXPECT_EQ(returned, 64u);
  EXPECT_EQ(std::string(part.begin(), part.begin() + 4), "VOR_");

  // A code the driver does not know, and one that is not buffered (never relayed).
  EXPECT_EQ(device->Control(0x222100, {}, part, returned), 1u);
  EXPECT_EQ(device->Control(0x222103, {}, part, returned), 1u);
  // Two header reads and 0x222100 reached the simulated driver; 0x222103 stayed in the stand-in.
  EXPECT_EQ(Count(TraceKind::Direct), 3u);
}

// ---- session_driver.json: the fault table, with the host backend's expectations ------------------

class SessionDriverFaults : public StandinTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SessionDriverFaults, SameOutcomeAsThroughTheHostBackend) {
  ASSERT_TRUE(ScriptBios(link));
  const Outcome outcome = RunFaultCase(GetParam(), *channel, *ports.system, link);
  channel.reset();
  const Outcome& expected = GetParam().expected;
  EXPECT_EQ(outcome.result, expected.result) << base::ToUtf8(outcome.message);
  EXPECT_EQ(outcome.status, expected.status);
  EXPECT_EQ(base::ToUtf8(outcome.message), base::ToUtf8(expected.message));
  EXPECT_EQ(outcome.lastError, expected.lastError);
  EXPECT_EQ(outcome.attempts, expected.attempts);
  EXPECT_EQ(outcome.sequence, expected.sequence);
  EXPECT_EQ(outcome.sessionClosed, expected.sessionClosed);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionDriverFaults, ::testing::ValuesIn(FaultCases().begin(), FaultCases().end()),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---- both_classes.json: both interface classes, kind 2, DriverVersion 1.0.8.0 ----------------------

using BothClasses = StandinTest;

// Wine 8's CNG has no ECDH P-521: the set-up ends at key generation, after the probe and before
// any phase request, and leaves no session to close.
TEST_F(BothClasses, KindTwoIsPreferredAndItsSetUpEndsAtKeyGeneration) {
  EXPECT_EQ(channel->Open(), MISC_ERROR_INVALID_PARAMETER) << Message();
  EXPECT_EQ(channel->kind(), DriverKind::Capsule);
  EXPECT_FALSE(channel->HasSession());
  uint8_t status = 0, ac = 0;
  EXPECT_EQ(channel->MF02E3(status, ac), MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(base::ToUtf8(channel->LastMessage()),
            "MiscCommon::CMiscCommon::CallMiscFunction: DeviceIoControl failed.");
  channel.reset();
  EXPECT_EQ(Count(TraceKind::Probe), 1u);
  EXPECT_EQ(Count(TraceKind::SessionPhase), 0u);
  EXPECT_EQ(Count(TraceKind::Close), 0u);
}

// ---- plain_traffic.json: the driver answers the probe "not supported" --------------------------

using PlainTraffic = StandinTest;

TEST_F(PlainTraffic, ProbeNotSupportedSendsEverythingInTheClear) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();
  EXPECT_FALSE(channel->EncryptionEnabled());
  ASSERT_TRUE(ScriptBios(link));
  uint8_t status = 0xEE, ac = 0;
  ASSERT_EQ(channel->MF02E3(status, ac), MISC_SUCCESS) << Message();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ac, 1);
  channel.reset();
  const std::vector<TraceRecord> trace = Trace();
  ASSERT_EQ(std::ranges::count(trace, TraceKind::Probe, &TraceRecord::kind), 1);
  EXPECT_EQ(std::ranges::find(trace, TraceKind::Probe, &TraceRecord::kind)->error, 50u);  // ERROR_NOT_SUPPORTED
  const auto inner = std::ranges::find(trace, TraceKind::Inner, &TraceRecord::kind);
  ASSERT_NE(inner, trace.end());
  EXPECT_EQ(inner->sessionId, 0u);
  EXPECT_FALSE(inner->sequenceMismatch);
  EXPECT_EQ(std::ranges::count(trace, TraceKind::Close, &TraceRecord::kind), 0);
}

// ---- driver_1_0_7.json / driver_1_0_799.json: the "DriverVersion" gates ----------------------------

using OldDriver = StandinTest;

TEST_F(OldDriver, BelowOneZeroEightNothingReachesTheDriver) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();
  EXPECT_EQ(channel->version().build, 7);
  EXPECT_FALSE(channel->HasSession());
  uint8_t status = 0, ac = 0;
  EXPECT_EQ(channel->MF02E3(status, ac), MISC_ERROR_UNSUPPORTED);
  Bytes biosId(16);
  uint32_t length = 16;
  EXPECT_EQ(channel->GetModelNumber(0, biosId, &length), MISC_ERROR_UNSUPPORTED);
  uint32_t value = 0;
  EXPECT_FALSE(channel->ReadRegistryDword(u"SOFTWARE\\Korvelant", u"Any", value));
  channel.reset();
  EXPECT_TRUE(Trace().empty());
}

using TableGate = StandinTest;

TEST_F(TableGate, MiscTableNeedsOneZeroEightHundred) {
  ASSERT_EQ(channel->Open(), MISC_SUCCESS) << Message();
  ASSERT_TRUE(channel->HasSession());
  ASSERT_TRUE(link.ClearTrace());
  Bytes entry(8);
  uint32_t length = 8;
  EXPECT_EQ(channel->GetMiscTableData(20, entry, &length), MISC_ERROR_UNSUPPORTED);
  EXPECT_TRUE(Trace().empty());
  Bytes biosId(16);
  length = 16;
  EXPECT_EQ(channel->GetModelNumber(0, biosId, &length), MISC_SUCCESS) << Message();
}

// ---- no_driver_version.json / no_interface.json: discovery failures the real path can show --------

using NoDriverVersion = StandinTest;

TEST_F(NoDriverVersion, OpenDriverFailsReadingTheValue) {
  EXPECT_EQ(channel->Open(), MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(Message(), "MiscCommon::CMiscCommon::OpenDriver: RegQueryValueEx failed.");
  EXPECT_FALSE(channel->HasVersionText());
  EXPECT_FALSE(channel->IsOpen());
}

// The failing call's last error must survive the discovery's clean-up: SetupDiDestroyDeviceInfoList
// sets the thread's last error to 0 on success.
TEST_F(NoDriverVersion, OpenDriverKeepsTheRegistryError) {
  const uint32_t result = channel->Open();
  const uint32_t lastError = ports.system->LastError();  // before anything else can change it
  EXPECT_EQ(result, MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(lastError, 2u);  // ERROR_FILE_NOT_FOUND
}

using NoInterface = StandinTest;

TEST_F(NoInterface, OpenReportsNoDriver) {
  EXPECT_EQ(channel->Open(), MISC_ERROR_UNAVAILABLE);
  EXPECT_EQ(Message(), "MiscCommon::CMiscCommon::OpenDriver: SetupDiEnumDeviceInterfaces failed.");
  EXPECT_EQ(channel->kind(), DriverKind::None);
}

TEST_F(NoInterface, OpenKeepsTheEnumerationError) {
  const uint32_t result = channel->Open();
  const uint32_t lastError = ports.system->LastError();
  EXPECT_EQ(result, MISC_ERROR_UNAVAILABLE);
  EXPECT_EQ(lastError, 259u);  // ERROR_NO_MORE_ITEMS
}

}  // namespace
}  // namespace standin_tests
