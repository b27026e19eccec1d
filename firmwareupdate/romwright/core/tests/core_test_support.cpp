/*
 * Implements the helpers the core tests share: a command-line splitter that cuts at blanks,
 * byte-level file reading and writing through the FileSystem port, and decoding of the UTF-16LE
 * log into lines. CoreFakes creates its folders before opening the log inside one of them.
 */
#include "core_test_support.h"

#include <memory>

namespace romwright::testing_support {

bool BlankCommandLineSplitter::Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) {
  if (fail) return false;
  arguments.clear();
  size_t pos = 0;
  while (pos < commandLine.size()) {
    const size_t start = commandLine.find_first_not_of(u' ', pos);
    if (start == std::u16string::npos) break;
    const size_t end = commandLine.find(u' ', start);
    // When no blank follows, npos makes substr take the rest of the line, and setting pos to npos
    // ends the loop because npos exceeds any size.
    arguments.push_back(commandLine.substr(start, end == std::u16string::npos ? end : end - start));
    pos = end;
  }
  return true;
}

std::vector<uint8_t> ReadFileBytes(platform::FileSystem& files, const std::u16string& path) {
  std::unique_ptr<platform::File> file;
  platform::OpenOptions options;
  // Sharing write as well as read lets a file still open for writing elsewhere, such as the log,
  // be read.
  options.share = platform::kShareRead | platform::kShareWrite;
  if (files.Open(path, options, file) != platform::kErrorSuccess) return {};
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  uint32_t done = 0;
  while (file->Read(chunk, done) == platform::kErrorSuccess && done != 0) bytes.insert(bytes.end(), chunk, chunk + done);
  return bytes;
}

bool WriteFileBytes(platform::FileSystem& files, const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<platform::File> file;
  platform::OpenOptions options;
  options.access = platform::kAccessWrite;
  options.disposition = platform::Disposition::CreateAlways;
  if (files.Open(path, options, file) != platform::kErrorSuccess) return false;
  uint32_t done = 0;
  return file->Write(bytes, done) == platform::kErrorSuccess && file->Close() == platform::kErrorSuccess;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::u16string> LogFileLines(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  // Starts at byte 2 to skip the byte-order mark and pairs bytes little-endian, dropping an odd
  // trailing byte; bytes FF FE 41 00 give u"A".
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  std::vector<std::u16string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find(u"\r\n", pos);
    if (end == std::u16string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::u16string> LogTexts(const std::vector<uint8_t>& bytes) {
  std::vector<std::u16string> texts;
  // Lines shorter than the 20-unit timestamp are kept whole rather than cut.
  for (const std::u16string& line : LogFileLines(bytes)) texts.push_back(line.size() >= 20 ? line.substr(20) : line);
  return texts;
}

// The log folder must exist before OpenAt, and the INI profile was given C:\Windows as its folder.
CoreFakes::CoreFakes() {
  files.CreateFolder(u"C:\\Logs");
  files.CreateFolder(u"C:\\Temp");
  files.CreateFolder(u"C:\\Windows");
  log.OpenAt(2, kTestLogPath);
}

}  // namespace romwright::testing_support
