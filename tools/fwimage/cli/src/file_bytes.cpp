/*
 * Reads and writes whole files as byte vectors, turning each failure into a message that names the
 * path.
 */
#include "file_bytes.h"

#include <filesystem>
#include <fstream>
#include <new>

namespace fwimage {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error) {
  std::error_code code;
  // A folder is refused by name; if the check itself fails, file_size below reports that error.
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot read '" + path + "': it is a folder";
    return std::nullopt;
  }
  const uintmax_t size = std::filesystem::file_size(path, code);
  if (code) {
    error = "cannot read '" + path + "': " + code.message();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // The size comes from the file system, so a huge file becomes a message here instead of an
  // escaping exception.
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    error = "cannot read '" + path + "': not enough memory for " + std::to_string(size) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also fails when fewer bytes arrive than the size taken earlier, for example when the file
  // shrank in between.
  if (!in || static_cast<uintmax_t>(in.gcount()) != size) {
    error = "cannot read '" + path + "'";
    return std::nullopt;
  }
  return bytes;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open '" + path + "' for writing";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a late write failure shows in the stream state checked
  // next.
  out.close();
  if (!out) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace fwimage
