// The relay server's answers: a client's DeviceIoControl reaches the simulated driver under a
// handle of its own per open, and the test programs' faults, scripted misc functions and trace
// reads take effect.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/byte_reader.h"
#include "relay_server/relay_protocol.h"
#include "relay_service.h"

namespace simulator::relay {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kIoctlCapsule = 0x222008;
constexpr uint32_t kIoctlMiscTableHeader = 0x222940;
constexpr uint32_t kIoctlMiscFunction = 0x222944;

// A kind-1 capsule in the clear (the driver answered the probe "not supported"): the request
// message with its inner code, then 4 zero bytes, padded to whole 8-byte blocks.
Bytes PlainCapsule(uint32_t sequence, uint32_t innerCode, const Bytes& input, uint32_t acceptedOutput) {
  Bytes message;
  base::ByteWriter writer(message);
  const auto inputLength = static_cast<uint32_t>(input.size());
  for (uint32_t word : {sequence, inputLength + 24, innerCode, inputLength, acceptedOutput}) writer.U32(word);
  writer.Bytes(input);
  writer.U32(0);
  const auto payloadLength = static_cast<uint32_t>(message.size());
  const uint32_t capsuleSize = ((payloadLength - 1) & ~7u) + 24;
  Bytes capsule;
  base::ByteWriter capsuleWriter(capsule);
  capsuleWriter.U32(payloadLength);
  capsuleWriter.U32(capsuleSize);
  capsuleWriter.U32(0);
  capsuleWriter.Bytes(message);
  capsuleWriter.Fill(0, capsuleSize - capsule.size());
  return capsule;
}

class RelayServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const nlohmann::json profile = {{"driver", {{"kind", 1}, {"encryption", false}}}};
    std::string error;
    ASSERT_TRUE(driver::SimulatedDriver::FromProfile(profile, driver, error)) << error;
    service = std::make_unique<RelayService>(*driver);
  }

  ControlReply Control(uint32_t openNumber, uint32_t code, const Bytes& input, uint32_t capacity) {
    ControlReply reply;
    EXPECT_TRUE(DecodeReply(service->Answer(EncodeRequest(ControlRequest{openNumber, code, capacity, input})), reply));
    return reply;
  }

  std::vector<TraceRecord> Trace() {
    std::vector<TraceRecord> trace;
    EXPECT_TRUE(DecodeReply(service->Answer(EncodeRequest(MessageType::ReadTrace)), trace));
    return trace;
  }

  std::unique_ptr<driver::SimulatedDriver> driver;
  std::unique_ptr<RelayService> service;
};

TEST_F(RelayServiceTest, ScriptedMiscFunctionIsAnsweredThroughEachOpenWithItsOwnHandle) {
  ASSERT_EQ(DecodeResult(service->Answer(EncodeRequest(MiscScript{0x02E3, 0, {1}}))), std::optional<uint32_t>(0));
  const Bytes packet = {0xE3, 0x02, 8, 0, 9, 0, 0, 0};
  for (const uint32_t openNumber : {1u, 2u}) {
    // Each open counts its own sequence numbers from 0.
    const ControlReply reply = Control(openNumber, kIoctlCapsule, PlainCapsule(0, kIoctlMiscFunction, packet, 9), 32);
    ASSERT_EQ(reply.error, 0u);
    ASSERT_EQ(base::ReadU32At(reply.output, 0), std::optional<uint32_t>(9));
    ASSERT_GE(reply.output.size(), 12u + 9u);
    EXPECT_EQ(reply.output[12], 0);      // status
    EXPECT_EQ(reply.output[12 + 8], 1);  // the scripted reply byte
  }
  std::vector<uint32_t> handles;
  for (const TraceRecord& record : Trace()) {
    if (record.kind != TraceKind::Inner) continue;
    EXPECT_FALSE(record.sequenceMismatch);
    handles.push_back(record.handle);
  }
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_NE(handles[0], handles[1]);
}

TEST_F(RelayServiceTest, FaultsAddedAtRunTimeShapeTheNextAnswers) {
  ASSERT_EQ(Control(1, kIoctlMiscTableHeader, {}, 128).output.size(), 128u);
  service->Answer(EncodeRequest(ControlFaultRequest{kIoctlMiscTableHeader, 31, std::nullopt, 1, 0}));
  // Every armed fault counts the calls it matches: the second one lets the first call pass.
  service->Answer(EncodeRequest(ControlFaultRequest{kIoctlMiscTableHeader, 0, 100u, 1, 1}));
  const ControlReply failed = Control(1, kIoctlMiscTableHeader, {}, 128);
  EXPECT_EQ(failed.error, 31u);
  EXPECT_TRUE(failed.output.empty());
  const ControlReply shortReply = Control(1, kIoctlMiscTableHeader, {}, 128);
  EXPECT_EQ(shortReply.error, 0u);
  EXPECT_EQ(shortReply.output.size(), 100u);
  // A reply never exceeds what the caller accepts.
  EXPECT_EQ(Control(1, kIoctlMiscTableHeader, {}, 16).output.size(), 16u);

  const std::vector<TraceRecord> trace = Trace();
  EXPECT_EQ(std::ranges::count(trace, TraceKind::Fault, &TraceRecord::kind), 2);
  ASSERT_EQ(DecodeResult(service->Answer(EncodeRequest(MessageType::ClearTrace))), std::optional<uint32_t>(0));
  EXPECT_TRUE(Trace().empty());
}

TEST_F(RelayServiceTest, UnreadableRequestsAreAnsweredWithInvalidParameter) {
  Bytes truncatedControl = EncodeRequest(ControlRequest{1, kIoctlMiscTableHeader, 128, {}});
  truncatedControl.pop_back();
  Bytes traceWithTail = EncodeRequest(MessageType::ReadTrace);
  traceWithTail.push_back(0);
  for (const Bytes& request : {Bytes{0x63, 0, 0, 0}, truncatedControl, traceWithTail}) {
    EXPECT_EQ(DecodeResult(service->Answer(request)), std::optional<uint32_t>(kResultMalformedRequest));
  }
}

}  // namespace
}  // namespace simulator::relay
