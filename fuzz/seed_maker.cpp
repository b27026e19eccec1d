// Writes the generated seeds of a fuzz target: binary inputs that are easier to make with the
// project's own code than to keep as files (LZNT1 streams, payload records, UTF-16 text).
//   fuzz_seed_maker <target> <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"
#include "codec/lznt1.h"
#include "codec/testing/test_data.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::map<std::string, Bytes>;

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Utf16Le(std::u16string_view text) {
  Bytes bytes;
  base::ByteWriter writer(bytes);
  for (char16_t c : text) writer.U16(c);
  return bytes;
}

Bytes Utf16Be(std::u16string_view text) {
  Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c >> 8));
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

Bytes Concat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Samples with long matches, no matches, and both across chunk boundaries.
std::map<std::string, Bytes> CodecSamples() {
  Bytes runs(9000);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<uint8_t>((i / 700) % 2 ? 0xFF : i % 5);
  return {
      {"empty", {}},
      {"text", FromText("[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n")},
      {"runs", runs},
      {"firmware", codec::testing::MakeFirmwareLikeImage(6000, 7)},
      {"random", codec::testing::MakeRandomBytes(700, 3)},
  };
}

// One output-size byte, then the stream; a stored chunk and a lone end marker among them.
Seeds Lznt1Seeds() {
  Seeds seeds;
  uint8_t selector = 0x10;
  for (const auto& [name, data] : CodecSamples()) {
    seeds[name] = Concat({selector}, codec::Lznt1Compress(data));
    selector = static_cast<uint8_t>(selector * 3 + 0x2B);
  }
  seeds["exact_chunks"] = Concat({0xF2}, codec::Lznt1Compress(CodecSamples()["runs"]));
  seeds["stored_chunk"] = {0x40, 0x03, 0x30, 'a', 'b', 'c', 'd', 0x00, 0x00};
  seeds["end_marker"] = {0x01, 0x00, 0x00};
  return seeds;
}

// Compressed records: CRC-32/BZIP2 and expanded size, then the LZNT1 stream.
Seeds PayloadSeeds() {
  Seeds seeds;
  for (const auto& [name, data] : CodecSamples()) {
    Bytes record;
    base::ByteWriter writer(record);
    writer.U32(codec::ComputeCrc32Bzip2(data));
    writer.U32(static_cast<uint32_t>(data.size()));
    writer.Bytes(codec::Lznt1Compress(data));
    seeds[name] = record;
  }
  // A header that claims far more than the stream holds.
  Bytes huge = seeds["text"];
  base::ByteWriter(huge).PatchU32(4, 0xFFFFFFF0u);
  seeds["huge_claim"] = huge;
  return seeds;
}

Seeds CommandLineSeeds() {
  // The first unit separates the arguments of the round trip.
  return {
      {"plain", Utf16Le(u"|C:\\Romwright.exe|UiMode=2|a b.rom|")},
      {"quotes", Utf16Le(u" \"C:\\Program Files\\R.exe\" a\\\\\\\"b \"\"\"x\"\"\" c\\\\\"d e\"\tf")},
      {"backslashes", Utf16Le(u"#prog#\\\\server\\share\\#ends with\\#\"\"#\\\"")},
      {"controls", Utf16Le(u"\tprog\ta\r\nb\t\t\x3000\xD800")},
  };
}

Seeds BiosVersionSeeds() {
  return {
      {"full", Utf16Le(u"V1.00L15A M01-0123")},
      {"level", Utf16Le(u"V1.00L10")},
      {"m_only", Utf16Le(u"V2.99L79Z M09")},
      {"sample", Utf16Le(u"V0.01L80 M00-0000")},
      {"bad_suffix", Utf16Le(u"V1.00L15M M01-0123")},
  };
}

Seeds FormatSeeds() {
  return {
      {"log_line", Utf16Le(u"  MF1300: Err=0x%X I/F=%X.%X")},
      {"versions", Utf16Le(u"V%u.%02XL%02X M%02X-%04X %04X.%04X.%04X.%04X %c%c%c%c%c%05u")},
      {"flags", Utf16Le(u"%-8s|%+d|% d|%#x|%08.3d|%*d|%.*s|%%|%hs|%ls|%I64u|%lld|%i")},
      {"no_args", Utf16Le(u"%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %d")},
      // The second argument read as a width: 559,038,737 blanks without a limit.
      {"star_width", Utf16Le(u"%d%*d|%-*.*s|%99999d")},
  };
}

// The 8-bit seeds are checked in; these are the UTF-16 files.
Seeds IniSeeds() {
  const std::u16string text =
      u"[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n[Fuzz Section]\r\nx=\x4E2D";
  return {
      {"utf16le.ini", Concat({0xFF, 0xFE}, Utf16Le(text))},
      {"utf16be.ini", Concat({0xFE, 0xFF}, Utf16Be(text))},
      {"utf16le_odd.ini", Concat(Concat({0xFF, 0xFE}, Utf16Le(u"[Settings]\nIniFileVersion")), {0x41})},
  };
}

const std::map<std::string, std::function<Seeds()>> kTargets = {
    {"lznt1_decompress", Lznt1Seeds}, {"payload_record", PayloadSeeds}, {"command_line", CommandLineSeeds},
    {"bios_version", BiosVersionSeeds}, {"format", FormatSeeds},       {"ini_profile", IniSeeds},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || kTargets.count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: fuzz_seed_maker <target> <folder>\n");
    return 2;
  }
  const std::filesystem::path folder(argv[2]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const auto& [name, bytes] : kTargets.at(argv[1])()) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
