/*
 * Maps keyboard scan codes to the character of the unshifted and the shifted key, whatever layout
 * is active. CharacterForScanCode searches the 48-entry table linearly and returns no value for a
 * code the table lacks, which leads the key filter to pass that key unchanged. ScanCodeTable
 * exposes the same entries.
 */
#include "romwright/dialogs/scan_code_table.h"

#include <iterator>

namespace romwright {
namespace {

constexpr ScanCodeKey kKeys[] = {
    {0x02, u'1', u'!'},  {0x03, u'2', u'@'},  {0x04, u'3', u'#'},  {0x05, u'4', u'$'},  {0x06, u'5', u'%'},
    {0x07, u'6', u'^'},  {0x08, u'7', u'&'},  {0x09, u'8', u'*'},  {0x0A, u'9', u'('},  {0x0B, u'0', u')'},
    {0x0C, u'-', u'_'},  {0x0D, u'=', u'+'},  {0x10, u'q', u'Q'},  {0x11, u'w', u'W'},  {0x12, u'e', u'E'},
    {0x13, u'r', u'R'},  {0x14, u't', u'T'},  {0x15, u'y', u'Y'},  {0x16, u'u', u'U'},  {0x17, u'i', u'I'},
    {0x18, u'o', u'O'},  {0x19, u'p', u'P'},  {0x1A, u'[', u'{'},  {0x1B, u']', u'}'},  {0x1E, u'a', u'A'},
    {0x1F, u's', u'S'},  {0x20, u'd', u'D'},  {0x21, u'f', u'F'},  {0x22, u'g', u'G'},  {0x23, u'h', u'H'},
    {0x24, u'j', u'J'},  {0x25, u'k', u'K'},  {0x26, u'l', u'L'},  {0x27, u';', u':'},  {0x28, u'\'', u'"'},
    {0x29, u'`', u'~'},  {0x2B, u'\\', u'|'}, {0x2C, u'z', u'Z'},  {0x2D, u'x', u'X'},  {0x2E, u'c', u'C'},
    {0x2F, u'v', u'V'},  {0x30, u'b', u'B'},  {0x31, u'n', u'N'},  {0x32, u'm', u'M'},  {0x33, u',', u'<'},
    {0x34, u'.', u'>'},  {0x35, u'/', u'?'},  {0x39, u' ', u' '},
};
// Catches a key added or lost while the table is edited.
static_assert(std::size(kKeys) == 48);

}  // namespace

std::span<const ScanCodeKey> ScanCodeTable() { return kKeys; }

std::optional<char16_t> CharacterForScanCode(uint32_t scanCode, bool shifted) {
  for (const ScanCodeKey& key : kKeys) {
    // For example, 0x1E gives 'a', or 'A' when shifted; space gives ' ' both ways.
    if (key.scanCode == scanCode) return shifted ? key.shifted : key.unshifted;
  }
  return std::nullopt;
}

}  // namespace romwright
