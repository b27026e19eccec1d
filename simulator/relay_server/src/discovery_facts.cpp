/*
 * Turns a profile's driver description into the text lines the installer reads. It writes one
 * `interface` line for each interface class the driver has, checking the capsule class before the
 * session class, then a DriverVersion line if the profile sets one.
 */
#include "discovery_facts.h"

#include "base/format.h"
#include "base/text.h"

namespace simulator::relay {
namespace {

std::string GuidText(const base::Guid& g) {
  // Reads `bytes` bytes from offset `at`, lowest byte first. For example, bytes 78 56 34 12 give
  // 0x12345678. The three leading fields are formatted that way, while the last eight bytes are
  // printed in stored order.
  const auto word = [&g](size_t at, size_t bytes) {
    unsigned value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<unsigned>(g[at + i]) << (8 * i);
    return value;
  };
  return base::ToUtf8(base::Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", word(0, 4), word(4, 2),
                                   word(6, 2), unsigned{g[8]}, unsigned{g[9]}, unsigned{g[10]}, unsigned{g[11]},
                                   unsigned{g[12]}, unsigned{g[13]}, unsigned{g[14]}, unsigned{g[15]}));
}

}  // namespace

std::string DescribeDiscovery(const driver::DriverDescription& description) {
  std::string text;
  for (const base::Guid& interfaceClass : {driver::kCapsuleDriverClass, driver::kSessionDriverClass}) {
    if (description.HasClass(interfaceClass)) text += "interface " + GuidText(interfaceClass) + "\n";
  }
  if (description.driverVersion) text += "DriverVersion " + base::ToUtf8(*description.driverVersion) + "\n";
  return text;
}

}  // namespace simulator::relay
