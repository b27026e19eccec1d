#include "platform/common/command_line_rules.h"

namespace platform::common {
namespace {

bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t'; }

class ArgumentSplitter {
 public:
  explicit ArgumentSplitter(std::u16string_view line) : line_(line) {}

  std::vector<std::u16string> Split() {
    arguments_.push_back(ProgramName());
    SkipSeparators();
    if (AtEnd()) return std::move(arguments_);
    while (!AtEnd()) {
      const char16_t c = line_[pos_];
      if (IsSeparator(c) && quotes_ == 0) {
        EndArgument();
        SkipSeparators();
        if (AtEnd()) return std::move(arguments_);
      } else if (c == u'\\') {
        current_ += c;
        ++backslashes_;
        ++pos_;
      } else if (c == u'"') {
        TakeQuotes();
      } else {
        current_ += c;
        backslashes_ = 0;
        ++pos_;
      }
    }
    EndArgument();
    return std::move(arguments_);
  }

 private:
  bool AtEnd() const { return pos_ >= line_.size(); }
  void SkipSeparators() {
    while (!AtEnd() && IsSeparator(line_[pos_])) ++pos_;
  }

  // Backslashes and quotes mean nothing here; a leading quote runs to the next one.
  std::u16string ProgramName() {
    std::u16string name;
    if (line_.front() == u'"') {
      for (++pos_; !AtEnd() && line_[pos_] != u'"'; ++pos_) name += line_[pos_];
      if (!AtEnd()) ++pos_;
    } else {
      for (; !AtEnd() && !IsSeparator(line_[pos_]); ++pos_) name += line_[pos_];
    }
    return name;
  }

  // A quote after 2n backslashes keeps n of them and opens or closes quoting; after 2n+1 it
  // keeps n and is itself literal. Counting on through a run of quotes, every third is literal.
  void TakeQuotes() {
    if (backslashes_ % 2 == 0) {
      current_.resize(current_.size() - backslashes_ / 2);
      ++quotes_;
    } else {
      current_.resize(current_.size() - backslashes_ / 2 - 1);
      current_ += u'"';
    }
    backslashes_ = 0;
    for (++pos_; !AtEnd() && line_[pos_] == u'"'; ++pos_) {
      if (++quotes_ == 3) {
        current_ += u'"';
        quotes_ = 0;
      }
    }
    if (quotes_ == 2) quotes_ = 0;
  }

  void EndArgument() {
    arguments_.push_back(std::move(current_));
    current_.clear();
    backslashes_ = 0;
  }

  std::u16string_view line_;
  size_t pos_ = 0;
  std::vector<std::u16string> arguments_;
  std::u16string current_;
  size_t backslashes_ = 0;
  int quotes_ = 0;  // 0: outside quotes, 1: inside, 2 is folded back to 0
};

}  // namespace

std::vector<std::u16string> SplitCommandLineLikeWindows(std::u16string_view commandLine,
                                                        std::u16string_view programPath) {
  commandLine = commandLine.substr(0, commandLine.find(u'\0'));  // the system reads a C string
  if (commandLine.empty()) return {std::u16string(programPath)};
  return ArgumentSplitter(commandLine).Split();
}

std::u16string QuoteArgumentLikeWindows(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stay.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, u'\\');  // they come before the closing quote
  quoted += u'"';
  return quoted;
}

std::u16string QuoteProgramNameLikeWindows(std::u16string_view programName) {
  const bool needsQuotes = programName.empty() || programName.front() == u'"' ||
                           programName.find_first_of(u" \t") != std::u16string_view::npos;
  if (!needsQuotes) return std::u16string(programName);
  return u"\"" + std::u16string(programName) + u"\"";
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  if (arguments.empty()) return {};
  std::u16string line = QuoteProgramNameLikeWindows(arguments.front());
  for (size_t i = 1; i < arguments.size(); ++i) {
    line += u' ';
    line += QuoteArgumentLikeWindows(arguments[i]);
  }
  return line;
}

}  // namespace platform::common
