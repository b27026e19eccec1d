#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/byte_reader.h"
#include "channel_fixture.h"

namespace misccommon_test {
namespace {

using namespace MiscCommon;

Bytes Header(uint8_t extendedLength) {
  Bytes header(128, 0);
  std::memcpy(header.data(), "VOR_", 4);
  std::memcpy(header.data() + 4, "KVBIOSID01234567", 16);
  std::memcpy(header.data() + 40, "MODEL-ABCDEFG", 12);  // 12 bytes at 40
  std::memcpy(header.data() + 96, "XYZWVUTS", 8);
  header[95] = extendedLength;
  return header;
}

TEST_F(ChannelTest, ModelNumberFollowsTheExtensionRule) {
  struct Case {
    uint8_t extendedLength;
    uint32_t bufferLength;
    uint32_t result;
    std::string expected;
    uint32_t lengthAfter;
  };
  const Case cases[] = {
      {0, 20, MISC_SUCCESS, "MODEL-ABCDEF", 12},
      {15, 20, MISC_SUCCESS, "MODEL-ABCDEXYZW", 15},
      {15, 12, MISC_SUCCESS, "MODEL-ABCDEF", 12},
      {15, 11, MISC_ERROR_NO_MEMORY, "", 12},
      {19, 32, MISC_SUCCESS, "MODEL-ABCDEXYZWVUTS", 19},
      {20, 32, MISC_ERROR_DEVICE_IO, "", 32},
      {11, 32, MISC_ERROR_DEVICE_IO, "", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "L=" << int{c.extendedLength} << " buffer=" << c.bufferLength);
    devices = {};
    auto channel = OpenPlain(DriverKind::Session);
    driver().handlers[kIoctlMiscTableHeader] = misccommon_fakes::Reply(Header(c.extendedLength));
    Bytes buffer(c.bufferLength, 0);
    uint32_t length = c.bufferLength;
    EXPECT_EQ(channel->GetModelNumber(1, buffer, &length), c.result);
    EXPECT_EQ(length, c.lengthAfter);
    if (c.result == MISC_SUCCESS) {
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), c.expected);
    }
  }
}

TEST_F(ChannelTest, ModelNumberReadsTheHeaderOnceAndChecksItsMagic) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes bad = Header(0);
  bad[0] = 'X';
  driver().handlers[kIoctlMiscTableHeader] = misccommon_fakes::Reply(bad);
  Bytes id(16);
  uint32_t length = 8;
  EXPECT_EQ(channel->GetModelNumber(0, id, &length), MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::GetModelNumber: Invalid Misc Table.");

  driver().handlers[kIoctlMiscTableHeader] = misccommon_fakes::Reply(Header(0));
  EXPECT_EQ(channel->GetModelNumber(0, id, &length), MISC_ERROR_NO_MEMORY);
  EXPECT_EQ(length, 16u) << "the size needed";
  length = 16;
  EXPECT_EQ(channel->GetModelNumber(0, id, &length), MISC_SUCCESS);
  EXPECT_EQ(std::string(id.begin(), id.end()), "KVBIOSID01234567");
  EXPECT_EQ(driver().CountOf(kIoctlMiscTableHeader), 2u) << "cached once it has the magic";
  EXPECT_EQ(channel->GetModelNumber(8, id, &length), MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->GetModelNumber(0, id, nullptr), MISC_ERROR_INVALID_PARAMETER);
}

TEST_F(ChannelTest, RegistryArgumentChecksAndOtherRootsMakeNoIo) {
  auto channel = OpenPlain(DriverKind::Session);
  const size_t calls = driver().calls.size();
  Bytes data(4);
  uint32_t size = 4, type = 0;
  EXPECT_EQ(channel->QueryRegistry(kHkeyCurrentUser, u"Software", u"Value", &type, data, &size),
            MISC_ERROR_UNSUPPORTED);
  EXPECT_EQ(channel->SetRegistry(kHkeyCurrentUser, u"Software", u"Value", kRegDword, data), MISC_ERROR_UNSUPPORTED);
  EXPECT_EQ(channel->QueryRegistry(kHkeyLocalMachine, nullptr, u"Value", &type, data, &size),
            MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::QueryRegistry: lpPath or lpName is NULL");
  EXPECT_EQ(channel->SetRegistry(kHkeyLocalMachine, u"Software", u"Value", kRegDword, {}),
            MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::SetRegistry: lpPath, lpName or lpData is NULL");

  // Sizes past the records' 32-bit arithmetic; the pages are never touched.
  const size_t huge = 0x3FFF0001;
  const auto big = std::make_unique_for_overwrite<uint8_t[]>(huge);
  uint32_t hugeSize = static_cast<uint32_t>(huge);
  EXPECT_EQ(channel->QueryRegistry(kHkeyLocalMachine, u"S", u"V", &type, std::span<uint8_t>(big.get(), huge), &hugeSize),
            MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::QueryRegistry: too large size parameter.");
  EXPECT_EQ(channel->SetRegistry(kHkeyLocalMachine, u"S", u"V", kRegDword, std::span<const uint8_t>(big.get(), huge)),
            MISC_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::SetRegistry: too large size parameter.");
  EXPECT_EQ(driver().calls.size(), calls);
}

TEST_F(ChannelTest, RegistryRecordsAndReplies) {
  auto channel = OpenPlain(DriverKind::Session);
  Bytes written;
  inner[kIoctlRegistryWrite] = [&written](const InnerRequest& r, uint32_t&) {
    written = r.input;
    return Bytes{};
  };
  ASSERT_TRUE(channel->WriteRegistryDword(u"S\\K", u"V", 0x11223344));
  // "RegW", type, total = P + N + 4 + 27, P, P + N, size, path, name, data, 3 zero bytes.
  const Bytes expected = {'R', 'e', 'g', 'W', 4, 0, 0, 0, 43, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0, 4, 0, 0, 0,
                          'S', 0, '\\', 0, 'K', 0, 0, 0, 'V', 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0};
  EXPECT_EQ(written, expected);

  struct Case {
    const char* name;
    Bytes reply;
    uint32_t error;
    uint32_t result;
    uint32_t size;
  };
  const Bytes valid = {4, 0, 0, 0, 'R', 'g', 'Q', 'O', 4, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  const Bytes large = {9, 0, 0, 0, 'R', 'g', 'Q', 'O', 3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  const Case cases[] = {
      {"dword", valid, 0, MISC_SUCCESS, 4},
      {"bad magic", {4, 0, 0, 0, 'X', 'g', 'Q', 'O', 4, 0, 0, 0, 1, 2, 3, 4}, 0, MISC_ERROR_DEVICE_IO, 99},
      {"more data", large, platform::kErrorMoreData, MISC_ERROR_MORE_DATA, 9},
      {"invalid parameter", {}, platform::kErrorInvalidParameter, MISC_ERROR_INVALID_PARAMETER, 99},
      {"other failure", {}, platform::kErrorAccessDenied, MISC_ERROR_DEVICE_IO, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inner[kIoctlRegistryQuery] = [&c](const InnerRequest&, uint32_t& error) {
      error = c.error;
      return c.reply;
    };
    Bytes data(4, 0);
    uint32_t size = 4, type = 99;
    if (c.size == 99) size = 99;
    uint32_t callerSize = 4;
    EXPECT_EQ(channel->QueryRegistry(kHkeyLocalMachine, u"S\\K", u"V", &type, data, &callerSize), c.result);
    if (c.result == MISC_SUCCESS || c.result == MISC_ERROR_MORE_DATA) {
      EXPECT_EQ(callerSize, c.size);
    }
    (void)size;
  }
  const Bytes& query = innerRequests.back().input;
  EXPECT_EQ(U32At(query, 0), kRegistryQueryMagic);
  EXPECT_EQ(U32At(query, 4), 8u + 4u + 19u);
  EXPECT_EQ(U32At(query, 8), 15u + 4u);
  EXPECT_EQ(U32At(query, 12), 8u);
  EXPECT_EQ(query.size(), 8u + 4u + 19u);

  inner[kIoctlRegistryQuery] = [&valid](const InnerRequest&, uint32_t&) { return valid; };
  uint32_t value = 0;
  ASSERT_TRUE(channel->ReadRegistryDword(u"S\\K", u"V", value));
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_FALSE(channel->ReadRegistryDword(std::u16string(260, u'a'), u"V", value));
}

TEST_F(ChannelTest, MiscTableEntriesOnACapsuleDriverComeThroughMF0116) {
  auto channel = OpenPlain(DriverKind::Capsule, u"1.0.800.0");
  // An unscrambled all-zero reply deciphers to a nonzero status: the read fails as a whole.
  inner[kIoctlMiscFunction] = [](const InnerRequest& r, uint32_t&) { return Bytes(r.outputLength, 0); };
  Bytes buffer(32);
  uint32_t length = 32;
  EXPECT_EQ(channel->GetMiscTableData(20, buffer, &length), MISC_ERROR_DEVICE_IO);
  EXPECT_EQ(channel->LastMessage(), u"MiscCommon::CMiscCommon::GetBiosExtensionTable2: DeviceIoControl failed.");
  EXPECT_EQ(U32At(innerRequests.back().input, 4), 20u) << "request length of MF0116";
  EXPECT_EQ(U32At(innerRequests.back().input, 8), 52u) << "reply length 20 + n";
}

}  // namespace
}  // namespace misccommon_test
