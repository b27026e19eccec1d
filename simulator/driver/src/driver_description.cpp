#include "base/format.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

bool DriverDescription::HasClass(const base::Guid& interfaceClass) const {
  return (interfaceClass == kSessionDriverClass && sessionClassPresent) ||
         (interfaceClass == kCapsuleDriverClass && capsuleClassPresent);
}

std::u16string DriverDescription::InterfacePath(const base::Guid& g) const {
  const auto word = [&](size_t at, size_t bytes) {
    unsigned value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<unsigned>(g[at + i]) << (8 * i);
    return value;
  };
  return devicePath + base::Format(u"#{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", word(0, 4), word(4, 2),
                                   word(6, 2), unsigned{g[8]}, unsigned{g[9]}, unsigned{g[10]}, unsigned{g[11]},
                                   unsigned{g[12]}, unsigned{g[13]}, unsigned{g[14]}, unsigned{g[15]});
}

}  // namespace simulator::driver
