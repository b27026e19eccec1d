/*
 * Reads the misc_table object into a MiscTableLayout and its ROM offset, checking each text
 * against the width of the header field it fills. Entries are read one by one, each through its
 * own Fields so its unknown members are refused: as raw hex for any id, or through the entry
 * builders for ids 20, 30 and 31. Errors throw through Fields::Fail with the member's path.
 */
#include "misc_description.h"

#include <charconv>

#include "build_failure.h"
#include "content.h"

namespace fwimage::detail {
namespace {

constexpr uint16_t kBiosInformationId = 20;
constexpr uint16_t kNvramHashId = 30;
constexpr uint16_t kSiev2Id = 31;
constexpr uint32_t kMaxSerialNumber = 0xFFFFFF;

// A text of at most `width` bytes; required when there is no fallback.
std::string FixedText(Fields& fields, std::string_view name, size_t width, std::optional<std::string> fallback) {
  // With a fallback the member is optional; without one it is required.
  std::string text = fallback ? fields.TextOr(name, *fallback) : fields.Text(name);
  if (text.size() > width) fields.Fail(name, "\"" + text + "\" is longer than " + std::to_string(width) + " bytes");
  return text;
}

// "KVLSN00042": five characters, then the number in decimal.
std::optional<MiscSerial> ReadSerial(Fields& fields) {
  const Json* node = fields.Optional("serial");
  if (node == nullptr || node->is_null()) return std::nullopt;
  // A non-text value becomes an empty text, which then fails the length check.
  const std::string text = node->is_string() ? node->get<std::string>() : std::string();
  MiscSerial serial;
  // Clamping keeps the digit pointer inside the text for short input; for "KVL" it equals end.
  const char* digits = text.data() + std::min<size_t>(5, text.size());
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(digits, end, serial.number);
  // For "KVLSN00042": 10 bytes, digits "00042" read to 42 and stop at end, so it passes; "KVLSN"
  // fails on length, "KVLSN1x" on the stop, and a number too large for uint32 on the error.
  if (text.size() < 6 || error != std::errc() || stop != end || serial.number > kMaxSerialNumber) {
    fields.Fail("serial", "expected five characters and a number below 2^24, such as \"KVLSN00042\", or null");
  }
  // The five characters are taken as they stand, without any check of what they are.
  serial.characters = text.substr(0, 5);
  return serial;
}

std::vector<uint8_t> ReadBiosInformation(Fields& fields) {
  BiosInformation info;
  info.revision = static_cast<uint8_t>(fields.Number("revision", 0xFF));
  info.build = static_cast<uint16_t>(fields.NumberOr("build", 0, 0xFFFF));
  // Refuses a member the entry's revision does not have; for example revision 2 with "interface"
  // fails because 2 < 3.
  const auto needs = [&](std::string_view member, uint8_t revision) {
    if (fields.Has(member) && info.revision < revision) {
      fields.Fail(member, "needs revision " + std::to_string(revision) + " or later (the entry has " +
                              std::to_string(info.revision) + ")");
    }
  };
  needs("sver", 2);
  needs("interface", 3);
  needs("updatable", 4);
  info.sver = static_cast<uint16_t>(fields.NumberOr("sver", 0, 0xFFFF));
  if (fields.Has("interface")) {
    const std::string text = fields.Text("interface");
    const size_t dot = text.find('.');
    unsigned major = 0;
    unsigned minor = 0;
    // from_chars on an empty range stops at its start, which would pass the end checks, so "dot >
    // 0" refuses ".5" and "dot + 1 < size" refuses "1."; "1.0" gives major 1 and minor 0.
    const bool good = dot != std::string::npos &&
                      std::from_chars(text.data(), text.data() + dot, major).ptr == text.data() + dot &&
                      std::from_chars(text.data() + dot + 1, text.data() + text.size(), minor).ptr ==
                          text.data() + text.size() &&
                      dot > 0 && dot + 1 < text.size() && major <= 0xFFFF && minor <= 0xFFFF;
    if (!good) fields.Fail("interface", "expected \"major.minor\" in decimal, such as \"1.0\"");
    info.interfaceMajor = static_cast<uint16_t>(major);
    info.interfaceMinor = static_cast<uint16_t>(minor);
  }
  info.updatable = fields.FlagOr("updatable", false);
  return BuildBiosInformationEntry(info);
}

std::vector<uint8_t> ReadNvramHash(Fields& fields) {
  const auto hash = ParseHexBytes(fields.Text("hash"));
  if (!hash || hash->size() != 32) fields.Fail("hash", "expected 32 bytes as 64 hexadecimal digits");
  std::array<uint8_t, 32> bytes{};
  std::copy(hash->begin(), hash->end(), bytes.begin());
  // The default and the minimum are both 40; a longer entry is zero-padded behind the hash.
  const uint64_t length = fields.NumberOr("length", 40, 0xFFFF);
  if (length < 40) fields.Fail("length", "an NVRAM hash entry holds at least 40 bytes");
  return BuildNvramHashEntry(bytes, static_cast<uint8_t>(fields.NumberOr("flags", 0, 0xFF)),
                             static_cast<uint16_t>(length));
}

MiscEntryLayout ReadEntry(const Json& node, const std::string& path) {
  Fields fields(node, path);
  MiscEntryLayout entry;
  entry.id = static_cast<uint16_t>(fields.Number("id", 0xFFFF));
  // "hex" is checked first, so any id, known or not, can be given raw; a known layout's other
  // members are then refused by Finish.
  if (fields.Has("hex")) {
    const auto bytes = ParseHexBytes(fields.Text("hex"));
    if (!bytes || bytes->empty()) fields.Fail("hex", "expected pairs of hexadecimal digits");
    entry.bytes = *bytes;
  } else if (entry.id == kBiosInformationId) {
    entry.bytes = ReadBiosInformation(fields);
  } else if (entry.id == kNvramHashId) {
    entry.bytes = ReadNvramHash(fields);
  } else if (entry.id == kSiev2Id) {
    entry.bytes = BuildSiev2Entry(static_cast<uint8_t>(fields.NumberOr("value", 1, 0xFF)));
  } else {
    fields.Fail("id", "entry " + std::to_string(entry.id) + " has no known layout; give its bytes as \"hex\"");
  }
  // Refuses members the chosen branch did not read, such as a "value" given to entry 20.
  fields.Finish();
  return entry;
}

}  // namespace

MiscTablePlacement ReadMiscTable(const Json& node, const std::string& path) {
  Fields fields(node, path);
  MiscTablePlacement placement;
  MiscTableLayout& layout = placement.layout;
  placement.offset = static_cast<size_t>(fields.NumberOr("offset", 0, kMaxContentSize));
  layout.biosId = FixedText(fields, "bios_id", 16, std::nullopt);
  const auto version = ParseVersionText(fields.Text("version"), MajorDigits::kDecimal);
  if (!version) fields.Fail("version", "expected a BIOS version such as \"V1.00L11\", \"V1.00L10A\" or \"V2.12L15 M90\"");
  layout.version = *version;
  layout.serial = ReadSerial(fields);
  layout.model = FixedText(fields, "model", 12, "");
  layout.modelExtension = FixedText(fields, "model_extension", 8, "");
  // With a model extension the default is 11 plus its length; for example "AB" gives 13, and no
  // extension gives 0.
  const uint64_t defaultLength = layout.modelExtension.empty() ? 0 : 11 + layout.modelExtension.size();
  layout.extendedModelLength = static_cast<uint8_t>(fields.NumberOr("extended_model_length", defaultLength, 0xFF));
  layout.extendedAttribute = static_cast<uint16_t>(fields.NumberOr("extended_attribute", 0, 0xFFFF));
  layout.byte91 = static_cast<uint8_t>(fields.NumberOr("byte91", 0, 0xFF));
  layout.byte92 = static_cast<uint8_t>(fields.NumberOr("byte92", 0, 0xFF));
  if (const Json* entries = fields.Optional("entries")) {
    const std::string entriesPath = fields.PathOf("entries");
    RequireArray(*entries, entriesPath);
    // The directory's uint16 count includes its own slot, so 0xFFFE entries make the largest
    // count, 0xFFFF.
    if (entries->size() > 0xFFFE) throw BuildFailure(entriesPath + ": more entries than a directory counts");
    for (size_t i = 0; i < entries->size(); ++i) layout.entries.push_back(ReadEntry((*entries)[i], ElementPath(entriesPath, i)));
  }
  fields.Finish();
  return placement;
}

}  // namespace fwimage::detail
