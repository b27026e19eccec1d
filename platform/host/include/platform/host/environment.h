// Environment variables of the simulated machine and ExpandEnvironmentStringsW's rules.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::host {

class Environment {
 public:
  explicit Environment(std::vector<std::pair<std::u16string, std::u16string>> variables);

  // The value of `name` (names ignore case), or null.
  const std::u16string* Find(std::u16string_view name) const;

  // ExpandEnvironmentStringsW: "%NAME%" of a defined variable becomes its value; an unknown
  // "%NAME%" stays as it is and expansion goes on after it; a "%" without a closing one stays too.
  std::u16string Expand(std::u16string_view text) const;

 private:
  std::vector<std::pair<std::u16string, std::u16string>> variables_;
};

}  // namespace platform::host
