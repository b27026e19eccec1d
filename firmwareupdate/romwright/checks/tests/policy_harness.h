// A settings file with the given lines, the settings object bound to it, and the log the checks
// write, fresh for each case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "romwright/core/policy_settings.h"
#include "core_test_support.h"

namespace romwright {

struct PolicyHarness {
  // `lines`: "Key=Value" lines of the section "Settings", each ended by "\r\n".
  explicit PolicyHarness(std::string_view lines) {
    const std::string file = "[Settings]\r\nIniFileVersion=17\r\n" + std::string(lines);
    testing_support::WriteFileBytes(fakes.files, testing_support::kTestSettingsPath, testing_support::Bytes(file));
    settings.Load(testing_support::kTestSettingsPath);
  }

  std::vector<std::u16string> Lines() { return fakes.LoggedTexts(); }

  testing_support::CoreFakes fakes;
  CPolicySettings settings{PolicySettingsPorts{fakes.ini, fakes.files, fakes.system, fakes.commandLine, fakes.log},
                           /*keepFile=*/true, /*readOnly=*/false};
};

}  // namespace romwright
