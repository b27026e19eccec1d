// Arbitrary driver replies through EncapsuledDeviceIoControl and the channel's wrappers, on both
// driver kinds with and without a session: no reply may make the channel read or write outside
// its buffers. Input: [0] channel, [1] operation, [2] Win32 error of the reply, [3] claimed
// returned-byte count (0: the real count), then the reply bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fake_cng.h"
#include "fake_system.h"
#include "misccommon/misc_common.h"
#include "scripted_device.h"
#include "session_drivers.h"

namespace {

using namespace MiscCommon;
using misccommon_fakes::Bytes;

struct Reply {
  Bytes bytes;
  platform::Win32Error error = 0;
  uint32_t claimed = 0;
};

class Harness {
 public:
  Harness(DriverKind kind, bool encrypted) {
    misccommon_fakes::InterfaceScript script;
    script.driverVersion = u"1.0.800.0";
    devices_.interfaces[kind == DriverKind::Capsule ? kCapsuleDriverInterface : kSessionDriverInterface] = script;
    auto& handlers = devices_.driver->handlers;
    if (!encrypted) {
      handlers[kIoctlSessionSetup] = misccommon_fakes::Fail(platform::kErrorNotSupported);
    } else if (kind == DriverKind::Session) {
      handlers[kIoctlSessionSetup] = [this](auto in, auto out, uint32_t& n) { return session_.Answer(in, out, n); };
    } else {
      handlers[kIoctlSessionSetup] = [this](auto in, auto out, uint32_t& n) { return capsule_.Answer(in, out, n); };
    }
    handlers[kIoctlSessionClose] = misccommon_fakes::Reply({});
    channel_ = std::make_unique<CMiscCommon>(devices_, cng_, system_, random_);
    channel_->Open();
    const auto answer = [this](std::span<const uint8_t>, std::span<uint8_t> out, uint32_t& returned) {
      const size_t count = std::min(reply_.bytes.size(), out.size());
      std::copy_n(reply_.bytes.begin(), count, out.begin());
      returned = reply_.claimed ? reply_.claimed : static_cast<uint32_t>(count);
      return reply_.error;
    };
    handlers[kIoctlEncapsulated] = answer;
    handlers[kIoctlMiscTableHeader] = answer;
  }

  void Run(uint8_t operation, Reply next) {
    reply_ = std::move(next);
    devices_.driver->calls.clear();  // the script records every request; keep memory flat
    CMiscCommon& c = *channel_;
    uint8_t status = 0;
    uint32_t returned = 0;
    switch (operation % 12) {
      case 0:
      case 1: {
        Bytes output(operation % 2 ? 32 : 100);
        c.EncapsuledDeviceIoControl(kIoctlRegistryQuery, Bytes{1, 2, 3}, output, &returned);
        break;
      }
      case 2: {
        uint8_t ac = 0;
        c.MF02E3(status, ac);
        break;
      }
      case 3: {
        BiosInformationReply reply;
        c.MF011F(status, reply);
        break;
      }
      case 4: {
        Bytes packet;
        c.MF1308(static_cast<uint16_t>(operation / 12 % 7), 0, status, packet);
        break;
      }
      case 5: {
        Bytes data(operation / 12);
        uint32_t attributes = 0;
        uint16_t size = 0;
        c.MF011A(u"Setup", {}, data, status, attributes, size);
        break;
      }
      case 6: {
        Bytes data(operation / 12 + 1);
        DeviceQueryReply reply;
        c.MF0111(1, 2, data, status, reply);
        break;
      }
      case 7: {
        Bytes buffer(operation / 12 + 1);
        uint32_t length = static_cast<uint32_t>(buffer.size());
        c.GetModelNumber(operation / 12 % 8, buffer, &length);
        break;
      }
      case 8: {
        Bytes buffer(operation / 12 + 1);
        uint32_t length = static_cast<uint32_t>(buffer.size());
        c.GetMiscTableData(20, buffer, &length);
        break;
      }
      case 9: {
        Bytes data(operation / 12);
        uint32_t size = static_cast<uint32_t>(data.size()), type = 0;
        c.QueryRegistry(kHkeyLocalMachine, u"Software\\Korvelant", u"Value", &type, data, &size);
        break;
      }
      case 10: {
        uint32_t value = 0;
        c.ReadRegistryDword(u"Software\\Korvelant", u"Value", value);
        c.WriteRegistryDword(u"Software\\Korvelant", u"Value", value);
        break;
      }
      default: {
        Bytes output(operation / 12);
        c.EncapsuledDeviceIoControl(kIoctlMiscTableData, Bytes{20, 0},
                                    output.empty() ? std::span<uint8_t>() : std::span<uint8_t>(output), &returned);
        break;
      }
    }
  }

 private:
  misccommon_fakes::ScriptedDevices devices_;
  misccommon_fakes::FakeCng cng_;
  fakes::FakeSystem system_;
  HdrandState random_;
  misccommon_fakes::SessionDriver session_;
  misccommon_fakes::CapsuleDriver capsule_{cng_};
  std::unique_ptr<CMiscCommon> channel_;
  Reply reply_;
};

Harness& HarnessFor(uint8_t selector) {
  static Harness plainSession(DriverKind::Session, false);
  static Harness plainCapsule(DriverKind::Capsule, false);
  static Harness session(DriverKind::Session, true);
  static Harness capsule(DriverKind::Capsule, true);
  switch (selector % 4) {
    case 0: return plainSession;
    case 1: return plainCapsule;
    case 2: return session;
    default: return capsule;
  }
}

constexpr platform::Win32Error kErrors[] = {0, platform::kErrorMoreData, platform::kErrorInvalidParameter, 111,
                                            platform::kErrorInvalidFunction};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Reply reply;
  reply.error = kErrors[data[2] % std::size(kErrors)];
  reply.claimed = data[3];
  reply.bytes.assign(data + 4, data + size);
  HarnessFor(data[0]).Run(data[1], std::move(reply));
  return 0;
}
