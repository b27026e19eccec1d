#include "channel_fixture.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace misccommon_test {

using MiscCommon::DriverKind;

void ChannelTest::Present(DriverKind kind, const std::u16string& version) {
  misccommon_fakes::InterfaceScript script;
  script.driverVersion = version;
  devices.interfaces[kind == DriverKind::Capsule ? MiscCommon::kCapsuleDriverInterface
                                                 : MiscCommon::kSessionDriverInterface] = script;
  capsuleKind = kind;
}

std::unique_ptr<MiscCommon::CMiscCommon> ChannelTest::MakeChannel() {
  return std::make_unique<MiscCommon::CMiscCommon>(devices, cng, system, random, memory);
}

std::unique_ptr<MiscCommon::CMiscCommon> ChannelTest::OpenPlain(DriverKind kind, const std::u16string& version) {
  Present(kind, version);
  driver().handlers[MiscCommon::kIoctlSessionSetup] = misccommon_fakes::Fail(platform::kErrorNotSupported);
  ServePlainCapsules();
  auto channel = MakeChannel();
  channel->Open();
  return channel;
}

Bytes ChannelTest::U32Bytes(uint32_t value) {
  Bytes bytes;
  base::ByteWriter(bytes).U32(value);
  return bytes;
}

uint32_t ChannelTest::U32At(const Bytes& bytes, size_t offset) { return base::ReadU32At(bytes, offset).value_or(0); }

uint32_t ChannelTest::PlainCapsuleSize(DriverKind kind, uint32_t payloadLength) {
  if (payloadLength == 0) return 16;
  if (kind == DriverKind::Capsule) return 16 + (payloadLength / 16 + 1) * 16;
  return 16 + (payloadLength + 7) / 8 * 8;
}

void ChannelTest::ServePlainCapsules() {
  driver().handlers[MiscCommon::kIoctlEncapsulated] = [this](std::span<const uint8_t> input,
                                                             std::span<uint8_t> output, uint32_t& returned) {
    base::ByteReader capsule(input);
    const uint32_t payloadLength = capsule.U32();
    capsule.U32();
    InnerRequest request;
    request.sessionId = capsule.U32();
    base::ByteReader message(capsule.Bytes(payloadLength));
    request.sequence = message.U32();
    message.U32();
    request.code = message.U32();
    const uint32_t inputLength = message.U32();
    request.outputLength = message.U32();
    const auto data = message.Bytes(inputLength);
    request.input.assign(data.begin(), data.end());
    innerRequests.push_back(request);

    uint32_t error = 0;
    const auto handler = inner.find(request.code);
    const Bytes payload = handler == inner.end() ? Bytes{} : handler->second(request, error);
    Bytes reply;
    base::ByteWriter writer(reply);
    writer.U32(static_cast<uint32_t>(payload.size()));
    writer.U32(PlainCapsuleSize(capsuleKind, static_cast<uint32_t>(payload.size())));
    writer.U32(request.sessionId);
    writer.Bytes(payload);
    const size_t count = std::min(reply.size(), output.size());
    std::copy_n(reply.begin(), count, output.begin());
    returned = static_cast<uint32_t>(count);
    return handler == inner.end() ? platform::kErrorInvalidFunction : error;
  };
}

}  // namespace misccommon_test
