#include "base/byte_reader.h"
#include "inner_requests.h"
#include "platform/win32_codes.h"

namespace simulator::driver {
namespace {

constexpr uint32_t kWriteMagic = 0x57676552;  // "RegW"
constexpr uint32_t kQueryMagic = 0x49516752;  // "RgQI"
constexpr uint32_t kReplyMagic = 0x4F516752;  // "RgQO"

// UTF-16 text with its terminator, which must be the last code unit.
bool ReadTerminatedText(std::span<const uint8_t> bytes, std::u16string& text) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  text.clear();
  base::ByteReader reader(bytes);
  while (reader.remaining() != 0) text.push_back(static_cast<char16_t>(reader.U16()));
  if (text.back() != u'\0') return false;
  text.pop_back();
  return text.find(u'\0') == std::u16string::npos;
}

}  // namespace

ControlResult WriteRegistryRecord(RegistryStore& registry, std::span<const uint8_t> input) {
  base::ByteReader reader(input);
  const uint32_t magic = reader.U32();
  const uint32_t type = reader.U32();
  const uint32_t total = reader.U32();
  const uint32_t pathBytes = reader.U32();
  const uint32_t dataOffset = reader.U32();
  const uint32_t dataSize = reader.U32();
  if (!reader.ok() || magic != kWriteMagic || total != input.size() || dataOffset < pathBytes ||
      static_cast<uint64_t>(dataOffset) + dataSize + 27 != total) {
    return {platform::kErrorInvalidParameter, {}};
  }
  std::u16string path;
  std::u16string name;
  const bool textsOk = ReadTerminatedText(reader.Bytes(pathBytes), path) &&
                       ReadTerminatedText(reader.Bytes(dataOffset - pathBytes), name);
  std::span<const uint8_t> data = reader.Bytes(dataSize);
  if (!textsOk || !reader.ok()) return {platform::kErrorInvalidParameter, {}};
  registry.Set(path, name, RegistryValue{type, std::vector<uint8_t>(data.begin(), data.end())});
  return {};
}

ControlResult QueryRegistryRecord(const RegistryStore& registry, std::span<const uint8_t> input) {
  base::ByteReader reader(input);
  const uint32_t magic = reader.U32();
  const uint32_t requestLength = reader.U32();
  const uint32_t replySize = reader.U32();
  const uint32_t pathBytes = reader.U32();
  if (!reader.ok() || magic != kQueryMagic || requestLength != input.size() ||
      static_cast<uint64_t>(pathBytes) + 19 > requestLength) {
    return {platform::kErrorInvalidParameter, {}};
  }
  std::u16string path;
  std::u16string name;
  if (!ReadTerminatedText(reader.Bytes(pathBytes), path) ||
      !ReadTerminatedText(reader.Bytes(requestLength - 19 - pathBytes), name) || !reader.ok()) {
    return {platform::kErrorInvalidParameter, {}};
  }
  const RegistryValue* value = registry.Find(path, name);
  if (value == nullptr) return {platform::kErrorFileNotFound, {}};
  ControlResult result;
  base::ByteWriter writer(result.output);
  writer.U32(static_cast<uint32_t>(value->data.size()));
  writer.U32(kReplyMagic);
  writer.U32(value->type);
  writer.Bytes(value->data);
  FitOutput(result, replySize);
  return result;
}

}  // namespace simulator::driver
