/*
 * Turns a "bios" description into bytes: it builds the ROM and then returns it bare, behind a
 * capsule header with optional ME bytes after it, or inside a BIOS Guard container. Each wrapper
 * object is read through its own Fields, and Finish() runs on it before the output is written. The
 * capsule is read before the ROM because ReadRom receives its header length. The guard is read
 * after the ROM because its default platform id is the ROM's BIOS id.
 */
#include "bios_image_description.h"

#include "base/byte_reader.h"
#include "bios_guard_writer.h"
#include "build_failure.h"
#include "rom_description.h"
#include "text_values.h"

namespace fwimage::detail {
namespace {

constexpr size_t kCapsuleAlignment = 0x10000;
constexpr size_t kMinCapsuleHeader = 512;
constexpr size_t kMaxCapsuleHeader = 8192;
// Our capsule header: [0] capsule GUID {C4A5F3B2-7E41-4D6A-9B0E-5F2C81D7A3E6}, [16] uint32 header
// length, [20] uint32 flags (0), [24] uint32 file length; zeros up to the header length.
constexpr std::string_view kCapsuleGuid = "C4A5F3B2-7E41-4D6A-9B0E-5F2C81D7A3E6";

// Header length in bytes and the ME bytes that follow the ROM; the ME bytes are empty when "me" is
// not given.
struct CapsuleLayout {
  size_t headerLength = 0;
  std::vector<uint8_t> me;
};

CapsuleLayout ReadCapsule(Fields& fields, BuildContext& context) {
  CapsuleLayout capsule;
  // The bound passed to Number is twice the allowed maximum. The check below keeps the value from
  // 0x200 to 0x2000 in steps of 0x10, so 0x210 passes and 0x208 fails.
  capsule.headerLength = static_cast<size_t>(fields.Number("header_length", kMaxCapsuleHeader * 2));
  if (capsule.headerLength < kMinCapsuleHeader || capsule.headerLength > kMaxCapsuleHeader ||
      capsule.headerLength % 16 != 0) {
    fields.Fail("header_length", Hex(capsule.headerLength) + " is not a multiple of 0x10 from 0x200 to 0x2000");
  }
  if (const Json* me = fields.Optional("me")) capsule.me = ReadContent(*me, fields.PathOf("me"), context);
  return capsule;
}

std::vector<uint8_t> WriteCapsule(const CapsuleLayout& capsule, const std::vector<uint8_t>& rom, const std::string& path) {
  // The readers take the header length from the file length modulo 0x10000.
  if ((rom.size() + capsule.me.size()) % kCapsuleAlignment != 0) {
    throw BuildFailure(path + ": the ROM (" + Hex(rom.size()) + " bytes) and the ME bytes (" + Hex(capsule.me.size()) +
                       ") must add up to a multiple of 0x10000, so that the file length gives the header length");
  }
  std::vector<uint8_t> out;
  out.reserve(capsule.headerLength + rom.size() + capsule.me.size());
  base::ByteWriter writer(out);
  writer.Bytes(*base::ParseGuid(kCapsuleGuid));
  writer.U32(static_cast<uint32_t>(capsule.headerLength));
  writer.U32(0);
  writer.U32(static_cast<uint32_t>(capsule.headerLength + rom.size() + capsule.me.size()));
  // Zeros from byte 28 up to the header length.
  writer.Fill(0, capsule.headerLength - out.size());
  writer.Bytes(rom);
  writer.Bytes(capsule.me);
  return out;
}

BiosGuardLayout ReadBiosGuard(Fields& fields, const std::string& biosId, BuildContext& context) {
  BiosGuardLayout layout;
  layout.what = fields.path();
  layout.headerText = fields.TextOr("header_text", "ROMWRIGHT SYNTHETIC BIOS GUARD UPDATE");
  if (layout.headerText.find("/SPSB") != std::string::npos) {
    // The "spsb" member adds the marker itself, so the text may not hold it already.
    fields.Fail("header_text", "holds \"/SPSB\"; give the signed block as \"spsb\" instead, which adds the marker");
  }
  // Empty text is allowed only with "spsb", because the marker then becomes the whole text.
  if (layout.headerText.empty() && !fields.Has("spsb")) fields.Fail("header_text", "the header text cannot be empty");
  if (const Json* spsb = fields.Optional("spsb")) layout.spsbData = ReadContent(*spsb, fields.PathOf("spsb"), context);
  layout.platformId = fields.TextOr("platform_id", biosId.empty() ? "SYNTHETIC" : biosId);
  layout.pieceSize = static_cast<size_t>(fields.NumberOr("piece_size", layout.pieceSize, kMaxContentSize));
  // The container writer divides the ROM by the piece size.
  if (layout.pieceSize == 0) fields.Fail("piece_size", "must be at least 1");
  layout.scriptSize = static_cast<size_t>(fields.NumberOr("script_size", layout.scriptSize, kMaxContentSize));
  layout.endRecord = fields.FlagOr("end_record", true);
  // When "size" is absent the container ends after its last record.
  if (fields.Has("size")) layout.size = static_cast<size_t>(fields.Number("size", kMaxContentSize));
  return layout;
}

}  // namespace

std::vector<uint8_t> BuildBiosImage(Fields& fields, BuildContext& context) {
  if (fields.Has("capsule") && fields.Has("bios_guard")) {
    fields.Fail("bios_guard", "an image has either a capsule header or a BIOS Guard container, not both");
  }
  if (const Json* node = fields.Optional("capsule")) {
    Fields capsuleFields(*node, fields.PathOf("capsule"));
    const CapsuleLayout capsule = ReadCapsule(capsuleFields, context);
    capsuleFields.Finish();
    // ReadRom receives the capsule header length here; the bare and BIOS Guard paths below pass 0.
    const BuiltRom rom = ReadRom(fields.Required("rom"), fields.PathOf("rom"), capsule.headerLength, context);
    return WriteCapsule(capsule, rom.bytes, fields.PathOf("capsule"));
  }
  const BuiltRom rom = ReadRom(fields.Required("rom"), fields.PathOf("rom"), 0, context);
  if (const Json* node = fields.Optional("bios_guard")) {
    Fields guardFields(*node, fields.PathOf("bios_guard"));
    const BiosGuardLayout layout = ReadBiosGuard(guardFields, rom.biosId, context);
    guardFields.Finish();
    return WriteBiosGuardContainer(layout, rom.bytes, context);
  }
  return rom.bytes;
}

}  // namespace fwimage::detail
