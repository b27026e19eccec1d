// The log file as the program leaves it: UTF-16LE bytes with a byte-order mark, lines ended by
// CR LF, each starting with a "YYYY/MM/DD hh:mm:ss " timestamp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

struct LogLine {
  std::string timestamp;  // the 20-character prefix, blank included; empty when the line has none
  std::string text;       // the rest, as UTF-8
};

struct LogFile {
  bool exists = false;
  std::vector<uint8_t> bytes;

  bool StartsWithByteOrderMark() const;
  // U+FEFF units anywhere in the file (a second mark shows up here).
  size_t ByteOrderMarks() const;
  bool EndsWithLineEnd() const;
  // The lines after the mark, split at CR LF; text after the last CR LF is a line too.
  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
};

LogFile ReadLogFile(const std::filesystem::path& file);

// Every line of `expected` occurs in `texts`, in this order (others may come between).
::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& texts,
                                           const std::vector<std::string>& expected);
// No line of `texts` contains `fragment`.
::testing::AssertionResult NoLineContains(const std::vector<std::string>& texts, const std::string& fragment);

}  // namespace e2e
