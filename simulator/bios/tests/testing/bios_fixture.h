// A simulated BIOS on a bare misc dispatcher, spoken to with misc packets as the driver hands
// them over.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "capsule_writer.h"
#include "scoped_folder.h"
#include "simulator/bios/simulated_bios.h"

namespace simulator::bios::testing {

// A packet: function, request and reply lengths, `data`; as long as the larger length.
inline Bytes Packet(uint16_t function, const Bytes& data, uint16_t replyLength) {
  const auto requestLength = static_cast<uint16_t>(8 + data.size());
  Bytes packet{static_cast<uint8_t>(function), static_cast<uint8_t>(function >> 8),
               static_cast<uint8_t>(requestLength), static_cast<uint8_t>(requestLength >> 8),
               static_cast<uint8_t>(replyLength), static_cast<uint8_t>(replyLength >> 8), 0, 0};
  packet.insert(packet.end(), data.begin(), data.end());
  packet.resize(std::max<size_t>(packet.size(), replyLength));
  return packet;
}

inline Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
inline Bytes Slice(const Bytes& bytes, size_t offset, size_t count) {
  if (offset > bytes.size()) return {};
  return Bytes(bytes.begin() + static_cast<ptrdiff_t>(offset),
               bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), offset + count)));
}

class BiosFixture : public ::testing::Test {
 protected:
  // A BIOS of the profile's "bios" member (null: the defaults) in this test's sandbox.
  void Make(const nlohmann::json& biosMember = nullptr) {
    nlohmann::json machine = nlohmann::json::object();
    if (!biosMember.is_null()) machine["bios"] = biosMember;
    std::string error;
    misc_ = std::make_unique<driver::MiscDispatcher>();
    ASSERT_TRUE(SimulatedBios::FromProfile(machine, sandbox_.path(), bios_, error)) << error;
    bios_->Register(*misc_);
  }

  Bytes Call(uint16_t function, const Bytes& data, uint16_t replyLength) {
    Bytes packet = Packet(function, data, replyLength);
    misc_->Dispatch(packet);
    return packet;
  }

  // MF1301 chunks of `chunk` bytes in order.
  void Upload(uint16_t flag, const Bytes& capsule, size_t chunk = 0x8000) {
    for (size_t offset = 0; offset < capsule.size(); offset += chunk) {
      const Bytes piece = Slice(capsule, offset, chunk);
      const Bytes reply = Call(kMF1301, Join({Le16(flag), Le16(static_cast<uint16_t>(piece.size())),
                                              Le32(static_cast<uint32_t>(offset)), piece}), 8);
      ASSERT_EQ(reply[0], 0) << "chunk at " << offset;
    }
  }

  machine::testing::ScopedFolder sandbox_;
  std::unique_ptr<driver::MiscDispatcher> misc_;
  std::unique_ptr<SimulatedBios> bios_;
};

}  // namespace simulator::bios::testing
