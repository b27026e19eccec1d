// Payload 3000 as the build packed it for the host program, expanded by the host's
// RtlDecompressBuffer: the counterpart of the check that Windows runs on Romwright.exe.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fake_resources.h"
#include "fake_system.h"
#include "memory_file_system.h"
#include "platform/host/host_decompressor.h"
#include "romwright/core/log.h"
#include "romwright/core/payloads.h"

namespace {

constexpr std::string_view kBuiltInSettings = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(Payload3000HostTest, BuiltPayloadExpandsToTheBuiltInSettingsFile) {
  fakes::FakeResources resources;
  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  platform::host::HostDecompressor decompressor;
  romwright::CLog log(files, system);
  romwright::CPayloads payloads({resources, decompressor, files, system, log});
  const std::vector<uint8_t> record = ReadFile(ROMWRIGHT_PAYLOAD3000_FILE);
  ASSERT_FALSE(record.empty()) << ROMWRIGHT_PAYLOAD3000_FILE;
  resources.AddRcData(romwright::kPayloadSettingsFile, record);

  uint32_t length = 0;
  ASSERT_EQ(payloads.LoadPayload(u"", {}, length, romwright::kPayloadSettingsFile, true), 0u);
  ASSERT_EQ(length, 55u);
  std::vector<uint8_t> data(length);
  ASSERT_EQ(payloads.LoadPayload(u"", data, length, romwright::kPayloadSettingsFile, true), 0u);
  EXPECT_EQ(std::string(data.begin(), data.end()), kBuiltInSettings);
}

}  // namespace
