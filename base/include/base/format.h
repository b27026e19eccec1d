// printf-style formatting into UTF-16, so that format strings such as
// "  MF1300: Err=0x%X I/F=%X.%X" are used as they stand.
//
// Conversions: %s %c %d %i %u %x %X %%, flags "-+ 0#", width and precision (digits or '*'),
// length modifiers h, l, ll, I64 (accepted; an argument's own width decides). Arguments carry
// their type: an integer given to %s, or a string given to %d, prints "<?>" instead of reading
// memory it does not own. A conversion without an argument prints "<?>" too.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Char, Text, NarrowText };

  template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>) && (!std::is_same_v<T, char16_t>)
  FormatArg(T value)  // NOLINT(google-explicit-constructor)
      : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
        bits_(sizeof(T) * 8 > 32 ? 64 : 32),
        integer_(static_cast<uint64_t>(value)) {}
  FormatArg(bool value) : kind_(Kind::Unsigned), bits_(32), integer_(value ? 1 : 0) {}  // NOLINT
  FormatArg(char16_t c) : kind_(Kind::Char), bits_(16), integer_(c) {}                   // NOLINT
  FormatArg(std::u16string_view text) : kind_(Kind::Text), text_(text) {}               // NOLINT
  FormatArg(const std::u16string& text) : kind_(Kind::Text), text_(text) {}             // NOLINT
  FormatArg(const char16_t* text)                                                       // NOLINT
      : kind_(Kind::Text), text_(text ? std::u16string_view(text) : std::u16string_view(u"(null)")) {}
  // 8-bit text (ASCII or Latin-1), e.g. for "%hs".
  FormatArg(std::string_view text) : kind_(Kind::NarrowText), narrow_(text) {}  // NOLINT
  FormatArg(const char* text)                                                   // NOLINT
      : kind_(Kind::NarrowText), narrow_(text ? std::string_view(text) : std::string_view("(null)")) {}

  Kind kind() const { return kind_; }
  unsigned bits() const { return bits_; }
  uint64_t integer() const { return integer_; }
  std::u16string_view text() const { return text_; }
  std::string_view narrow() const { return narrow_; }

 private:
  Kind kind_;
  unsigned bits_ = 0;
  uint64_t integer_ = 0;
  std::u16string_view text_;
  std::string_view narrow_;
};

// Formats with the given arguments. Output longer than maxLength code units is truncated.
std::u16string FormatV(std::u16string_view format, std::span<const FormatArg> args,
                       size_t maxLength = SIZE_MAX);

template <typename... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatV(format, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatV(format, list);
  }
}

}  // namespace base
