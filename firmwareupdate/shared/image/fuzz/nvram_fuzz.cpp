// The NVRAM store reader over arbitrary bytes, taken both as a store and as an image that holds
// one: every variable's data lies inside the store and never exceeds its record.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "firmware/image/nvram_store.h"

namespace {

void CheckStore(std::span<const uint8_t> store) {
  const firmware::NvramStore nvram(store);
  for (const auto& variable : nvram.List()) {
    if (variable.data.size() != variable.dataSize || variable.dataSize > 0xFFFE) std::abort();
    if (variable.data.data() < store.data() || variable.data.data() + variable.data.size() > store.data() + store.size()) {
      std::abort();
    }
    (void)nvram.Find(variable.name, variable.vendor);
  }
  (void)nvram.Find(u"StdDefaults", firmware::kStdDefaultsGuid);
  (void)nvram.Find(u"Setup", firmware::kSetupGuid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  CheckStore(input);
  if (const auto store = firmware::FindNvramStore(input)) CheckStore(*store);
  (void)firmware::LookUpSetupVariableSizes(input, nullptr);
  return 0;
}
