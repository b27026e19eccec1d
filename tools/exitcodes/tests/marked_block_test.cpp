/*
 * Tests that MarkedBlock returns the text between the exit-codes begin and end marker lines and
 * that ReplaceMarkedBlock swaps only that text, keeping the markers and everything around them.
 * Both return nothing when either marker is missing or the end marker comes before the begin
 * marker.
 */
#include "exitcodes/marked_block.h"

#include <gtest/gtest.h>

namespace exitcodes {
namespace {

constexpr std::string_view kDocument =
    "# Title\n\n<!-- exit-codes:begin -->\n| old |\n<!-- exit-codes:end -->\n\nAfter.\n";

TEST(MarkedBlock, ReplacingTheBlockKeepsTheMarkersAndTheTextAround) {
  // The block leaves out both marker lines but keeps the line break that ends its last row.
  ASSERT_EQ(MarkedBlock(kDocument), std::optional<std::string_view>("| old |\n"));
  const std::optional<std::string> replaced = ReplaceMarkedBlock(kDocument, "| new |\n| rows |\n");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, "# Title\n\n<!-- exit-codes:begin -->\n| new |\n| rows |\n<!-- exit-codes:end -->\n\nAfter.\n");
  EXPECT_EQ(MarkedBlock(*replaced), std::optional<std::string_view>("| new |\n| rows |\n"));
}

TEST(MarkedBlock, MissingOrMisorderedMarkersFindNoBlock) {
  for (std::string_view document : {
           std::string_view("no markers\n"),
           std::string_view("<!-- exit-codes:begin -->\n| rows |\n"),
           std::string_view("| rows |\n<!-- exit-codes:end -->\n"),
           std::string_view("<!-- exit-codes:end -->\n<!-- exit-codes:begin -->\n"),
       }) {
    EXPECT_FALSE(MarkedBlock(document).has_value()) << document;
    EXPECT_FALSE(ReplaceMarkedBlock(document, "x\n").has_value()) << document;
  }
}

}  // namespace
}  // namespace exitcodes
