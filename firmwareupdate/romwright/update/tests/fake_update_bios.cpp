/*
 * Implements the fake BIOS behind the simulated misc dispatcher. Register installs one handler per
 * function 0x1300 to 0x130A, and each handler goes through a shared begin step that appends the
 * function to calls and writes the configured status into packet byte 0. Only on status 0 do most
 * handlers read request fields from fixed little-endian offsets and write reply fields or canned
 * replies back. The recording vectors grow across calls until a test clears them. The free
 * builders lay out the canned reply packets at the offsets the handlers copy from.
 */
#include "fake_update_bios.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"

namespace romwright::update_test {
namespace {

using Packet = std::span<uint8_t>;

// Writes that would run past the packet are dropped, so a short packet silently loses its trailing
// fields.
void PutU16(Packet packet, size_t offset, uint16_t value) {
  if (offset + 2 > packet.size()) return;
  packet[offset] = static_cast<uint8_t>(value);
  packet[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Each 16-bit half is bounds-checked separately, so a field straddling the packet end keeps only
// its low half.
void PutU32(Packet packet, size_t offset, uint32_t value) {
  PutU16(packet, offset, static_cast<uint16_t>(value));
  PutU16(packet, offset + 2, static_cast<uint16_t>(value >> 16));
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { PutU32(Packet(bytes), offset, value); }
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) { PutU16(Packet(bytes), offset, value); }

// Copies the reply's bytes behind the header into the packet.
void PutReply(Packet packet, const std::vector<uint8_t>& reply) {
  // Starts at byte 8 so the reply's header, including the status at byte 0, never overwrites what
  // begin wrote; it stops at the shorter of the two.
  for (size_t i = 8; i < reply.size() && i < packet.size(); ++i) packet[i] = reply[i];
}

// Bytes past the packet end read as 0.
uint16_t U16(Packet packet, size_t offset) { return base::ReadU16At(packet, offset).value_or(0); }
uint32_t U32(Packet packet, size_t offset) { return base::ReadU32At(packet, offset).value_or(0); }

// No bounds check: `bytes` must already hold offset + N bytes, which each builder's fixed size
// provides.
template <size_t N>
void PutBytes(std::vector<uint8_t>& bytes, size_t offset, const std::array<uint8_t, N>& values) {
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The first four version bytes go together at versionOffset, while the fifth goes to its own
// offset mOffset.
void PutVersion(std::vector<uint8_t>& bytes, size_t versionOffset, size_t mOffset, const std::array<uint8_t, 5>& v) {
  std::copy_n(v.begin(), 4, bytes.begin() + static_cast<std::ptrdiff_t>(versionOffset));
  bytes[mOffset] = v[4];
}

}  // namespace

size_t FakeUpdateBios::CountOf(uint16_t function) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), function));
}

void FakeUpdateBios::Register(simulator::driver::MiscDispatcher& misc) {
  // Records the call and answers the configured status; true when the function is to run.
  const auto begin = [this](uint16_t function, Packet packet) {
    calls.push_back(function);
    const auto status = statuses.find(function);
    // A function absent from statuses answers 0, the success status.
    packet[0] = status == statuses.end() ? 0 : status->second;
    return packet[0] == 0;
  };

  misc.Register(0x1300, [this, begin](Packet packet) {
    if (!begin(0x1300, packet)) return;
    // MF1300 reply: version at 8 and 10, flags at 12, ROM and BIOS sizes at 16 and 20, upload size
    // at 24.
    PutU16(packet, 8, major);
    PutU16(packet, 10, minor);
    PutU32(packet, 12, flags);
    PutU32(packet, 16, romSize);
    PutU32(packet, 20, biosSize);
    PutU16(packet, 24, upload);
  });
  misc.Register(0x1301, [this, begin](Packet packet) {
    if (!begin(0x1301, packet)) return;
    // MF1301 request: upload flag at 8, data size at 10, capsule offset at 12, data from byte 16.
    const uint16_t flag = U16(packet, 8);
    const uint16_t size = U16(packet, 10);
    const uint32_t offset = U32(packet, 12);
    // A zero-size call is a reset probe and goes to resetProbes, never to chunks or the capsule.
    if (size == 0) {
      resetProbes.push_back(flag);
      if (refusedResets.count(flag)) packet[0] = 1;
      return;
    }
    // The index counts data chunks recorded so far, refused ones included; refusedChunk = 2
    // refuses the third. The refused chunk is still recorded but not copied into capsule.
    if (refusedChunk && *refusedChunk == chunks.size()) packet[0] = 1;
    chunks.push_back({flag, offset, size});
    if (packet[0] != 0) return;
    // The capsule grows to cover offset + size, zero-filling any gap; a later chunk at the same
    // offset overwrites earlier bytes.
    if (capsule.size() < size_t{offset} + size) capsule.resize(size_t{offset} + size);
    std::copy_n(packet.begin() + 16, size, capsule.begin() + offset);
  });
  misc.Register(0x1302, [this, begin](Packet packet) {
    if (begin(0x1302, packet)) PutReply(packet, mf1302Reply);
  });
  for (const uint16_t function : {uint16_t{0x1303}, uint16_t{0x1304}, uint16_t{0x1306}}) {
    misc.Register(function, [this, begin, function](Packet packet) {
      // The flag word at 8 is recorded before begin, so a refused request still shows in
      // flagRequests.
      flagRequests.emplace_back(function, U32(packet, 8));
      begin(function, packet);
    });
  }
  misc.Register(0x1305, [this, begin](Packet packet) {
    if (begin(0x1305, packet)) PutReply(packet, mf1305Reply);
  });
  misc.Register(0x1307, [begin](Packet packet) { begin(0x1307, packet); });
  misc.Register(0x1308, [this, begin](Packet packet) {
    if (!begin(0x1308, packet)) return;
    const uint16_t sub = U16(packet, 8);
    const uint16_t index = U16(packet, 10);
    // A per-sub-function status overrides the one begin wrote; a nonzero value ends the call with
    // no data.
    if (const auto status = imageInformationStatus.find(sub); status != imageInformationStatus.end()) {
      packet[0] = status->second;
      if (packet[0] != 0) return;
    }
    // Clears the reply area so an unregistered (sub, index) pair returns all zeros behind the
    // header.
    std::fill(packet.begin() + 8, packet.end(), uint8_t{0});
    if (const auto reply = imageInformation.find({sub, index}); reply != imageInformation.end()) {
      PutReply(packet, reply->second);
    }
  });
  misc.Register(0x1309, [this, begin](Packet packet) {
    if (!begin(0x1309, packet)) return;
    // MF1309 request: sub-function at 8, category or configuration type at 12, mask or value at
    // 16.
    const uint32_t sub = U32(packet, 8);
    const uint32_t type = U32(packet, 12);
    if (sub == 0) {
      supportQueries.push_back(type);
      if (refusedCategories.count(type)) {
        packet[0] = 1;
        return;
      }
      const auto mask = supported.find(type);
      // A category with no configured mask answers 0.
      PutU32(packet, 16, mask == supported.end() ? 0 : mask->second);
    } else if (sub == 2) {
      // Recorded before the refusal check, so a refused configuration still appears in
      // configurations.
      configurations.emplace_back(type, U32(packet, 16));
      if (refusedConfigs.count(type)) packet[0] = 1;
    } else {
      // Any other sub-function is refused with status 1, though begin has already counted the
      // call.
      packet[0] = 1;
    }
  });
  misc.Register(0x130A, [begin](Packet packet) { begin(0x130A, packet); });
}

std::array<uint8_t, 16> BiosIdBytes(const char* text) {
  std::array<uint8_t, 16> id{};
  // Copies at most 16 characters and zero-pads the rest; text of 16 or more characters leaves no
  // terminating zero.
  std::copy_n(text, std::min<size_t>(std::strlen(text), id.size()), id.begin());
  return id;
}

std::vector<uint8_t> BiosImageReply(const std::array<uint8_t, 16>& biosId, const std::array<uint8_t, 5>& version,
                                    uint16_t build, uint16_t sver, const std::array<uint8_t, 32>& result) {
  // Layout: BIOS ID at 8 to 23, version at 32 to 35 plus byte 36, build at 40, sver at 42, result
  // at 48 to 79.
  std::vector<uint8_t> reply(80);
  PutBytes(reply, 8, biosId);
  PutVersion(reply, 32, 36, version);
  PutU16(reply, 40, build);
  PutU16(reply, 42, sver);
  PutBytes(reply, 48, result);
  return reply;
}

std::vector<uint8_t> MeImageReply(const std::array<uint16_t, 4>& version, uint16_t sku, uint32_t result) {
  std::vector<uint8_t> reply(28);
  // Four 16-bit version words fill bytes 8 to 15.
  for (size_t i = 0; i < 4; ++i) PutU16(reply, 8 + 2 * i, version[i]);
  PutU16(reply, 20, sku);
  PutU32(reply, 24, result);
  return reply;
}

std::vector<uint8_t> BatteryImageReply(uint16_t target, const std::array<uint16_t, 4>& version, uint32_t result) {
  std::vector<uint8_t> reply(26);
  PutU16(reply, 8, target);
  // Target at 8, version words at 10 to 17, result at 22 to 25, the last bytes of the 26-byte
  // reply.
  for (size_t i = 0; i < 4; ++i) PutU16(reply, 10 + 2 * i, version[i]);
  PutU32(reply, 22, result);
  return reply;
}

std::vector<uint8_t> EcImageReply(uint8_t ecId, const std::array<uint8_t, 5>& version, uint32_t result) {
  std::vector<uint8_t> reply(20);
  reply[8] = ecId;
  // EC ID at 8, version at 9 to 12 plus byte 13, result at 16 to 19.
  PutVersion(reply, 9, 13, version);
  PutU32(reply, 16, result);
  return reply;
}

std::vector<uint8_t> UsbPdImageReply(uint64_t value, uint32_t result) {
  std::vector<uint8_t> reply(76);
  // The 64-bit value is split into its low word at 8 and its high word at 12; the result sits at
  // 72 to 75.
  PutU32(reply, 8, static_cast<uint32_t>(value));
  PutU32(reply, 12, static_cast<uint32_t>(value >> 32));
  PutU32(reply, 72, result);
  return reply;
}

std::vector<uint8_t> LegacyBiosReply(const std::array<uint8_t, 16>& capsuleBiosId,
                                     const std::array<uint8_t, 5>& capsuleVersion, uint16_t capsuleBuild,
                                     const std::array<uint8_t, 32>& result) {
  std::vector<uint8_t> reply(128);
  // The current BIOS's half is filled too, so that a mix-up of the halves shows.
  PutBytes(reply, 8, BiosIdBytes("CURRENTBIOSID"));
  PutU16(reply, 24, 0x7777);
  PutVersion(reply, 27, 31, {9, 0x99, 0x99, 'Z', 0x99});
  // Capsule half: ID at 64, build at 80, version at 83 to 86 plus byte 87, result at 96 to 127.
  PutBytes(reply, 64, capsuleBiosId);
  PutU16(reply, 80, capsuleBuild);
  PutVersion(reply, 83, 87, capsuleVersion);
  PutBytes(reply, 96, result);
  return reply;
}

std::vector<uint8_t> LegacyEcReply(uint8_t currentId, const std::array<uint8_t, 5>& currentVersion, uint16_t flagWord,
                                   uint8_t capsuleId, const std::array<uint8_t, 5>& capsuleVersion) {
  std::vector<uint8_t> reply(22);
  // Current EC: ID at 8, version at 9 to 12 plus 13; flag word at 14; capsule EC: ID at 16,
  // version at 17 to 20 plus 21.
  reply[8] = currentId;
  PutVersion(reply, 9, 13, currentVersion);
  PutU16(reply, 14, flagWord);
  reply[16] = capsuleId;
  PutVersion(reply, 17, 21, capsuleVersion);
  return reply;
}

}  // namespace romwright::update_test
