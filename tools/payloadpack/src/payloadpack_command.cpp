#include "payloadpack/payloadpack_command.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <vector>

#include "codec/payload_record.h"

namespace payloadpack {
namespace {

constexpr const char* kUsage =
    "usage: payloadpack <input> <output>\n"
    "       payloadpack --expand <record> <output>\n";

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::ostream& err) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    err << "payloadpack: cannot read '" << path << "': " << error.message() << "\n";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || static_cast<uintmax_t>(in.gcount()) != size) {
    err << "payloadpack: cannot read '" << path << "'\n";
    return std::nullopt;
  }
  return bytes;
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes, std::ostream& err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    err << "payloadpack: cannot open '" << path << "' for writing\n";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    err << "payloadpack: cannot write '" << path << "'\n";
    return false;
  }
  return true;
}

int Pack(const std::string& inputPath, const std::string& outputPath, std::ostream& err) {
  const std::optional<std::vector<uint8_t>> input = ReadFile(inputPath, err);
  if (!input) return kExitFailure;
  const std::vector<uint8_t> record = codec::BuildPayloadRecord(*input);
  if (record.empty()) {
    err << "payloadpack: '" << inputPath << "' is " << input->size()
        << " bytes; a payload holds at most 4294967295\n";
    return kExitFailure;
  }
  return WriteFile(outputPath, record, err) ? kExitSuccess : kExitFailure;
}

int Expand(const std::string& recordPath, const std::string& outputPath, std::ostream& err) {
  const std::optional<std::vector<uint8_t>> record = ReadFile(recordPath, err);
  if (!record) return kExitFailure;
  std::vector<uint8_t> data;
  codec::RecordError error;
  try {
    error = codec::ExpandPayloadRecord(*record, data);
  } catch (const std::bad_alloc&) {
    err << "payloadpack: '" << recordPath << "': not enough memory for the size in its header\n";
    return kExitFailure;
  }
  if (error != codec::RecordError::kNone) {
    err << "payloadpack: '" << recordPath << "' is not a valid payload record: " << codec::DescribeRecordError(error)
        << "\n";
    return kExitFailure;
  }
  return WriteFile(outputPath, data, err) ? kExitSuccess : kExitFailure;
}

}  // namespace

int RunPayloadPack(std::span<const std::string> args, std::ostream& err) {
  if (args.size() == 2 && args[0] != "--expand") return Pack(args[0], args[1], err);
  if (args.size() == 3 && args[0] == "--expand") return Expand(args[1], args[2], err);
  err << kUsage;
  return kExitUsage;
}

}  // namespace payloadpack
