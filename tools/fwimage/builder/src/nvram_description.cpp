/*
 * Reads the NVRAM store description into an NvramStoreLayout and hands it to WriteNvramStore. Each
 * variable gets its name, vendor GUID, name encoding and flags, an optional extended header, its
 * UEFI attributes turned into record bits, its data and any updates; content reads share the
 * BuildContext for their seeds. The extended header is read before the attributes because
 * ApplyAttributes may create it or add flags to it.
 */
#include "nvram_description.h"

#include <cctype>

#include "base/text.h"
#include "build_failure.h"
#include "nvram_store_writer.h"

namespace fwimage::detail {
namespace {

constexpr uint32_t kNonVolatile = 0x01;
constexpr uint32_t kBootServiceAccess = 0x02;
constexpr uint32_t kRuntimeAccess = 0x04;
constexpr uint32_t kHardwareErrorRecord = 0x08;
constexpr uint32_t kAuthenticatedWriteAccess = 0x10;
constexpr uint32_t kTimeBasedAuthenticatedWriteAccess = 0x20;
// The extended header flags that carry the two authenticated-write attributes.
constexpr uint8_t kExtendedAuthenticatedWrite = 0x10;
constexpr uint8_t kExtendedTimeBased = 0x20;

uint32_t ReadAttributes(Fields& fields) {
  const Json* node = fields.Optional("attributes");
  // Without the member a variable is NV|BS|RT.
  if (node == nullptr) return kNonVolatile | kBootServiceAccess | kRuntimeAccess;
  // A number (7, "0x7"), or names joined by '|' ("NV|BS|RT").
  if (!node->is_string() || node->get_ref<const std::string&>().empty() ||
      std::isdigit(static_cast<unsigned char>(node->get_ref<const std::string&>()[0]))) {
    // Non-texts, empty texts and texts starting with a digit, such as 7 or "0x7", are read as
    // numbers.
    return static_cast<uint32_t>(ReadNumber(*node, fields.PathOf("attributes"), UINT32_MAX));
  }
  uint32_t attributes = 0;
  std::string_view text = node->get_ref<const std::string&>();
  // Splits on '|'; for example "NV|BS|RT" gives 0x07, a repeated name changes nothing, and an
  // empty name between two bars fails as unknown.
  while (!text.empty()) {
    const size_t bar = text.find('|');
    const std::string_view name = text.substr(0, bar);
    if (name == "NV") attributes |= kNonVolatile;
    else if (name == "BS") attributes |= kBootServiceAccess;
    else if (name == "RT") attributes |= kRuntimeAccess;
    else if (name == "HR") attributes |= kHardwareErrorRecord;
    else if (name == "AT") attributes |= kAuthenticatedWriteAccess;
    else if (name == "TA") attributes |= kTimeBasedAuthenticatedWriteAccess;
    else fields.Fail("attributes", "unknown attribute \"" + std::string(name) + "\" (NV, BS, RT, HR, AT, TA)");
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
  }
  return attributes;
}

// UEFI attributes -> record attribute bits and extended header flags.
void ApplyAttributes(uint32_t attributes, Fields& fields, NvramVariableLayout& variable) {
  const uint32_t known = kNonVolatile | kBootServiceAccess | kRuntimeAccess | kHardwareErrorRecord |
                         kAuthenticatedWriteAccess | kTimeBasedAuthenticatedWriteAccess;
  // Both NV and BS must be set and no bit outside the six known ones; for example 0x03 passes,
  // while 0x06 and 0x47 fail.
  if ((attributes & (kNonVolatile | kBootServiceAccess)) != (kNonVolatile | kBootServiceAccess) ||
      (attributes & ~known) != 0) {
    fields.Fail("attributes", Hex(attributes) + " cannot be stored: a store variable is NV|BS, optionally with RT, HR, AT, TA");
  }
  if ((attributes & kRuntimeAccess) != 0) variable.accessBits |= kNvarRuntime;
  if ((attributes & kHardwareErrorRecord) != 0) variable.accessBits |= kNvarHardwareErrorRecord;
  uint8_t extendedFlags = 0;
  if ((attributes & kAuthenticatedWriteAccess) != 0) extendedFlags |= kExtendedAuthenticatedWrite;
  if ((attributes & kTimeBasedAuthenticatedWriteAccess) != 0) extendedFlags |= kExtendedTimeBased;
  // Either authenticated-write attribute needs an extended header, so one is created when the
  // description gave none, and the flags are added to any it already has.
  if (extendedFlags != 0) {
    variable.accessBits |= kNvarAuthenticatedWrite;
    if (!variable.extended) variable.extended.emplace();
    variable.extended->flags |= extendedFlags;
  }
}

std::optional<NvramExtendedHeader> ReadExtendedHeader(Fields& variableFields, BuildContext& context) {
  const Json* node = variableFields.Optional("extended_header");
  if (node == nullptr) return std::nullopt;
  Fields fields(*node, variableFields.PathOf("extended_header"));
  NvramExtendedHeader header;
  header.flags = static_cast<uint8_t>(fields.NumberOr("flags", 0, 0xFF));
  // The "checksum" member decides the checksum flag, overriding whatever "flags" gave for that
  // bit.
  if (fields.FlagOr("checksum", true)) header.flags |= kNvarExtendedChecksum;
  else header.flags &= static_cast<uint8_t>(~kNvarExtendedChecksum);
  if (const Json* extra = fields.Optional("extra")) header.extra = ReadContent(*extra, fields.PathOf("extra"), context);
  fields.Finish();
  return header;
}

NvramVariableLayout ReadVariable(const Json& node, const std::string& path, BuildContext& context) {
  Fields fields(node, path);
  NvramVariableLayout variable;
  variable.what = path;
  variable.name = base::FromUtf8(fields.Text("name"));
  const auto vendor = base::ParseGuid(fields.Text("guid"));
  if (!vendor) fields.Fail("guid", "expected a GUID such as \"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\"");
  variable.vendor = *vendor;
  const std::string encoding = fields.TextOr("name_encoding", "ascii");
  if (encoding != "ascii" && encoding != "utf16") fields.Fail("name_encoding", "expected \"ascii\" or \"utf16\"");
  variable.asciiName = encoding == "ascii";
  variable.guidInRecord = fields.FlagOr("guid_in_record", false);
  variable.valid = fields.FlagOr("valid", true);
  variable.extended = ReadExtendedHeader(fields, context);
  // Must follow ReadExtendedHeader, which would otherwise replace the header ApplyAttributes may
  // create.
  ApplyAttributes(ReadAttributes(fields), fields, variable);
  // "data" is required; each element of "updates" is read as content in the same way.
  variable.data = ReadContent(fields.Required("data"), fields.PathOf("data"), context);
  if (const Json* updates = fields.Optional("updates")) {
    const std::string updatesPath = fields.PathOf("updates");
    RequireArray(*updates, updatesPath);
    for (size_t i = 0; i < updates->size(); ++i) {
      variable.updates.push_back(ReadContent((*updates)[i], ElementPath(updatesPath, i), context));
    }
  }
  fields.Finish();
  return variable;
}

}  // namespace

std::vector<uint8_t> ReadNvramStore(const Json& node, const std::string& path, BuildContext& context) {
  Fields fields(node, path);
  NvramStoreLayout layout;
  layout.what = path;
  const std::string variablesPath = fields.PathOf("variables");
  const Json& variables = RequireArray(fields.Required("variables"), variablesPath);
  for (size_t i = 0; i < variables.size(); ++i) {
    layout.variables.push_back(ReadVariable(variables[i], ElementPath(variablesPath, i), context));
  }
  if (const Json* slots = fields.Optional("guid_slots")) {
    const std::string slotsPath = fields.PathOf("guid_slots");
    RequireArray(*slots, slotsPath);
    for (size_t i = 0; i < slots->size(); ++i) {
      // A non-text element gives no GUID and fails like an unparsable one.
      const auto guid = (*slots)[i].is_string() ? base::ParseGuid((*slots)[i].get<std::string>()) : std::nullopt;
      if (!guid) throw BuildFailure(ElementPath(slotsPath, i) + ": expected a GUID");
      layout.guidSlots.push_back(*guid);
    }
  }
  // The size is set only when given; otherwise the layout keeps its own default.
  if (fields.Has("size")) layout.size = static_cast<size_t>(fields.Number("size", kMaxContentSize));
  // The layout's own free-space value is the fallback when the member is absent.
  layout.freeSpace = static_cast<size_t>(fields.NumberOr("free_space", layout.freeSpace, kMaxContentSize));
  fields.Finish();
  return WriteNvramStore(layout);
}

}  // namespace fwimage::detail
