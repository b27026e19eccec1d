// printf-style formatting into UTF-16, so that format strings such as
// "  MF1300: Err=0x%X I/F=%X.%X" are used as they stand.
//
// Conversions: %s %c %d %i %u %x %X %%, flags "-+ 0#", width and precision (digits or '*'),
// length modifiers h, l, ll, I64 (accepted; an argument's own width decides). Arguments carry
// their type: an integer given to %s, or a string given to %d, prints "<?>" instead of reading
// memory it does not own. A conversion without an argument prints "<?>" too. Format() checks a
// literal format string against its arguments at compile time; FormatV() takes any format.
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

namespace format_check {

enum class ArgClass { Integer, Char, Text, Other };

template <typename T>
consteval ArgClass Classify() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, char16_t>) {
    return ArgClass::Char;
  } else if constexpr (std::is_integral_v<U>) {
    return ArgClass::Integer;
  } else if constexpr (std::is_convertible_v<const U&, std::u16string_view> ||
                       std::is_convertible_v<const U&, std::string_view> ||
                       std::is_same_v<std::decay_t<U>, const char16_t*> || std::is_same_v<std::decay_t<U>, const char*>) {
    return ArgClass::Text;
  } else {
    return ArgClass::Other;
  }
}

// Reached only in constant evaluation, where calling a non-constexpr function stops the build
// with this function's name in the message.
void FormatStringDoesNotMatchItsArguments();

// Checks the conversions of `format` against the classes of the arguments, in order.
consteval bool Matches(std::u16string_view format, const ArgClass* classes, size_t count) {
  size_t next = 0;
  const auto take = [&](bool (*accepts)(ArgClass)) {
    if (next >= count || !accepts(classes[next])) return false;
    ++next;
    return true;
  };
  constexpr auto isInteger = [](ArgClass c) { return c == ArgClass::Integer; };
  constexpr auto isChar = [](ArgClass c) { return c == ArgClass::Integer || c == ArgClass::Char; };
  constexpr auto isText = [](ArgClass c) { return c == ArgClass::Text || c == ArgClass::Char; };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    ++i;
    while (i < format.size() && (format[i] == u'-' || format[i] == u'+' || format[i] == u' ' || format[i] == u'0' ||
                                 format[i] == u'#')) {
      ++i;
    }
    if (i < format.size() && format[i] == u'*') {
      if (!take(isInteger)) return false;
      ++i;
    }
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') ++i;
    if (i < format.size() && format[i] == u'.') {
      ++i;
      if (i < format.size() && format[i] == u'*') {
        if (!take(isInteger)) return false;
        ++i;
      }
      while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') ++i;
    }
    while (i < format.size() && (format[i] == u'h' || format[i] == u'l' || format[i] == u'w' || format[i] == u'z' ||
                                 format[i] == u'j' || format[i] == u't' || format[i] == u'L' || format[i] == u'I' ||
                                 format[i] == u'6' || format[i] == u'4' || format[i] == u'3' || format[i] == u'2')) {
      ++i;
    }
    if (i >= format.size()) return false;
    switch (format[i]) {
      case u'%':
        break;
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        if (!take(isInteger)) return false;
        break;
      case u'c': case u'C':
        if (!take(isChar)) return false;
        break;
      case u's': case u'S':
        if (!take(isText)) return false;
        break;
      default:
        return false;
    }
  }
  return next == count;
}

}  // namespace format_check

// A format string literal checked at compile time against the types of the arguments that go
// with it: each conversion has an argument of its kind, and no argument is left over.
template <typename... Args>
class FormatString {
 public:
  template <typename S>
    requires std::is_convertible_v<const S&, std::u16string_view>
  consteval FormatString(const S& text) : text_(text) {  // NOLINT(google-explicit-constructor)
    constexpr format_check::ArgClass classes[sizeof...(Args) + 1] = {format_check::Classify<Args>()...,
                                                                      format_check::ArgClass::Other};
    if (!format_check::Matches(text_, classes, sizeof...(Args))) format_check::FormatStringDoesNotMatchItsArguments();
  }
  constexpr std::u16string_view get() const { return text_; }

 private:
  std::u16string_view text_;
};

template <typename... Args>
std::u16string Format(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatV(format.get(), {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatV(format.get(), list);
  }
}

}  // namespace base
