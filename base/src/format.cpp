#include "base/format.h"

#include <algorithm>

namespace base {
namespace {

constexpr std::u16string_view kBadArgument = u"<?>";
// Widths and precisions beyond this are cut: a stray argument must not ask for gigabytes.
constexpr int kMaxWidth = 100000;

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;
  char16_t conversion = 0;
};

class Output {
 public:
  explicit Output(size_t maxLength) : maxLength_(maxLength) {}
  void Append(std::u16string_view s) {
    if (text_.size() >= maxLength_) return;
    text_.append(s.substr(0, maxLength_ - text_.size()));
  }
  void AppendRepeated(char16_t c, size_t count) {
    if (text_.size() >= maxLength_) return;
    text_.append(std::min(count, maxLength_ - text_.size()), c);
  }
  std::u16string Take() { return std::move(text_); }

 private:
  std::u16string text_;
  size_t maxLength_;
};

class Arguments {
 public:
  explicit Arguments(std::span<const FormatArg> args) : args_(args) {}
  const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
  // '*' takes an int argument; anything else counts as 0.
  int NextInt() {
    const FormatArg* a = Next();
    if (a == nullptr || (a->kind() != FormatArg::Kind::Signed && a->kind() != FormatArg::Kind::Unsigned)) return 0;
    return static_cast<int>(static_cast<int32_t>(a->integer()));
  }

 private:
  std::span<const FormatArg> args_;
  size_t next_ = 0;
};

bool IsInteger(const FormatArg& a) {
  return a.kind() == FormatArg::Kind::Signed || a.kind() == FormatArg::Kind::Unsigned;
}

// Pads `body` (with an optional sign/prefix in front) to the width.
void Emit(Output& out, const Directive& directive, std::u16string_view prefix, std::u16string_view body, bool zeroPadAllowed) {
  const size_t length = prefix.size() + body.size();
  const size_t pad = directive.width > 0 && static_cast<size_t>(directive.width) > length ? static_cast<size_t>(directive.width) - length : 0;
  if (directive.left) {
    out.Append(prefix);
    out.Append(body);
    out.AppendRepeated(u' ', pad);
  } else if (directive.zero && zeroPadAllowed) {
    out.Append(prefix);
    out.AppendRepeated(u'0', pad);
    out.Append(body);
  } else {
    out.AppendRepeated(u' ', pad);
    out.Append(prefix);
    out.Append(body);
  }
}

std::u16string Digits(uint64_t value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char16_t buffer[64];
  size_t n = 0;
  do {
    buffer[n++] = static_cast<char16_t>(digits[value % base]);
    value /= base;
  } while (value != 0);
  std::u16string text(n, u'0');
  for (size_t i = 0; i < n; ++i) text[i] = buffer[n - 1 - i];
  return text;
}

void FormatInteger(Output& out, const Directive& directive, const FormatArg& arg) {
  const bool is64 = arg.bits() == 64;
  const uint64_t raw = is64 ? arg.integer() : (arg.integer() & 0xFFFFFFFFu);
  bool negative = false;
  uint64_t magnitude = raw;
  unsigned base = 10;
  switch (directive.conversion) {
    case u'd':
    case u'i': {
      const int64_t value = is64 ? static_cast<int64_t>(raw) : static_cast<int32_t>(static_cast<uint32_t>(raw));
      negative = value < 0;
      magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      break;
    }
    case u'x':
    case u'X':
      base = 16;
      break;
    case u'o':
      base = 8;
      break;
    default:
      break;
  }
  std::u16string body = Digits(magnitude, base, directive.conversion == u'X');
  if (directive.precision >= 0) {
    if (directive.precision == 0 && magnitude == 0) body.clear();
    if (body.size() < static_cast<size_t>(directive.precision)) body.insert(0, static_cast<size_t>(directive.precision) - body.size(), u'0');
  }
  std::u16string prefix;
  if (negative) {
    prefix = u"-";
  } else if (directive.conversion == u'd' || directive.conversion == u'i') {
    if (directive.plus) prefix = u"+";
    else if (directive.space) prefix = u" ";
  }
  if (directive.alternate && magnitude != 0) {
    if (directive.conversion == u'x') prefix += u"0x";
    if (directive.conversion == u'X') prefix += u"0X";
    if (directive.conversion == u'o' && (body.empty() || body[0] != u'0')) body.insert(0, 1, u'0');
  }
  Emit(out, directive, prefix, body, directive.precision < 0);
}

void FormatText(Output& out, const Directive& directive, const FormatArg& arg) {
  std::u16string converted;
  std::u16string_view text;
  if (arg.kind() == FormatArg::Kind::Text) {
    text = arg.text();
  } else if (arg.kind() == FormatArg::Kind::NarrowText) {
    converted.reserve(arg.narrow().size());
    for (char c : arg.narrow()) converted.push_back(static_cast<unsigned char>(c));
    text = converted;
  } else if (arg.kind() == FormatArg::Kind::Char) {
    converted.assign(1, static_cast<char16_t>(arg.integer()));
    text = converted;
  } else {
    text = kBadArgument;
  }
  if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision)) text = text.substr(0, static_cast<size_t>(directive.precision));
  Emit(out, directive, {}, text, false);
}

void FormatChar(Output& out, const Directive& directive, const FormatArg& arg) {
  if (arg.kind() != FormatArg::Kind::Char && !IsInteger(arg)) {
    Emit(out, directive, {}, kBadArgument, false);
    return;
  }
  const char16_t c = static_cast<char16_t>(arg.integer());
  Emit(out, directive, {}, std::u16string_view(&c, 1), false);
}

// Parses flags, width, precision and length at `i` (just after '%'); returns false when the
// format ends before a conversion character.
bool ParseDirective(std::u16string_view format, size_t& i, Arguments& args, Directive& directive) {
  for (; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c == u'-') directive.left = true;
    else if (c == u'+') directive.plus = true;
    else if (c == u' ') directive.space = true;
    else if (c == u'0') directive.zero = true;
    else if (c == u'#') directive.alternate = true;
    else break;
  }
  if (i < format.size() && format[i] == u'*') {
    directive.width = args.NextInt();
    if (directive.width < 0) {
      directive.left = true;
      directive.width = directive.width == INT32_MIN ? 0 : -directive.width;
    }
    directive.width = std::min(directive.width, kMaxWidth);
    ++i;
  } else {
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
      directive.width = std::min(directive.width * 10 + (format[i] - u'0'), kMaxWidth);
      ++i;
    }
  }
  if (i < format.size() && format[i] == u'.') {
    ++i;
    directive.precision = 0;
    if (i < format.size() && format[i] == u'*') {
      directive.precision = args.NextInt();
      if (directive.precision < 0) directive.precision = -1;
      directive.precision = std::min(directive.precision, kMaxWidth);
      ++i;
    } else {
      while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        directive.precision = std::min(directive.precision * 10 + (format[i] - u'0'), kMaxWidth);
        ++i;
      }
    }
  }
  // Length modifiers are accepted and ignored: each argument carries its own width.
  while (i < format.size()) {
    const char16_t c = format[i];
    if (c == u'h' || c == u'l' || c == u'w' || c == u'z' || c == u'j' || c == u't' || c == u'L') {
      ++i;
    } else if (c == u'I' && format.substr(i, 3) == u"I64") {
      i += 3;
    } else if (c == u'I' && format.substr(i, 3) == u"I32") {
      i += 3;
    } else {
      break;
    }
  }
  if (i >= format.size()) return false;
  directive.conversion = format[i++];
  return true;
}

}  // namespace

std::u16string FormatV(std::u16string_view format, std::span<const FormatArg> args, size_t maxLength) {
  Output out(maxLength);
  Arguments arguments(args);
  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find(u'%', i);
    if (percent == std::u16string_view::npos) {
      out.Append(format.substr(i));
      break;
    }
    out.Append(format.substr(i, percent - i));
    i = percent + 1;
    Directive directive;
    const size_t directiveStart = percent;
    if (!ParseDirective(format, i, arguments, directive)) {
      out.Append(format.substr(directiveStart));
      break;
    }
    if (directive.conversion == u'%') {
      out.Append(u"%");
      continue;
    }
    const bool known = directive.conversion == u'd' || directive.conversion == u'i' || directive.conversion == u'u' ||
                       directive.conversion == u'x' || directive.conversion == u'X' || directive.conversion == u'o' ||
                       directive.conversion == u'c' || directive.conversion == u'C' || directive.conversion == u's' ||
                       directive.conversion == u'S';
    if (!known) {
      out.Append(format.substr(directiveStart, i - directiveStart));
      continue;
    }
    const FormatArg* arg = arguments.Next();
    if (arg == nullptr) {
      Emit(out, directive, {}, kBadArgument, false);
      continue;
    }
    switch (directive.conversion) {
      case u's':
      case u'S':
        FormatText(out, directive, *arg);
        break;
      case u'c':
      case u'C':
        FormatChar(out, directive, *arg);
        break;
      default:
        if (IsInteger(*arg)) FormatInteger(out, directive, *arg);
        else Emit(out, directive, {}, kBadArgument, false);
        break;
    }
  }
  return out.Take();
}

}  // namespace base
