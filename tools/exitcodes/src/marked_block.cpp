/*
 * Locates the generated block by its markers: FindBlock finds the first begin marker, newline
 * included, and the first end marker after it, and both MarkedBlock and ReplaceMarkedBlock work
 * from those bounds.
 */
#include "exitcodes/marked_block.h"

namespace exitcodes {
namespace {

struct BlockBounds {
  size_t first;  // just after the begin marker's line
  size_t end;    // at the end marker
};

std::optional<BlockBounds> FindBlock(std::string_view document) {
  const size_t begin = document.find(kBlockBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  const size_t first = begin + kBlockBegin.size();
  // The search starts after the begin marker, so an end marker that appears only before it yields
  // nothing.
  const size_t end = document.find(kBlockEnd, first);
  if (end == std::string_view::npos) return std::nullopt;
  return BlockBounds{first, end};
}

}  // namespace

std::optional<std::string_view> MarkedBlock(std::string_view document) {
  const std::optional<BlockBounds> bounds = FindBlock(document);
  if (!bounds) return std::nullopt;
  return document.substr(bounds->first, bounds->end - bounds->first);
}

std::optional<std::string> ReplaceMarkedBlock(std::string_view document, std::string_view block) {
  const std::optional<BlockBounds> bounds = FindBlock(document);
  if (!bounds) return std::nullopt;
  std::string result(document.substr(0, bounds->first));
  result += block;
  // The prefix keeps the begin marker and the suffix starts at the end marker, so only the text
  // between them changes.
  result += document.substr(bounds->end);
  return result;
}

}  // namespace exitcodes
