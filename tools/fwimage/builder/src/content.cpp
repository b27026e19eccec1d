/*
 * Reads a content value, either one part object or an array of them, into bytes appended in order.
 * Each part names exactly one source: hex pairs, ASCII text, UTF-16LE text, a GUID's bytes, a
 * seeded fill pattern, or an NVRAM store from the store reader. Finish() then runs on the part's
 * Fields.
 */
#include "content.h"

#include "base/text.h"
#include "build_failure.h"
#include "nvram_description.h"
#include "text_values.h"

namespace fwimage::detail {
namespace {

void AppendPart(std::vector<uint8_t>& out, const Json& node, const std::string& path, BuildContext& context) {
  Fields fields(node, path);
  size_t kinds = 0;
  // Counts how many source members are present. Both none and two or more fail, for example an
  // object that has both "hex" and "ascii".
  for (const char* kind : {"hex", "ascii", "utf16", "guid", "pattern", "store"}) kinds += fields.Has(kind) ? 1 : 0;
  if (kinds != 1) {
    throw BuildFailure(path + ": give exactly one of \"hex\", \"ascii\", \"utf16\", \"guid\", \"pattern\", \"store\"");
  }
  if (fields.Has("hex")) {
    const auto bytes = ParseHexBytes(fields.Text("hex"));
    if (!bytes) fields.Fail("hex", "expected pairs of hexadecimal digits");
    out.insert(out.end(), bytes->begin(), bytes->end());
  } else if (fields.Has("ascii")) {
    const std::string text = fields.Text("ascii");
    out.insert(out.end(), text.begin(), text.end());
  } else if (fields.Has("utf16")) {
    // Each UTF-16 code unit is written low byte first, so "A" becomes 41 00.
    for (const char16_t c : base::FromUtf8(fields.Text("utf16"))) {
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
  } else if (fields.Has("guid")) {
    const auto guid = base::ParseGuid(fields.Text("guid"));
    if (!guid) fields.Fail("guid", "expected a GUID such as \"8C8CE578-8A3D-4F1C-9935-896185C32DD3\"");
    out.insert(out.end(), guid->begin(), guid->end());
  } else if (fields.Has("pattern")) {
    const auto pattern = PatternFromName(fields.Text("pattern"));
    if (!pattern) fields.Fail("pattern", "expected one of " + std::string(PatternNames()));
    const uint64_t size = fields.Number("size", kMaxContentSize);
    // With an explicit seed the pattern does not depend on its place in the description. Without
    // one the context's next seed is used, so adding a part earlier changes the filler of later
    // parts.
    const uint64_t seed = fields.Has("seed") ? fields.Number("seed", UINT64_MAX) : context.seeds.Next();
    AppendPattern(out, *pattern, static_cast<size_t>(size), seed);
  } else {
    const std::vector<uint8_t> store = ReadNvramStore(fields.Required("store"), fields.PathOf("store"), context);
    out.insert(out.end(), store.begin(), store.end());
  }
  fields.Finish();
}

}  // namespace

std::vector<uint8_t> ReadContent(const Json& node, const std::string& path, BuildContext& context) {
  std::vector<uint8_t> out;
  if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) {
      AppendPart(out, node[i], ElementPath(path, i), context);
      // The limit is checked after each part, so the content can exceed it by one part before the
      // failure is reported.
      if (out.size() > kMaxContentSize) throw BuildFailure(path + ": more than " + Hex(kMaxContentSize) + " bytes");
    }
  } else {
    AppendPart(out, node, path, context);
  }
  return out;
}

}  // namespace fwimage::detail
