// Every message of the relay protocol survives encoding, and a body that is not exactly one
// message is refused.
#include <gtest/gtest.h>

#include "relay_server/relay_protocol.h"

namespace simulator::relay {
namespace {

using Bytes = std::vector<uint8_t>;

// Each message is encoded and then decoded back, and the fields that the encoding keeps are
// compared.
TEST(RelayProtocolTest, RequestsAndRepliesRoundTrip) {
  const ControlRequest control{3, 0x222008, 64, {1, 2, 3, 4, 5}};
  ControlRequest controlBack;
  ASSERT_TRUE(DecodeRequest(EncodeRequest(control), controlBack));
  EXPECT_EQ(controlBack.openNumber, 3u);
  EXPECT_EQ(controlBack.code, 0x222008u);
  EXPECT_EQ(controlBack.outputCapacity, 64u);
  EXPECT_EQ(controlBack.input, control.input);
  EXPECT_EQ(RequestType(EncodeRequest(control)), MessageType::Control);

  // The present replyLength of 159 must come back present, which checks its presence word.
  const ControlFaultRequest controlFault{0x222000, 31, 159u, 2, 1};
  ControlFaultRequest controlFaultBack;
  ASSERT_TRUE(DecodeRequest(EncodeRequest(controlFault), controlFaultBack));
  EXPECT_EQ(controlFaultBack.replyLength, std::optional<uint32_t>(159));
  EXPECT_EQ(controlFaultBack.count, 2u);
  EXPECT_EQ(controlFaultBack.after, 1u);

  const MiscFaultRequest miscFault{0x02E3, uint8_t{4}, 0, 2, 0};
  MiscFaultRequest miscFaultBack;
  ASSERT_TRUE(DecodeRequest(EncodeRequest(miscFault), miscFaultBack));
  EXPECT_EQ(miscFaultBack.function, 0x02E3);
  EXPECT_EQ(miscFaultBack.status, std::optional<uint8_t>(4));

  const MiscScript script{0x1300, 0, {0x10, 0x01}};
  MiscScript scriptBack;
  ASSERT_TRUE(DecodeRequest(EncodeRequest(script), scriptBack));
  EXPECT_EQ(scriptBack.function, 0x1300);
  EXPECT_EQ(scriptBack.replyData, script.replyData);

  ControlReply reply;
  ASSERT_TRUE(DecodeReply(EncodeReply(ControlReply{234, {9, 8, 7}}), reply));
  EXPECT_EQ(reply.error, 234u);
  EXPECT_EQ(reply.output, (Bytes{9, 8, 7}));

  TraceRecord record;
  record.kind = TraceKind::MiscFunction;
  record.function = 0x02E3;
  record.status = 4;
  record.sequenceMismatch = true;
  record.input = {0xE3, 0x02};
  std::vector<TraceRecord> trace;
  // The default-constructed second record checks that a record with every field at its default
  // value also survives the round trip.
  ASSERT_TRUE(DecodeReply(EncodeReply(std::vector<TraceRecord>{record, TraceRecord{}}), trace));
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].kind, TraceKind::MiscFunction);
  EXPECT_EQ(trace[0].status, 4);
  EXPECT_TRUE(trace[0].sequenceMismatch);
  EXPECT_EQ(trace[0].input, record.input);

  EXPECT_EQ(DecodeResult(EncodeResult(87)), std::optional<uint32_t>(87));
}

// The control body is encoded as type, openNumber, code, outputCapacity, and then the input length
// at offset 16 followed by the input. The altered copies below target that layout.
TEST(RelayProtocolTest, BodiesThatAreNotExactlyOneMessageAreRefused) {
  const Bytes control = EncodeRequest(ControlRequest{1, 0x222000, 0, {1, 2}});
  const auto changed = [&control](auto change) {
    Bytes body = control;
    change(body);
    return body;
  };
  // One byte short, one byte extra, and a bad input length must each fail Finished. A body of
  // another type must fail Expect.
  const std::vector<Bytes> refused = {
      changed([](Bytes& body) { body.pop_back(); }),
      changed([](Bytes& body) { body.push_back(0); }),
      changed([](Bytes& body) { body[16] = 0xFF; }),  // input length beyond the body
      EncodeRequest(MessageType::ReadTrace),
  };
  ControlRequest request;
  for (const Bytes& body : refused) EXPECT_FALSE(DecodeRequest(body, request));
  // The first type word lies outside Control to ClearTrace. The two-byte body cannot hold a type
  // word at all.
  EXPECT_FALSE(RequestType(Bytes{7, 0, 0, 0}).has_value());
  EXPECT_FALSE(RequestType(Bytes{1, 0}).has_value());

  MiscScript script;
  Bytes wideStatus = EncodeRequest(MiscScript{0x1300, 0, {}});
  // The status word follows the type word and the function word, so it starts at offset 8. Setting
  // its second byte pushes the status beyond 0xFF.
  wideStatus[8] = 0;
  wideStatus[9] = 1;  // status 0x100
  EXPECT_FALSE(DecodeRequest(wideStatus, script));

  // Read as a length, this header exceeds kMaxFrameBytes, so FrameBodyLength must refuse it.
  const std::array<uint8_t, kFrameHeaderBytes> tooLong = {0x01, 0x00, 0x00, 0x01};
  EXPECT_FALSE(FrameBodyLength(tooLong).has_value());
  // A real frame's header must give back exactly the size of the body it wraps.
  const Bytes frame = Frame(control);
  EXPECT_EQ(FrameBodyLength(std::span<const uint8_t, kFrameHeaderBytes>(frame.data(), kFrameHeaderBytes)),
            std::optional<uint32_t>(control.size()));
}

}  // namespace
}  // namespace simulator::relay
