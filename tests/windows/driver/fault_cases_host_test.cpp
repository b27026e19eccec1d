// The fault table through the host backend: the simulated driver in process, reached through
// HostDevices, its faults armed through the relay server's service as under Wine.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "fake_system.h"
#include "fault_cases.h"
#include "platform/host/host_cng.h"
#include "platform/host/host_devices.h"
#include "relay_service.h"

namespace standin_tests {
namespace {

// Forwards each request body to the in-process RelayService and takes its answer as the reply;
// there is no connection to lose, so Exchange always reports success.
class ServiceLink final : public RelayLink {
 public:
  explicit ServiceLink(simulator::relay::RelayService& service) : service_(service) {}
  bool Exchange(std::span<const uint8_t> request, std::vector<uint8_t>& reply) override {
    reply = service_.Answer(request);
    return true;
  }

 private:
  simulator::relay::RelayService& service_;
};

// One driver for the whole table, as the Wine run has one relay server.
class HostFaultCasesTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // Builds the one driver, its relay service and link from the session profile and scripts the
  // BIOS once for every case; the order matters because the service keeps a reference to the
  // driver and the link to the service.
  static void SetUpTestSuite() {
    std::ifstream file(STANDIN_PROFILE_DIR "/session_driver.json");
    const nlohmann::json profile = nlohmann::json::parse(file);
    std::string error;
    ASSERT_TRUE(simulator::driver::SimulatedDriver::FromProfile(profile, driver_, error)) << error;
    service_ = std::make_unique<simulator::relay::RelayService>(*driver_);
    link_ = std::make_unique<ServiceLink>(*service_);
    ASSERT_TRUE(ScriptBios(*link_));
  }
  // Releases in the reverse order of construction, so neither the link nor the service outlives
  // what it refers to.
  static void TearDownTestSuite() {
    link_.reset();
    service_.reset();
    driver_.reset();
  }

  static inline std::unique_ptr<simulator::driver::SimulatedDriver> driver_;
  static inline std::unique_ptr<simulator::relay::RelayService> service_;
  static inline std::unique_ptr<ServiceLink> link_;
};

// Each case gets its own devices, crypto, fake System port and unopened channel over the shared
// driver, so only the faults a case arms carry over, and the table's cases consume those.
TEST_P(HostFaultCasesTest, ChannelShowsTheExpectedOutcome) {
  platform::host::HostDevices devices(*driver_);
  platform::host::HostCng cng;
  fakes::FakeSystem system;
  MiscCommon::HdrandState random;
  Outcome outcome;
  {
    // The channel is destroyed at the end of this block, before the checks, so whatever its
    // destructor sends reaches the shared driver before the next case starts.
    MiscCommon::CMiscCommon channel(devices, cng, system, random);
    outcome = RunFaultCase(GetParam(), channel, system, *link_);
  }
  const Outcome& expected = GetParam().expected;
  // The channel's message is streamed with the result so a wrong result shows why the channel
  // failed.
  EXPECT_EQ(outcome.result, expected.result) << base::ToUtf8(outcome.message);
  EXPECT_EQ(outcome.status, expected.status);
  EXPECT_EQ(base::ToUtf8(outcome.message), base::ToUtf8(expected.message));
  EXPECT_EQ(outcome.lastError, expected.lastError);
  EXPECT_EQ(outcome.attempts, expected.attempts);
  EXPECT_EQ(outcome.sequence, expected.sequence);
  EXPECT_EQ(outcome.sessionClosed, expected.sessionClosed);
}

// Each case's name becomes its test name, which gtest requires to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SessionDriverFaults, HostFaultCasesTest,
                         ::testing::ValuesIn(FaultCases().begin(), FaultCases().end()),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace standin_tests
