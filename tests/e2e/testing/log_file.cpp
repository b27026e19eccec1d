#include "log_file.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>

#include "base/text.h"

namespace e2e {
namespace {

constexpr size_t kTimestampUnits = 20;

std::u16string UnitsOf(const std::vector<uint8_t>& bytes, size_t offset) {
  std::u16string units;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return units;
}

LogLine SplitTimestamp(std::u16string_view line) {
  static const std::regex timestamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  const std::string prefix = base::ToUtf8(line.substr(0, kTimestampUnits));
  if (line.size() >= kTimestampUnits && std::regex_match(prefix, timestamp)) {
    return {prefix, base::ToUtf8(line.substr(kTimestampUnits))};
  }
  return {"", base::ToUtf8(line)};
}

}  // namespace

bool LogFile::StartsWithByteOrderMark() const { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE; }

size_t LogFile::ByteOrderMarks() const {
  size_t marks = 0;
  for (char16_t unit : UnitsOf(bytes, 0)) marks += unit == u'\uFEFF' ? 1 : 0;
  return marks;
}

bool LogFile::EndsWithLineEnd() const {
  const std::u16string units = UnitsOf(bytes, 0);
  return units.size() >= 2 && units.ends_with(u"\r\n");
}

std::vector<LogLine> LogFile::Lines() const {
  const std::u16string units = UnitsOf(bytes, StartsWithByteOrderMark() ? 2 : 0);
  std::vector<LogLine> lines;
  std::u16string_view rest = units;
  while (!rest.empty()) {
    const size_t end = rest.find(u"\r\n");
    lines.push_back(SplitTimestamp(rest.substr(0, end)));
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return lines;
}

std::vector<std::string> LogFile::Texts() const {
  std::vector<std::string> texts;
  for (const LogLine& line : Lines()) texts.push_back(line.text);
  return texts;
}

LogFile ReadLogFile(const std::filesystem::path& file) {
  LogFile log;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return log;
  log.exists = true;
  log.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return log;
}

::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& texts,
                                           const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const std::string& text : texts) {
    if (next < expected.size() && text == expected[next]) ++next;
  }
  if (next == expected.size()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "missing (in order) \"" << expected[next] << "\"; the log holds:";
  for (const std::string& text : texts) failure << "\n  \"" << text << "\"";
  return failure;
}

::testing::AssertionResult NoLineContains(const std::vector<std::string>& texts, const std::string& fragment) {
  for (const std::string& text : texts) {
    if (text.find(fragment) != std::string::npos) {
      return ::testing::AssertionFailure() << "unexpected line \"" << text << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
