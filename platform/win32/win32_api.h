// The one place the Win32 headers come in. The ports have members named like the macros
// windows.h defines (MessageBox, LoadString, ExitWindows), so those macros go; the W calls are named.
#pragma once

#include <windows.h>

#undef MessageBox
#undef LoadString
#undef ExitWindows

#include <string>
#include <string_view>

namespace platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// char16_t and wchar_t are the same code units on Windows; the casts live here only.
inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

inline std::u16string FromWide(const wchar_t* text, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string FromWide(const wchar_t* text) {
  return text ? FromWide(text, std::char_traits<wchar_t>::length(text)) : std::u16string();
}

}  // namespace platform::win32
