#include "platform/host/environment.h"

#include "base/text.h"

namespace platform::host {

Environment::Environment(std::vector<std::pair<std::u16string, std::u16string>> variables)
    : variables_(std::move(variables)) {}

const std::u16string* Environment::Find(std::u16string_view name) const {
  for (const auto& [variable, value] : variables_) {
    if (base::EqualsIgnoreCase(variable, name)) return &value;
  }
  return nullptr;
}

std::u16string Environment::Expand(std::u16string_view text) const {
  std::u16string expanded;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find(u'%', position);
    const size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      expanded.append(text.substr(position));
      break;
    }
    expanded.append(text.substr(position, open - position));
    const std::u16string* value = close > open + 1 ? Find(text.substr(open + 1, close - open - 1)) : nullptr;
    if (value != nullptr) {
      expanded.append(*value);
    } else {
      expanded.append(text.substr(open, close - open + 1));
    }
    position = close + 1;
  }
  return expanded;
}

}  // namespace platform::host
