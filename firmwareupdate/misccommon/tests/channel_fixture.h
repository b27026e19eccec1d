// A CMiscCommon over a scripted driver: fake discovery, a FakeCng, a FakeSystem (fixed clock,
// recorded sleeps), and a plain-traffic driver that unpacks capsules and answers inner codes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "fake_cng.h"
#include "fake_system.h"
#include "refusing_memory.h"
#include "misccommon/misc_common.h"
#include "scripted_device.h"

namespace misccommon_test {

using Bytes = std::vector<uint8_t>;

// An inner request as the plain driver decoded it from a capsule.
struct InnerRequest {
  uint32_t sessionId = 0, sequence = 0, code = 0, outputLength = 0;
  Bytes input;
};

// Answers an inner request with the reply payload (and a capsule error, 0 for TRUE).
using InnerHandler = std::function<Bytes(const InnerRequest& request, uint32_t& error)>;

class ChannelTest : public ::testing::Test {
 protected:
  // One interface class present, of the given kind, with the given "DriverVersion".
  void Present(MiscCommon::DriverKind kind, const std::u16string& version = u"1.0.8.0");
  std::unique_ptr<MiscCommon::CMiscCommon> MakeChannel();
  // Opens the driver and answers the probe with ERROR_NOT_SUPPORTED: plain capsules from then on.
  std::unique_ptr<MiscCommon::CMiscCommon> OpenPlain(MiscCommon::DriverKind kind,
                                                     const std::u16string& version = u"1.0.8.0");
  // Routes 0x222008 through the plain capsule decoder to `inner` handlers by inner code.
  void ServePlainCapsules();

  static Bytes U32Bytes(uint32_t value);
  static uint32_t U32At(const Bytes& bytes, size_t offset);
  static uint32_t PlainCapsuleSize(MiscCommon::DriverKind kind, uint32_t payloadLength);

  misccommon_fakes::ScriptedDevices devices;
  misccommon_fakes::FakeCng cng;
  fakes::FakeSystem system;
  MiscCommon::HdrandState random;
  misccommon_fakes::RefusingMemory memory;
  std::map<uint32_t, InnerHandler> inner;
  std::vector<InnerRequest> innerRequests;
  MiscCommon::DriverKind capsuleKind = MiscCommon::DriverKind::Session;

  misccommon_fakes::DriverScript& driver() { return *devices.driver; }
};

}  // namespace misccommon_test
