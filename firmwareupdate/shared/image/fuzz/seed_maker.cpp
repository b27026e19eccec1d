// Writes the generated seeds of the image fuzz targets, built with the tests' fixture writers.
//   firmware_image_seed_maker <target> <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/byte_reader.h"
#include "image_fixture.h"

namespace {

using firmware::fixture::Bytes;
using Seeds = std::map<std::string, Bytes>;
namespace fx = firmware::fixture;

// An arbitrary vendor GUID, used both for the FFS1 volume's file and for the "Other" variable.
constexpr base::Guid kVendor = base::MakeGuid(0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16});

// A ROM of 0xFF bytes whose misc table header sits 0x400 bytes past any capsule header, with
// directory entries 20, 30, 31 and 4.
Bytes RomWithMiscTable(size_t length, size_t capsuleHeaderLength = 0) {
  Bytes rom(length, 0xFF);
  fx::MiscTableLayout layout;
  layout.capsuleHeaderLength = capsuleHeaderLength;
  layout.headerOffset = capsuleHeaderLength + 0x400;
  layout.extendedAttribute = 0x0040;
  // Entry 4's length word 1 gives 1 x 4096 + 4 = 4100 bytes, so the buffer is exactly that long;
  // its last byte is the one set for the checksum.
  Bytes paged(4096 + 4, 0);
  fx::PutU16(paged, 0, 1);
  fx::FixChecksum(paged, 0, paged.size(), paged.size() - 1);
  layout.entries = {{20, fx::MakeEntry20(4, 1, 1, 0, 1)}, {30, fx::MakeEntry30(0)}, {31, fx::MakeEntry31(1)}, {4, paged}};
  fx::PlaceMiscTable(rom, layout);
  return rom;
}

Bytes Capsule() {
  // 0x10200 mod 0x10000 is 0x200, inside 512..8192, so the parser reads a 0x200-byte capsule
  // header.
  Bytes file = RomWithMiscTable(0x10200, 0x200);
  // The end-of-ROM volume runs from 0x200 + 0xF000 to 0x10200, the file's end, so header and ROM
  // fill the file.
  fx::Place(file, 0x200 + 0xF000, fx::MakeEndOfRomVolume(0x1000));
  return file;
}

Bytes Container(std::string_view text, const Bytes& rom) {
  // Two records each carrying half the ROM; decoding joins them back into `rom`, unless the header
  // text holds "/SPSB", which drops the first half.
  const size_t half = rom.size() / 2;
  return fx::MakeBiosGuardContainer(text, {{fx::Ascii("script"), Bytes(rom.begin(), rom.begin() + half)},
                                           {{}, Bytes(rom.begin() + half, rom.end())}});
}

Bytes Store() {
  fx::NvarLayout setup;
  setup.attributes = 0x81;
  setup.name = u"Setup";
  setup.data = Bytes(40, 0x5E);
  fx::NvarLayout follow;
  follow.dataOnly = true;
  follow.attributes = 0x81;
  follow.data = Bytes(12, 0x22);
  // Setup's next-version offset points just past its own record, so the data-only record behind it
  // becomes Setup's current data.
  setup.next = static_cast<uint32_t>(fx::MakeNvar(setup).size());
  fx::NvarLayout tse;
  tse.attributes = 0x83;
  tse.name = u"AMITSESetup";
  tse.slot = 1;
  tse.data = Bytes(8, 0x7E);
  tse.extendedFlags = 0x01;
  const Bytes inner = fx::MakeNvramStore({fx::MakeNvar(setup), fx::MakeNvar(follow), fx::MakeNvar(tse)},
                                         {firmware::kSetupGuid, firmware::kAmiTseSetupGuid}, 8);
  fx::NvarLayout defaults;
  defaults.attributes = 0x83;
  defaults.name = u"StdDefaults";
  defaults.guid = firmware::kStdDefaultsGuid;
  // The inner store becomes StdDefaults' data, the path LookUpSetupVariableSizes follows to reach
  // Setup and AMITSESetup.
  defaults.data = inner;
  fx::NvarLayout other;
  other.attributes = 0xC0;
  other.name = u"Other";
  other.guid = kVendor;
  other.extendedFlags = 0x31;
  other.data = {1, 2, 3};
  return fx::MakeNvramStore({fx::MakeNvar(other), fx::MakeNvar(defaults)}, {}, 16);
}

Bytes ImageWithStore() {
  // The 0x40 leading bytes keep the volume off offset 0 while leaving it on the 16-byte steps the
  // volume search takes.
  Bytes image(0x40, 0xFF);
  const Bytes volume = fx::MakeFirmwareVolume(firmware::kFirmwareFileSystem2Guid,
                                              {{firmware::kNvramStoreFileGuid, Store()}});
  image.insert(image.end(), volume.begin(), volume.end());
  return image;
}

// Lays out the file search target's input: start, length, searched GUID, then the data.
Bytes SearchInput(uint32_t start, uint32_t length, const base::Guid& guid, const Bytes& data) {
  Bytes out;
  base::ByteWriter w(out);
  w.U32(start);
  w.U32(length);
  w.Bytes(guid);
  w.Bytes(data);
  return out;
}

// Magic at 0, kind word at 4, and the record length repeated at 12.
Bytes Record(std::string_view magic, uint32_t kind, uint32_t length) {
  Bytes out(length, 0);
  fx::Place(out, 0, fx::Ascii(magic));
  fx::PutU32(out, 4, kind);
  fx::PutU32(out, 12, length);
  return out;
}

Seeds MakeSeeds(const std::string& target) {
  if (target == "firmware_image_decode") {
    const Bytes rom = RomWithMiscTable(0x2000);
    return {{"container", Container("BIOS=1;", rom)},
            {"spsb", Container("A;/SPSB;B", rom)},
            {"end_first", fx::MakeBiosGuardContainer("", {})},
            {"small", fx::MakeBiosGuardContainer("", {{{}, fx::Ascii("piece")}}, false)}};
  }
  if (target == "firmware_image_parse") {
    return {{"plain", RomWithMiscTable(0x3000)}, {"capsule", Capsule()}, {"container", Container("", RomWithMiscTable(0x2000))}};
  }
  if (target == "firmware_image_file_search") {
    const Bytes volumes = ImageWithStore();
    Bytes two = fx::MakeFirmwareVolume(firmware::kFirmwareFileSystem1Guid, {{kVendor, Bytes(30, 1), true}});
    const Bytes second = fx::MakeEndOfRomVolume();
    two.insert(two.end(), second.begin(), second.end());
    // A length of 0xFFFFFFFF is clipped to the data, so the whole input is searched; large_file
    // limits the range to its first 0x200 bytes.
    return {{"store", SearchInput(0, 0xFFFFFFFF, firmware::kNvramStoreFileGuid, volumes)},
            {"two_volumes", SearchInput(0, 0xFFFFFFFF, firmware::kEndOfRomVolumeFileGuid, two)},
            {"large_file", SearchInput(0, 0x200, kVendor, two)}};
  }
  if (target == "firmware_image_detect") {
    Bytes batteries = Record("ZBFW", 0, 272);
    const Bytes second = Record("ZBFW", 1, 280);
    batteries.insert(batteries.end(), second.begin(), second.end());
    // 0x8000 is the smallest size the EC rule accepts and is not 0x30800, so this is taken as an
    // LPC EC rather than a base EC.
    Bytes ec(0x8000, 0xFF);
    fx::Place(ec, 0x100, fx::Ascii("$AMIEC"));
    return {{"espi_ec", Record("ZECF", 3, 272)}, {"usb_pd", Record("ZPDF", 5, 288)}, {"batteries", batteries},
            {"lpc_ec", ec}, {"plain", RomWithMiscTable(0x3000)}, {"capsule", Capsule()}};
  }
  if (target == "firmware_image_nvram") {
    return {{"store", Store()}, {"image", ImageWithStore()}};
  }
  // An unknown target gets no seeds, which main reports as an error.
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a usage error or unknown target, 1 a failed write.
  if (argc != 3) {
    std::fprintf(stderr, "usage: firmware_image_seed_maker <target> <folder>\n");
    return 2;
  }
  const Seeds seeds = MakeSeeds(argv[1]);
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds for %s\n", argv[1]);
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
