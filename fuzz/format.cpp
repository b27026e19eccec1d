// base::FormatV with any format string over a fixed list of arguments of every kind: it never
// reads what it does not own (the sanitizers watch), and a length limit cuts the same text.
//
// A width taken from an argument ("%*d") is not capped the way written digits are, so
// "%d%*d" over these arguments asks for 559,038,737 blanks: every call here passes a limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/format.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string format = fuzz::Utf16FromBytes(data, size);
  const std::u16string text16 = u"text";
  const char16_t* nullText = nullptr;
  const base::FormatArg args[] = {
      int32_t{-5}, uint32_t{0xDEADBEEF}, INT64_MIN, UINT64_MAX, u'Z', text16, "narrow", nullText,
      uint8_t{200}, int16_t{-300}, true, int32_t{42}, std::u16string_view(u"view"), int32_t{-1},
  };
  constexpr size_t kOutputLimit = size_t{1} << 20;
  const std::u16string whole = base::FormatV(format, args, kOutputLimit);
  if (whole.size() > kOutputLimit) std::abort();

  const size_t limit = size % 61;
  const std::u16string cut = base::FormatV(format, args, limit);
  if (cut != whole.substr(0, limit)) std::abort();
  return 0;
}
