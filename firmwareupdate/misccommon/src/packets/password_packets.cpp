#include "misccommon/packets/password_packets.h"

#include "base/byte_reader.h"
#include "reply_reading.h"

namespace MiscCommon {
namespace {

constexpr size_t kCharacterTableWordsOffset = 10;
constexpr size_t kMaximumLengthOffset = 8;
constexpr size_t kRecordSizeOffset = 16;
constexpr size_t kScanCodeSetOffset = 8;
constexpr size_t kStateSelectorOffset = 10;
constexpr size_t kPackedStateOffset = 28;

}  // namespace

std::optional<CharacterTableReply> ReadCharacterTableReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 16);
  reader.Seek(kCharacterTableWordsOffset);
  CharacterTableReply reply;
  reply.word10 = reader.U16();
  reply.word12 = reader.U16();
  return Checked(reader, reply);
}

std::optional<PasswordInformationReply> ReadPasswordInformationReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 18);
  PasswordInformationReply reply;
  reader.Seek(kMaximumLengthOffset);
  reply.maximumLength = reader.U16();
  reader.Seek(kRecordSizeOffset);
  reply.recordSize = reader.U16();
  return Checked(reader, reply);
}

std::optional<ScanCodeSet> ReadScanCodeSetReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 24);
  reader.Seek(kScanCodeSetOffset);
  ScanCodeSet set{};
  ReadArray(reader, set);
  return Checked(reader, set);
}

std::optional<PasswordStateReply> ReadPasswordStateReply(std::span<const uint8_t> packet) {
  auto reader = ReplyReader(packet, 32);
  PasswordStateReply reply;
  reader.Seek(kStateSelectorOffset);
  reply.selector = reader.U16();
  ReadArray(reader, reply.allowedCharacters);
  reader.Seek(kPackedStateOffset);
  reply.packedState = reader.U16();
  return Checked(reader, reply);
}

}  // namespace MiscCommon
