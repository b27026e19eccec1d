/*
 * Assembles a CSecureUpdater over a simulated driver, host device backends and an opened misc
 * channel, and reads back what the fake core log captured. Boot must run before updater() is used.
 * Each log helper takes a fresh copy of the logged lines, so it sees everything written up to that
 * call.
 */
#include "updater_harness.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace romwright::update_test {

void UpdaterHarness::Boot(int kind) {
  // A second boot replaces everything, the users of the driver first.
  updater_.reset();
  channel.reset();
  devices.reset();
  driver.reset();
  const nlohmann::json profile = {{"driver", {{"kind", kind}, {"DriverVersion", "1.0.8.0"}}}};
  std::string error;
  // ASSERT_* in a void method returns only from Boot, so callers wrap Boot in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  ASSERT_TRUE(simulator::driver::SimulatedDriver::FromProfile(profile, driver, error)) << error;
  bios.Register(driver->misc());
  devices = std::make_unique<platform::host::HostDevices>(*driver);
  channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, core.system, random);
  ASSERT_EQ(channel->Open(), MiscCommon::MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
  updater_ = std::make_unique<CSecureUpdater>(*channel, core.log);
}

::testing::AssertionResult UpdaterHarness::LoggedInOrder(const std::vector<std::u16string>& expected) {
  const std::vector<std::u16string> lines = LoggedLines();
  auto next = lines.begin();
  for (const std::u16string& line : expected) {
    // Each search starts just past the previous match, so expected lines must occur in order and
    // each needs its own log line: {"a", "a"} against a log of "a", "b" fails on the second "a".
    next = std::find(next, lines.end(), line);
    if (next == lines.end()) {
      auto failure = ::testing::AssertionFailure() << "missing (in order): \"" << base::ToUtf8(line) << "\"\nlog:\n";
      for (const std::u16string& logged : lines) failure << "  \"" << base::ToUtf8(logged) << "\"\n";
      return failure;
    }
    ++next;
  }
  return ::testing::AssertionSuccess();
}

bool UpdaterHarness::LoggedStartingWith(std::u16string_view prefix) {
  const std::vector<std::u16string> lines = LoggedLines();
  return std::any_of(lines.begin(), lines.end(),
                     [prefix](const std::u16string& line) { return line.starts_with(prefix); });
}

bool UpdaterHarness::Logged(const std::u16string& line) {
  const std::vector<std::u16string> lines = LoggedLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void UpdaterHarness::FailCallOf(uint16_t function) {
  // The fault is added to the current driver, so the next Boot, which makes a new driver, starts
  // without it.
  driver->AddFault(simulator::driver::MiscFault{function, std::nullopt, 31, 1000, 0});
}

}  // namespace romwright::update_test
