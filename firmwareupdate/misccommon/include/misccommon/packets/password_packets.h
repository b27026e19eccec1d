// Layouts of the misc functions behind the supervisor password check. Offsets count from the start
// of the packet (header included); all fields little-endian. Readers return nullopt for a reply
// shorter than the layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace MiscCommon {

// The selector the password functions are called with: the supervisor password.
inline constexpr uint16_t kSupervisorPasswordSelector = 0x8000;

// MF0120, 16 / 16 + n: the BIOS's character table (n = 8192); status 0 means character mode.
//   request [8] uint16 0, [14] uint16 n
//   reply   [10] uint16, [12] uint16 (meaning not fixed; handed on as they come), [16] n bytes
struct CharacterTableReply {
  uint16_t word10 = 0;
  uint16_t word12 = 0;
};
std::optional<CharacterTableReply> ReadCharacterTableReply(std::span<const uint8_t> packet);

// MF0304, 8 / 18: the legacy password information.
//   reply [8] uint16 longest password, [10] uint16, [12] uint16, [14] uint8, [15] uint8 (not
//         used), [16] uint16 size of the password record that MF0305 reads
struct PasswordInformationReply {
  uint16_t maximumLength = 0;
  uint16_t recordSize = 0;
};
std::optional<PasswordInformationReply> ReadPasswordInformationReply(std::span<const uint8_t> packet);

// MF0305, 10 / 10 + n: the legacy password record; status 2 means that no password is set.
//   request [8] uint16 selector; reply [10] n bytes of the record

// MF0307, 10 + n / 8: checks a legacy password given as scan codes.
//   request [8] uint16 selector, [10] n bytes of text holding at least one zero byte

// MF0308, 8 / 24: the scan codes a legacy password may use.
//   reply [8] 16 bytes, bit n of byte n / 8 for scan code n
using ScanCodeSet = std::array<uint8_t, 16>;
std::optional<ScanCodeSet> ReadScanCodeSetReply(std::span<const uint8_t> packet);

// MF030B, 10 / 32: the password state.
//   request [8] uint16 0
//   reply   [10] uint16 selector (0x8000 on a BIOS with the current password scheme),
//           [12] 16 bytes: the characters allowed, bit c of byte c / 8 for code c,
//           [28] uint16 packed state: bits 0-1 supervisor, 4-5 user, 8 and 12-13 not used
struct PasswordStateReply {
  uint16_t selector = 0;
  std::array<uint8_t, 16> allowedCharacters{};
  uint16_t packedState = 0;
  // 0 no password, 2 set, 3 locked (other values as the BIOS reports them).
  uint8_t SupervisorState() const { return packedState & 0x3; }
  uint8_t UserState() const { return (packedState >> 4) & 0x3; }
};
std::optional<PasswordStateReply> ReadPasswordStateReply(std::span<const uint8_t> packet);

// MF030D, 14 + n / 8: checks a password in the current scheme; status 5 or 0x81 locks, 0x82 is a
// wrong password.
//   request [8] uint16 1, [10] uint16 selector, [12] uint16 selector, [14] n bytes of text that
//           end in a zero byte within n

// MF030F, 14 / 8: unlocks after a check.
//   request [8] uint16 3, [10] uint16 selector, [12] uint16 selector (0 for the user password)

}  // namespace MiscCommon
