// The password functions: the state of both schemes (MF030B current, MF0304/MF0305 legacy), the
// checks (MF030D characters, MF0307 scan codes) with their attempt count and lock, the sets a
// password may use (MF030B characters, MF0308 scan codes), the character table (MF0120) and the
// unlock after a check (MF030F).
#include <algorithm>
#include <string>
#include <vector>

#include "bios_state.h"
#include "simulator/keyboard/us_keyboard.h"

namespace simulator::bios {
namespace {

constexpr uint16_t kSupervisorSelector = 0x8000;
constexpr uint8_t kStateSet = 2;
constexpr uint8_t kStateLocked = 3;
constexpr uint8_t kStatusNoPassword = 2;
constexpr uint8_t kStatusWrongCharacters = 0x82;
constexpr uint8_t kStatusWrongKeys = 0x01;

uint8_t PasswordState(const std::optional<std::string>& password, bool locked) {
  if (locked) return kStateLocked;
  return password ? kStateSet : 0;
}

// The request's text up to its first zero byte; none when no zero byte lies within the request.
std::optional<std::vector<uint8_t>> TerminatedText(const MiscPacket& packet, size_t offset) {
  if (packet.requestLength() <= offset) return std::nullopt;
  const std::span<const uint8_t> bytes = packet.Bytes(offset, packet.requestLength() - offset);
  const auto zero = std::find(bytes.begin(), bytes.end(), 0);
  if (zero == bytes.end()) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin(), zero);
}

// The keys a legacy BIOS compares: one scan code per character.
std::vector<uint8_t> ScanCodesOf(const std::string& password) {
  std::vector<uint8_t> codes;
  for (char character : password) codes.push_back(keyboard::KeyFor(character)->scanCode);
  return codes;
}

void Record(SimulatedBios::State& state, uint16_t function, uint16_t word10, uint16_t word12,
            std::vector<uint8_t> text, uint8_t status) {
  state.passwordCalls.push_back({function, word10, word12, std::move(text), status});
}

// A supervisor password check: right, wrong (counted; the lock after `lockAfter`), or locked.
uint8_t Judge(SimulatedBios::State& state, bool right, uint8_t wrongStatus) {
  PasswordConfig& passwords = state.config.passwords;
  if (passwords.supervisorLocked) return passwords.lockStatus;
  if (right) {
    state.wrongPasswordAttempts = 0;
    return 0;
  }
  ++state.wrongPasswordAttempts;
  if (passwords.lockAfter != 0 && state.wrongPasswordAttempts >= passwords.lockAfter) {
    passwords.supervisorLocked = true;
    return passwords.lockStatus;
  }
  return wrongStatus;
}

// MF030B: reply [10] selector, [12] allowed characters, [28] packed state.
void PasswordStateFunction(SimulatedBios::State& state, MiscPacket& packet) {
  const PasswordConfig& passwords = state.config.passwords;
  if (passwords.legacy) return packet.SetStatus(kStatusNotThisInterface);
  if (!packet.Fits(10, 32)) return packet.SetStatus(kStatusBadRequest);
  packet.ClearReply();
  packet.Put16(10, kSupervisorSelector);
  packet.PutBytes(12, passwords.allowedCharacters);
  const uint8_t supervisor = PasswordState(passwords.supervisor, passwords.supervisorLocked);
  const uint8_t user = PasswordState(passwords.user, passwords.userLocked);
  packet.Put16(28, static_cast<uint16_t>(supervisor | user << 4));
  packet.SetStatus(0);
}

// MF0304: reply [8] longest password, [16] record size.
void PasswordInformation(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketHeader, 18)) return packet.SetStatus(kStatusBadRequest);
  packet.ClearReply();
  packet.Put16(8, state.config.passwords.maximumLength);
  packet.Put16(16, state.config.passwords.recordSize);
  packet.SetStatus(0);
}

// MF0305: the record of the password of [8]; status 2 when none is set. The record's layout is
// the BIOS's own: zeros here.
void PasswordRecord(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(10, 10)) return packet.SetStatus(kStatusBadRequest);
  const PasswordConfig& passwords = state.config.passwords;
  const bool set = packet.U16(8) == kSupervisorSelector ? passwords.supervisor.has_value() : passwords.user.has_value();
  packet.ClearReply();
  packet.SetStatus(set ? 0 : kStatusNoPassword);
}

// MF0307: [8] selector, [10] the scan codes, ended by a zero byte.
void CheckScanCodes(SimulatedBios::State& state, MiscPacket& packet) {
  const std::optional<std::vector<uint8_t>> text = TerminatedText(packet, 10);
  if (!text) return packet.SetStatus(kStatusBadRequest);
  const std::optional<std::string>& password = state.config.passwords.supervisor;
  const bool right = packet.U16(8) == kSupervisorSelector && password && ScanCodesOf(*password) == *text;
  packet.SetStatus(Judge(state, right, kStatusWrongKeys));
  Record(state, kMF0307, packet.U16(8), 0, *text, packet.status());
}

// MF0308: reply [8] the scan codes a password may use; status 1 when the BIOS does not say.
void ScanCodeSet(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(kPacketHeader, 24)) return packet.SetStatus(kStatusBadRequest);
  if (!state.config.passwords.scanCodes) return packet.SetStatus(kStatusFailed);
  packet.ClearReply();
  packet.PutBytes(8, *state.config.passwords.scanCodes);
  packet.SetStatus(0);
}

// MF030D: [8] 1, [10] and [12] selectors (0x8000 at [12]: the supervisor password), [14] the
// text, ended by a zero byte.
void CheckCharacters(SimulatedBios::State& state, MiscPacket& packet) {
  const std::optional<std::vector<uint8_t>> text = TerminatedText(packet, 14);
  if (packet.U16(8) != 1 || !text) return packet.SetStatus(kStatusBadRequest);
  const PasswordConfig& passwords = state.config.passwords;
  const std::optional<std::string>& password = packet.U16(12) == kSupervisorSelector ? passwords.supervisor : passwords.user;
  const bool right = password && std::string(text->begin(), text->end()) == *password;
  packet.SetStatus(Judge(state, right, kStatusWrongCharacters));
  Record(state, kMF030D, packet.U16(10), packet.U16(12), *text, packet.status());
}

// MF030F: [8] 3, [10] and [12] selectors; recorded, nothing else changes.
void Unlock(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(14, kPacketHeader) || packet.U16(8) != 3) return packet.SetStatus(kStatusBadRequest);
  packet.SetStatus(0);
  Record(state, kMF030F, packet.U16(10), packet.U16(12), {}, 0);
}

// MF0120: [14] n; reply [16] n bytes of the character table (zeros). Status 1 without character
// mode.
void CharacterTable(SimulatedBios::State& state, MiscPacket& packet) {
  if (!packet.Fits(16, 16)) return packet.SetStatus(kStatusBadRequest);
  if (!state.config.passwords.characterMode) return packet.SetStatus(kStatusFailed);
  packet.ClearReply();
  packet.SetStatus(0);
}

}  // namespace

void RegisterPasswordFunctions(const RegisterFunction& add) {
  add(kMF0120, CharacterTable);
  add(kMF0304, PasswordInformation);
  add(kMF0305, PasswordRecord);
  add(kMF0307, CheckScanCodes);
  add(kMF0308, ScanCodeSet);
  add(kMF030B, PasswordStateFunction);
  add(kMF030D, CheckCharacters);
  add(kMF030F, Unlock);
}

}  // namespace simulator::bios
