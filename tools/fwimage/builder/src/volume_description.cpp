/*
 * Reads firmware volume descriptions into FirmwareVolumeLayout values and writes them with
 * WriteFirmwareVolume. ReadVolume takes the file system name or GUID, an optional size and the
 * files. Each file is either a GUID, type and content, or an NVRAM store placed in a file with a
 * fixed GUID. ReadEndOfRomVolume builds a fixed FFS2 volume that carries a marker GUID, and it
 * differs only in size and offset.
 */
#include "volume_description.h"

#include "build_failure.h"
#include "nvram_description.h"

namespace fwimage::detail {
namespace {

// {7A9354D9-0468-444A-81CE-0BF617D890DF}, {8C8CE578-8A3D-4F1C-9935-896185C32DD3},
// {5473C07A-3DCB-4DCA-BD6F-1E9689E7349A}.
constexpr std::string_view kFfs1 = "7A9354D9-0468-444A-81CE-0BF617D890DF";
constexpr std::string_view kFfs2 = "8C8CE578-8A3D-4F1C-9935-896185C32DD3";
constexpr std::string_view kFfs3 = "5473C07A-3DCB-4DCA-BD6F-1E9689E7349A";
constexpr std::string_view kNvramStoreFile = "CEF5B9A3-476D-497F-9FDC-E98143E0422C";
constexpr std::string_view kEndOfRomFile = "0B4AE6BE-6DA6-4908-8A71-7E6A8A33B11C";
constexpr std::string_view kEndOfRomMarker = "6A6D576A-8F38-45E7-97C0-8ACD9E992674";
constexpr size_t kEndOfRomMarkerOffset = 4;

// Used only with the constant GUID texts above.
base::Guid KnownGuid(std::string_view text) { return *base::ParseGuid(text); }

base::Guid ReadFileSystem(Fields& fields) {
  // "ffs2" is the default, and any other GUID text is also accepted.
  const std::string name = fields.TextOr("file_system", "ffs2");
  if (name == "ffs1") return KnownGuid(kFfs1);
  if (name == "ffs2") return KnownGuid(kFfs2);
  if (name == "ffs3") return KnownGuid(kFfs3);
  const auto guid = base::ParseGuid(name);
  if (!guid) fields.Fail("file_system", "expected \"ffs1\", \"ffs2\", \"ffs3\" or a GUID");
  return *guid;
}

FirmwareFileLayout ReadFile(const Json& node, const std::string& path, BuildContext& context) {
  Fields fields(node, path);
  FirmwareFileLayout file;
  // An NVRAM store file gets the fixed store GUID and the bytes ReadNvramStore writes. "guid",
  // "type" and "data" are not read in this case, so the type keeps the FirmwareFileLayout default.
  if (fields.Has("nvram_store")) {
    file.guid = KnownGuid(kNvramStoreFile);
    file.data = ReadNvramStore(fields.Required("nvram_store"), fields.PathOf("nvram_store"), context);
  } else {
    const auto guid = base::ParseGuid(fields.Text("guid"));
    if (!guid) fields.Fail("guid", "expected a GUID");
    file.guid = *guid;
    // The type defaults to raw and may be at most 0xFF.
    file.type = static_cast<uint8_t>(fields.NumberOr("type", kFileTypeRaw, 0xFF));
    file.data = ReadContent(fields.Required("data"), fields.PathOf("data"), context);
  }
  // "large" is read for both kinds of file.
  file.large = fields.FlagOr("large", false);
  fields.Finish();
  return file;
}

}  // namespace

VolumePlacement ReadVolume(const Json& node, const std::string& path, BuildContext& context) {
  Fields fields(node, path);
  VolumePlacement placement;
  // Without an offset, ReadRom places the volume behind the previous item.
  if (fields.Has("offset")) placement.offset = static_cast<size_t>(fields.Number("offset", kMaxContentSize));
  FirmwareVolumeLayout layout;
  layout.what = path;
  layout.fileSystem = ReadFileSystem(fields);
  // Without a size, layout.size keeps its default, which is left to WriteFirmwareVolume.
  if (fields.Has("size")) layout.size = static_cast<size_t>(fields.Number("size", kMaxContentSize));
  if (const Json* files = fields.Optional("files")) {
    const std::string filesPath = fields.PathOf("files");
    RequireArray(*files, filesPath);
    for (size_t i = 0; i < files->size(); ++i) layout.files.push_back(ReadFile((*files)[i], ElementPath(filesPath, i), context));
  }
  fields.Finish();
  placement.bytes = WriteFirmwareVolume(layout);
  return placement;
}

VolumePlacement ReadEndOfRomVolume(const Json& node, const std::string& path) {
  Fields fields(node, path);
  VolumePlacement placement;
  if (fields.Has("offset")) placement.offset = static_cast<size_t>(fields.Number("offset", kMaxContentSize));
  FirmwareVolumeLayout layout;
  layout.what = path;
  layout.fileSystem = KnownGuid(kFfs2);
  layout.size = static_cast<size_t>(fields.NumberOr("size", 0x1000, kMaxContentSize));
  FirmwareFileLayout file;
  file.guid = KnownGuid(kEndOfRomFile);
  // Four zero bytes followed by the marker GUID put the marker at byte 4 of the file data.
  file.data.assign(kEndOfRomMarkerOffset, 0);
  const base::Guid marker = KnownGuid(kEndOfRomMarker);
  file.data.insert(file.data.end(), marker.begin(), marker.end());
  layout.files.push_back(file);
  fields.Finish();
  placement.bytes = WriteFirmwareVolume(layout);
  return placement;
}

}  // namespace fwimage::detail
