/*
 * Carries out an accepted update at a power cycle. ApplyUpdate switches on the capsule kind and
 * copies the capsule's EC, base EC, battery or USB-PD values into the BiosConfig. A BIOS capsule
 * goes through ApplyBios instead. ApplyBios takes the BIOS identity fields and builds the misc
 * table the driver serves. The migration flags decide whether the serial flows from the machine
 * into the new header or from the header into the machine. A BIOS capsule with ME also moves the
 * ME capsule version and SKU into the running ME fields.
 */
#include "firmware_update.h"

#include <algorithm>
#include <numeric>

namespace simulator::bios {
namespace {

// Misc table header: [32] serial (5 characters, 24-bit number), [127] the byte that makes the 128
// bytes sum to 0.
constexpr size_t kSerialOffset = 32;
constexpr size_t kChecksumOffset = 127;

// Writes the first five serial characters, zero-filled when there are fewer, then the low 24 bits
// of serialNumber little-endian. It then recomputes the checksum, so it must be the last change to
// the header.
void PutSerial(std::array<uint8_t, kMiscTableHeaderBytes>& header, const BiosIdentity& identity) {
  for (size_t i = 0; i < 5; ++i) {
    header[kSerialOffset + i] = i < identity.serialCharacters.size() ? static_cast<uint8_t>(identity.serialCharacters[i]) : 0;
  }
  for (size_t i = 0; i < 3; ++i) header[kSerialOffset + 5 + i] = static_cast<uint8_t>(identity.serialNumber >> (8 * i));
  // Zeroed first so that the old checksum does not count in the sum.
  header[kChecksumOffset] = 0;
  const uint8_t sum = std::accumulate(header.begin(), header.end(), uint8_t{0},
                                      [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s + b); });
  // For example, if the other 127 bytes sum to 0x37 mod 256, the byte becomes 0xC9, and 0x37 +
  // 0xC9 wraps to 0. A sum of 0 gives 0x100, which the cast turns to 0.
  header[kChecksumOffset] = static_cast<uint8_t>(0x100 - sum);
}

// The inverse of PutSerial, with no checksum check. All five character bytes are taken, trailing
// zeros included, and the bytes 01 02 03 give serialNumber 0x030201.
void TakeSerialFromHeader(const std::array<uint8_t, kMiscTableHeaderBytes>& header, BiosIdentity& identity) {
  identity.serialCharacters.assign(header.begin() + kSerialOffset, header.begin() + kSerialOffset + 5);
  identity.serialNumber = header[kSerialOffset + 5] | header[kSerialOffset + 6] << 8 |
                          static_cast<uint32_t>(header[kSerialOffset + 7]) << 16;
}

void ApplyBios(const PendingUpdate& update, BiosConfig& config, std::optional<InstalledMiscTable>& miscTable) {
  const BiosImage& image = *update.content.bios;
  BiosIdentity& identity = config.identity;
  identity.biosId = image.BiosIdText();
  identity.version = image.version;
  identity.build = image.build;
  identity.sVer = image.sVer;
  InstalledMiscTable table;
  table.header = image.miscTableHeader;
  table.entries = image.entries;
  // Without the migration flags the BIOS keeps misc data, as it does when asked to.
  if (update.migrationFlags.value_or(kPreserveMiscData) & kPreserveMiscData) {
    // With preserve set, the machine's current serial replaces the serial in the capsule's header.
    // Without it, the else branch adopts the header's serial into the identity.
    PutSerial(table.header, identity);
  } else {
    TakeSerialFromHeader(table.header, identity);
  }
  miscTable = std::move(table);
  if (update.content.kind == CapsuleKind::BiosWithMe) {
    config.me.version = config.me.capsuleVersion;
    config.me.sku = config.me.capsuleSku;
  }
}

}  // namespace

void ApplyUpdate(const PendingUpdate& update, BiosConfig& config, std::optional<InstalledMiscTable>& miscTable) {
  const CapsuleContent& content = update.content;
  switch (content.kind) {
    case CapsuleKind::Bios:
    case CapsuleKind::BiosWithMe:
      ApplyBios(update, config, miscTable);
      break;
    case CapsuleKind::LpcEc:
    case CapsuleKind::EspiEc:
      // LPC and eSPI EC capsules both land in the single ec entry; content.ec is dereferenced, so
      // these kinds expect it to be set.
      config.ec.id = content.ec->id;
      config.ec.version = content.ec->version;
      break;
    case CapsuleKind::BaseEc:
      config.baseEc.id = content.ec->id;
      config.baseEc.version = content.ec->version;
      break;
    case CapsuleKind::Battery:
      // Records aimed at an index past the configured batteries, or at a battery not present, are
      // skipped without error.
      for (const BatteryImageRecord& record : content.batteries) {
        if (record.target < config.batteries.size() && config.batteries[record.target].present) {
          config.batteries[record.target].version = record.version;
        }
      }
      break;
    case CapsuleKind::UsbPd:
      // The capsule's controller number picks the usbPd entry whose value is replaced.
      config.usbPd[content.usbPd->controller].value = content.usbPd->value;
      break;
    case CapsuleKind::None:
      break;
  }
}

}  // namespace simulator::bios
