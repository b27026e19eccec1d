// The exit-code table for administrators, in Markdown: each code, what it means, the English message
// it shows and whether a message box appears.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "romwright/core/error_codes.h"

namespace exitcodes {

// String-table id to English text.
using EnglishTexts = std::map<uint32_t, std::string>;

// Reads the program's string source: {"<id>": {"en": "...", ...}, ...}. Nothing for malformed input.
std::optional<EnglishTexts> ParseEnglishTexts(std::string_view json);

// The note on when the exit code is the error code, then the table, success first. A message id
// missing from `texts` gives an empty message, as it does in the program.
std::string ExitCodeTableMarkdown(std::span<const romwright::ErrorCodeRow> rows, const EnglishTexts& texts);

}  // namespace exitcodes
