#include "base/text.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

std::u16string RegistryStore::Key(const std::u16string& path, const std::u16string& name) {
  std::u16string key;
  for (char16_t c : path) key.push_back(base::ToUpper(c));
  key.push_back(u'\0');  // neither part can hold it, so the pair stays unambiguous
  for (char16_t c : name) key.push_back(base::ToUpper(c));
  return key;
}

void RegistryStore::Set(const std::u16string& path, const std::u16string& name, RegistryValue value) {
  values_[Key(path, name)] = std::move(value);
}

const RegistryValue* RegistryStore::Find(const std::u16string& path, const std::u16string& name) const {
  const auto found = values_.find(Key(path, name));
  return found == values_.end() ? nullptr : &found->second;
}

}  // namespace simulator::driver
