/*
 * Builds the Markdown exit-code table from the error-code rows and an English string table read
 * from JSON. ParseEnglishTexts turns the {"id": {"en": ...}} object into an id-to-text map and
 * rejects the whole input on any bad key or entry. ExitCodeTableMarkdown writes the note, the
 * header, a fixed row for code 0 and then one row per error row in the given order, each text
 * passed through Cell so it stays inside its column.
 */
#include "exitcodes/exit_code_table.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace exitcodes {
namespace {

constexpr std::string_view kNote =
    "The program ends with the code of the last error it reported only when `SetExitCode` is nonzero "
    "(`SetExitCode=1`); otherwise its exit code is always 0. No message box appears when `UiMode` is 2.\n";

void TrimTrailingBlanks(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
}

// One table cell: line breaks become <br>, blanks that end a line go, and nothing can close the cell.
std::string Cell(std::string_view text) {
  std::string cell;
  for (char c : text) {
    // Example: "a |b \nc" becomes "a \|b<br>c": the bar is escaped and the blank before the line
    // break is trimmed.
    switch (c) {
      case '\n':
        TrimTrailingBlanks(cell);
        cell += "<br>";
        break;
      case '|': cell += "\\|"; break;
      case '<': cell += "&lt;"; break;
      case '>': cell += "&gt;"; break;
      default: cell += c;
    }
  }
  // Trims blanks at the very end of the text, which no line break follows.
  TrimTrailingBlanks(cell);
  return cell;
}

void AppendRow(std::string& out, uint32_t code, std::string_view meaning, std::string_view message, bool box) {
  out += "| " + std::to_string(code) + " | " + Cell(meaning) + " | " + Cell(message) + " | " +
         (box ? "yes" : "no") + " |\n";
}

}  // namespace

std::optional<EnglishTexts> ParseEnglishTexts(std::string_view json) {
  // With exceptions off, malformed JSON gives a discarded value, which is not an object, so it
  // returns nothing like a non-object root.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  EnglishTexts texts;
  for (const auto& [key, value] : root.items()) {
    uint32_t id = 0;
    // The whole key must be an unsigned decimal number: "12a" stops early and fails the end check,
    // while "-1", an empty key or a value beyond 32 bits fails with an error.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    if (!value.is_object()) return std::nullopt;
    const auto english = value.find("en");
    if (english == value.end() || !english->is_string()) return std::nullopt;
    // Two keys naming the same number, such as "7" and "07", keep whichever comes later in the
    // object's iteration.
    texts[id] = english->get<std::string>();
  }
  return texts;
}

std::string ExitCodeTableMarkdown(std::span<const romwright::ErrorCodeRow> rows, const EnglishTexts& texts) {
  std::string out(kNote);
  out += "\n| Exit code | Meaning | Message (English) | Message box |\n|---:|---|---|---|\n";
  // Code 0 does not come from `rows`; it is always the first row, with no message and no box.
  AppendRow(out, 0, "success: no error was reported", "", false);
  for (const romwright::ErrorCodeRow& row : rows) {
    const auto text = texts.find(row.messageId);
    AppendRow(out, row.code, row.meaning, text != texts.end() ? text->second : "", row.showsBox);
  }
  return out;
}

}  // namespace exitcodes
