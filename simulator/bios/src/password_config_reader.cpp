/*
 * Fills a PasswordConfig from the JSON passwords object through a JsonReader, which collects
 * failures under each member's path. The legacy flag is read before any other member, since it
 * decides whether password text must be typeable on a key. Every other member is dispatched by
 * name. Character and scan-code lists become 16-byte bitmaps, where code c sets bit c % 8 of byte
 * c / 8.
 */
#include "password_config_reader.h"

#include "simulator/keyboard/us_keyboard.h"

namespace simulator::bios {
namespace {

using nlohmann::json;

// 16 bytes give one bit for each code from 0 to 127.
constexpr size_t kSetBytes = 16;

// A password: text, or null for none. A legacy BIOS compares keys, so every character must be
// one a key types.
void ReadPassword(JsonReader& reader, const json& value, const std::string& at, bool legacy,
                  std::optional<std::string>& password) {
  if (value.is_null()) {
    password.reset();
    return;
  }
  std::string text;
  // A value that is not text fails and leaves the earlier password unchanged.
  if (!reader.Text(value, at, text)) return;
  for (char character : text) {
    // On a legacy BIOS, the first untypeable character fails and the password keeps its earlier
    // value.
    if (legacy && !keyboard::KeyFor(character)) return reader.Fail(at, "a character no key types");
  }
  password = text;
}

// The characters of a text, as a 128-bit set.
void ReadCharacterSet(JsonReader& reader, const json& value, const std::string& at,
                      std::array<uint8_t, kSetBytes>& set) {
  std::string text;
  if (!reader.Text(value, at, text)) return;
  // The set is cleared only once the value is known to be text. For example, 'A' (65) then sets
  // bit 1 of byte 8.
  set = {};
  for (char character : text) {
    const auto code = static_cast<uint8_t>(character);
    // A bad character stops the read with only the bits set so far kept.
    if (code == 0 || code >= 128) return reader.Fail(at, "characters 1 to 127 only");
    set[code / 8] = static_cast<uint8_t>(set[code / 8] | (1u << (code % 8)));
  }
}

void ReadScanCodes(JsonReader& reader, const json& value, const std::string& at,
                   std::optional<std::array<uint8_t, kSetBytes>>& set) {
  if (value.is_null()) {
    set.reset();
    return;
  }
  std::array<uint8_t, kSetBytes> bits{};
  // An item that is not a number, or is 128 or more, fails and adds no bit. The bitmap is still
  // stored afterwards.
  reader.Items(value, at, [&](size_t, const json& item, const std::string& itemAt) {
    uint8_t code = 0;
    if (!reader.Number(item, itemAt, code)) return;
    if (code >= 128) return reader.Fail(itemAt, "scan codes below 128 only");
    bits[code / 8] = static_cast<uint8_t>(bits[code / 8] | (1u << (code % 8)));
  });
  set = bits;
}

}  // namespace

void ReadPasswords(JsonReader& reader, const json& object, const std::string& where, PasswordConfig& passwords) {
  // The scheme first: it decides which passwords can be typed.
  if (object.is_object() && object.contains("legacy")) reader.Flag(object.at("legacy"), where + "/legacy", passwords.legacy);
  reader.Members(object, where,
                 {"legacy", "characterMode", "supervisor", "user", "supervisorLocked", "userLocked", "lockAfter",
                  "lockStatus", "allowedCharacters", "scanCodes", "maximumLength", "recordSize"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   // legacy was already read before the loop, so it is skipped here.
                   if (name == "legacy") return;
                   if (name == "characterMode") return (void)reader.Flag(value, at, passwords.characterMode);
                   if (name == "supervisor") return ReadPassword(reader, value, at, passwords.legacy, passwords.supervisor);
                   if (name == "user") return ReadPassword(reader, value, at, passwords.legacy, passwords.user);
                   if (name == "supervisorLocked") return (void)reader.Flag(value, at, passwords.supervisorLocked);
                   if (name == "userLocked") return (void)reader.Flag(value, at, passwords.userLocked);
                   if (name == "lockAfter") return (void)reader.Number(value, at, passwords.lockAfter);
                   if (name == "lockStatus") return (void)reader.Number(value, at, passwords.lockStatus);
                   if (name == "allowedCharacters") return ReadCharacterSet(reader, value, at, passwords.allowedCharacters);
                   if (name == "scanCodes") return ReadScanCodes(reader, value, at, passwords.scanCodes);
                   if (name == "maximumLength") return (void)reader.Number(value, at, passwords.maximumLength);
                   // The only name left in the list at this point is recordSize.
                   reader.Number(value, at, passwords.recordSize);
                 });
}

}  // namespace simulator::bios
