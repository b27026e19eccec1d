// The generated part of a Markdown document: the lines between a begin and an end marker comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exitcodes {

inline constexpr std::string_view kBlockBegin = "<!-- exit-codes:begin -->\n";
inline constexpr std::string_view kBlockEnd = "<!-- exit-codes:end -->";

// The text between the markers; nothing when either is missing or they are out of order.
std::optional<std::string_view> MarkedBlock(std::string_view document);

// `document` with the text between the markers replaced by `block`; nothing as for MarkedBlock.
std::optional<std::string> ReplaceMarkedBlock(std::string_view document, std::string_view block);

}  // namespace exitcodes
