/*
 * Prints what the image readers find in a BIOS image. ReportBiosImage first lists any BIOS Guard
 * container layout, then parses the image and echoes the reader's log. It fails only when a
 * container was found but the ROM was not decoded from it. With no misc table header it stops
 * after the ROM facts. Otherwise it reports the header fields at fixed offsets, the directory
 * entries and values derived from them, and the NVRAM store with its StdDefaults.
 */
#include "bios_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/byte_reader.h"
#include "base/text.h"
#include "collected_log.h"
#include "container_layout.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/guid.h"
#include "firmware/image/misc_table.h"
#include "firmware/image/nvram_store.h"
#include "identity_text.h"

namespace fwimage {
namespace {

constexpr size_t kListedRecords = 4;  // at each end of a long record list
constexpr uint16_t kBiosInformationLength = 32;
constexpr size_t kBuildOffset = 4;

void ReportContainer(const ContainerLayout& layout, std::ostream& out) {
  out << "BIOS Guard container: header length " << HexValue(layout.headerLength) << ", \"/SPSB\" "
      << (layout.spsb ? "yes" : "no") << ", " << layout.records.size() << " records";
  uint64_t data = 0;
  // With "/SPSB" present, record 0 is the signed block, so its data is left out of the ROM total.
  for (size_t i = layout.spsb ? 1 : 0; i < layout.records.size(); ++i) data += layout.records[i].dataLength;
  out << ", ROM data " << HexValue(data) << " bytes\n";
  for (size_t i = 0; i < layout.records.size(); ++i) {
    // Lists more than 8 records as the first 4, "...", then the last 4. With 10 records, i jumps
    // to 6 and records 6..9 follow. Exactly 8 records are all listed.
    if (i == kListedRecords && layout.records.size() > 2 * kListedRecords) {
      out << "  ...\n";
      i = layout.records.size() - kListedRecords;
    }
    const ContainerRecord& record = layout.records[i];
    out << "  record " << i << ": offset " << HexValue(record.offset) << ", script " << HexValue(record.scriptLength)
        << ", data " << HexValue(record.dataLength) << (i == 0 && layout.spsb ? " (signed block, not ROM)" : "")
        << "\n";
  }
  if (!layout.complete) out << "  a record reaches beyond the file\n";
  if (layout.endRecord) {
    out << "  end record at " << HexValue(*layout.endRecord) << ", " << HexValue(layout.bytesAfterRecords)
        << " bytes from there to the file end\n";
  }
}

std::string Text(std::u16string_view text) { return base::ToUtf8(text); }

const char* PasswordEncoding(uint16_t attribute) {
  static constexpr std::array<const char*, 4> kNames = {"SHA1", "SHA256", "SHA512", "11b"};
  // Bits 10..11 pick the name; for example, 0x0400 gives "SHA256".
  return kNames[(attribute >> 10) & 3];
}

void ReportMiscHeader(const firmware::ParsedBiosImage& parsed, std::ostream& out) {
  // Callers must check parsed.miscHeader first. All header fields below are read at fixed offsets
  // into it.
  const auto& header = *parsed.miscHeader;
  const auto entry20 = firmware::FindMiscEntry(parsed, firmware::kBiosInformationEntryId, kBiosInformationLength);
  // The build number comes from entry 20 when it exists, and is 0 otherwise.
  const uint16_t build = entry20 ? *base::ReadU16At(*entry20, kBuildOffset) : 0;
  const std::span<const uint8_t, 5> version(header.data() + 27, 5);
  const uint16_t attribute = *base::ReadU16At(header, 80);
  out << "misc table header: offset " << HexValue(*parsed.miscHeaderOffset) << "\n";
  out << "  BIOS id: " << AsciiField(std::span(header).subspan(4, 16)) << "\n";
  out << "  version: " << FormatBiosVersion(version, build) << "\n";
  out << "  version bytes: " << HexValue(version[0], 2) << " " << HexValue(version[1], 2) << " "
      << HexValue(version[2], 2) << " " << HexValue(version[3], 2) << " M " << HexValue(version[4], 2) << "\n";
  out << "  serial: " << FormatSerial(std::span<const uint8_t, 8>(header.data() + 32, 8)) << "\n";
  out << "  model: " << FormatModel(AsciiField(std::span(header).subspan(40, 12))) << "\n";
  // A nonzero length byte at 95 means a model extension text at 96..103.
  if (header[95] != 0) {
    out << "  model extension: length " << unsigned{header[95]} << ", \""
        << AsciiField(std::span(header).subspan(96, 8)) << "\"\n";
  }
  out << "  directory address: " << HexValue(*base::ReadU32At(header, 52), 8) << "\n";
  out << "  extended attribute: " << HexValue(attribute, 4) << "\n";
  out << "  password encoding: " << PasswordEncoding(attribute) << "\n";
  out << "  anti-theft: bit 6 (capable) " << ((attribute >> 6) & 1) << ", bit 7 " << ((attribute >> 7) & 1) << "\n";
}

void ReportEntries(const firmware::ParsedBiosImage& parsed, std::ostream& out) {
  const auto entries = firmware::ReadMiscDirectory(parsed);
  out << "misc table entries:";
  if (entries.empty()) out << " none";
  out << "\n";
  for (const firmware::MiscDirectoryEntry& entry : entries) {
    out << "  entry " << entry.id << ": address " << HexValue(entry.address, 8);
    // No offset means the entry's address does not map into the ROM.
    if (entry.offset) out << ", offset " << HexValue(*entry.offset);
    else out << ", outside the ROM";
    out << "\n";
  }
  if (const auto entry20 = firmware::FindMiscEntry(parsed, firmware::kBiosInformationEntryId, kBiosInformationLength)) {
    out << "entry 20: revision " << unsigned{(*entry20)[3]} << ", build "
        << HexValue(*base::ReadU16At(*entry20, kBuildOffset), 4) << "\n";
  }
  const auto sver = firmware::ImageSver(parsed);
  out << "sVer: " << (sver ? FormatSver(*sver) : "none") << "\n";
  const auto interface = firmware::CapsuleInterfaceVersion(parsed);
  out << "capsule I/F version: "
      << (interface ? std::to_string(interface->first) + "." + std::to_string(interface->second) : "none") << "\n";
  out << "updatable BIOS: " << (firmware::IsUpdatableBios(parsed) ? "yes" : "no") << "\n";
  const auto hash = firmware::NvramHash(parsed);
  out << "NVRAM hash: ";
  if (hash) {
    for (const uint8_t byte : *hash) {
      char digits[3];
      // Each byte prints as two lowercase hex digits; the 3-byte buffer holds them and the
      // terminating NUL.
      std::snprintf(digits, sizeof digits, "%02x", byte);
      out << digits;
    }
  } else {
    out << "none";
  }
  out << "\n";
  out << "SIEv2 support: " << (firmware::SupportsSiev2(parsed) ? "yes" : "no") << "\n";
}

void ReportVariables(const std::vector<firmware::NvramVariable>& variables, std::ostream& out) {
  for (const firmware::NvramVariable& variable : variables) {
    out << "  " << Text(variable.name) << " {" << Text(base::FormatGuid(variable.vendor)) << "} "
        << variable.dataSize << " bytes, attributes " << HexValue(variable.attributes) << "\n";
  }
}

void ReportNvram(const firmware::ParsedBiosImage& parsed, std::ostream& out) {
  const auto body = firmware::FindNvramStore(parsed.rom);
  if (!body) {
    out << "NVRAM store: none\n";
    return;
  }
  // The offset is a pointer difference, which requires the store body to point into parsed.rom.
  out << "NVRAM store: offset " << HexValue(static_cast<size_t>(body->data() - parsed.rom.data())) << ", "
      << HexValue(body->size()) << " bytes\n";
  const firmware::NvramStore store(*body);
  ReportVariables(store.List(), out);
  const auto defaults = store.Find(u"StdDefaults", firmware::kStdDefaultsGuid);
  if (!defaults) {
    out << "StdDefaults: none\n";
  } else {
    out << "StdDefaults variables:\n";
    // The StdDefaults variable's data is itself read as an NVRAM store and listed the same way.
    ReportVariables(firmware::NvramStore(defaults->data).List(), out);
  }
  const auto sizes = firmware::LookUpSetupVariableSizes(parsed);
  out << "Setup and AMITSESetup sizes: ";
  if (sizes) out << sizes->setup << ", " << sizes->amiTseSetup << "\n";
  else out << "not found\n";
}

}  // namespace

bool ReportBiosImage(std::span<const uint8_t> image, std::ostream& out, std::string& error) {
  const auto container = ReadContainerLayout(image);
  if (container) ReportContainer(*container, out);
  CollectedLog log;
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, &log);
  for (const std::string& line : log.lines) out << "reader log: " << line << "\n";
  // A detected container that the reader did not decode from is reported as damaged, with the
  // reader's first log line when it has one.
  if (container && !parsed.fromBiosGuard) {
    error = "damaged BIOS Guard container" + (log.lines.empty() ? std::string() : " (" + log.lines.front() + ")");
    return false;
  }
  out << "ROM: " << HexValue(parsed.rom.size()) << " bytes"
      << (parsed.fromBiosGuard ? " decoded from the container" : " (the file itself)")
      << "; the offsets below are in these bytes\n";
  out << "capsule header length: " << HexValue(parsed.capsuleHeaderLength) << "\n";
  if (!parsed.miscHeader) {
    out << "misc table header: none\n";
    // Without a misc table header nothing further is reported, yet the report still succeeds.
    return true;
  }
  out << "ROM length: " << HexValue(parsed.romLength);
  // The ROM length is sought only behind a capsule header. Without a capsule header 0 is expected,
  // and with one, 0 means no end-of-ROM volume was found.
  if (parsed.capsuleHeaderLength == 0) out << " (looked for behind a capsule header only)";
  else if (parsed.romLength == 0) out << " (no end-of-ROM volume found)";
  out << "\n";
  out << "ROM base address: " << HexValue(parsed.romBaseAddress, 8) << "\n";
  ReportMiscHeader(parsed, out);
  ReportEntries(parsed, out);
  ReportNvram(parsed, out);
  return true;
}

}  // namespace fwimage
