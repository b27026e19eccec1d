// The program's own resources on the host: string tables and RT_RCDATA items compiled into the
// program as constant data by the resource generator, which registers them here at static
// initialisation so that the host backend finds them without knowing the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::host {

// One string of a string table in one language.
struct ResourceString {
  uint32_t id = 0;
  uint16_t language = 0;  // LANGID, e.g. 1033
  std::u16string_view text;
};

// One language-neutral RT_RCDATA item; [begin, end) is static data of the program.
struct ResourceData {
  uint16_t id = 0;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
};

// Views of static arrays; they must outlive every lookup (the generator emits them as constants).
struct ResourceTables {
  std::span<const ResourceString> strings;
  std::span<const ResourceData> rcdata;
};

// Adds a program's tables to the registry. Generated sources create one at static
// initialisation; registration is not thread-safe and is done before the program runs.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(const ResourceTables& tables);
};

// The tables registered so far, in registration order.
std::span<const ResourceTables> RegisteredResources();

}  // namespace platform::host
