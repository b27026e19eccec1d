#include "unpacker/package/volume_name.h"

#include <algorithm>

namespace unpacker {

namespace {

constexpr std::u16string_view kVolume1Ending = u"1.cab";
constexpr std::u16string_view kNotInFileNames = u"\\/:*?\"<>|";

bool IsAllowedInFileName(char16_t c) { return c >= u' ' && kNotInFileNames.find(c) == std::u16string_view::npos; }

}  // namespace

bool IsVolume1Name(std::u16string_view name) {
  return name.ends_with(kVolume1Ending) && std::all_of(name.begin(), name.end(), IsAllowedInFileName);
}

}  // namespace unpacker
