/*
 * Tests that the exit-code Markdown table opens with a note naming `SetExitCode`, a blank line, a
 * header and a success row, then gives each ErrorCodeRow with its English message and message-box
 * flag. Message text is escaped and trimmed: pipes become \|, angle brackets become entities,
 * backticks stay, and line breaks become <br>. A second test checks that ParseEnglishTexts accepts
 * only an object keyed by decimal ids whose values are objects with a string "en".
 */
#include "exitcodes/exit_code_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace exitcodes {
namespace {

// Splits at each '\n' and drops any piece after the last break; the expectation below reports such
// a piece. For "a\nb\n" the pieces are "a" and "b", and start ends at 4, the text size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text ends with a line break";
  return lines;
}

TEST(ExitCodeTable, ListsSuccessFirstThenEveryRowWithItsMessageAndBox) {
  const romwright::ErrorCodeRow rows[] = {
      {102, 114, false, "the user declined"},
      {350, 109, true, "status 8 | with a pipe"},
      {1017, 133, true, "a `LimitModelRegEx` <setting>"},
      {9999, 140, true, "no text for this id"},
  };
  const EnglishTexts texts = {{114, "Update has been canceled by user."},
                              {109, "Cannot continue.\nPlease reboot PC and try again."},
                              {132, "Access failed.\n\nConfirm it. "},
                              {133, "An unexpected error has occurred. "}};
  const std::vector<std::string> lines = Lines(ExitCodeTableMarkdown(rows, texts));
  // Nine lines: note, blank, header, separator (unchecked), the success row and one row per entry
  // of rows.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_NE(lines[0].find("`SetExitCode`"), std::string::npos) << "the note says when the code is the exit code";
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "| Exit code | Meaning | Message (English) | Message box |");
  EXPECT_EQ(lines[4], "| 0 | success: no error was reported |  | no |");
  EXPECT_EQ(lines[5], "| 102 | the user declined | Update has been canceled by user. | no |");
  EXPECT_EQ(lines[6], "| 350 | status 8 \\| with a pipe | Cannot continue.<br>Please reboot PC and try again. | yes |");
  // The trailing blank of text 133 is dropped, the backticks pass through and <setting> becomes
  // &lt;setting&gt;.
  EXPECT_EQ(lines[7], "| 1017 | a `LimitModelRegEx` &lt;setting&gt; | An unexpected error has occurred. | yes |");
  // Text id 140 is absent from texts, so the message cell is empty while the box column still says
  // yes.
  EXPECT_EQ(lines[8], "| 9999 | no text for this id |  | yes |");
}

TEST(ExitCodeTable, LineBreaksInAMessageEachBecomeABreakWithoutTheBlanksBeforeThem) {
  const romwright::ErrorCodeRow rows[] = {{100, 132, true, "driver"}};
  const std::string table = ExitCodeTableMarkdown(rows, {{132, "Access failed. \n\nConfirm it. "}});
  // Each of the two line breaks gives its own <br>, and the blank before the first break and the
  // trailing blank are both removed.
  EXPECT_NE(table.find("| 100 | driver | Access failed.<br><br>Confirm it. | yes |\n"), std::string::npos) << table;
}

TEST(EnglishTexts, ReadsTheEnglishTextOfEveryIdAndRejectsOtherShapes) {
  const std::optional<EnglishTexts> texts =
      ParseEnglishTexts(R"({"103": {"en": "Title", "ja": "タイトル"}, "109": {"en": "A\nB", "ja": "x"}})");
  ASSERT_TRUE(texts.has_value());
  EXPECT_EQ(*texts, (EnglishTexts{{103, "Title"}, {109, "A\nB"}}));

  // In order: truncated JSON, an array at the top level, a key that is not a number, no "en", a
  // non-string "en", and a value that is not an object.
  for (const char* bad : {R"({"103": {"en": "Title")", R"(["Title"])", R"({"1x3": {"en": "Title"}})",
                          R"({"103": {"ja": "x"}})", R"({"103": {"en": 5}})", R"({"103": "Title"})"}) {
    EXPECT_FALSE(ParseEnglishTexts(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace exitcodes
