#include "romwright/core/error_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace romwright {
namespace {

// Lists every code in the table with its message id; many codes share id 129 or 133.
TEST(ErrorMessageTable, MapsCodesToTheirMessages) {
  struct {
    uint32_t code, id;
  } cases[] = {{100, 132},  {101, 104},  {102, 114},  {103, 123},  {200, 129},  {201, 129},  {202, 129},
               {203, 129},  {204, 129},  {205, 129},  {206, 129},  {207, 129},  {208, 129},  {209, 129},
               {210, 129},  {211, 129},  {212, 129},  {213, 129},  {214, 129},  {220, 143},  {250, 129},
               {251, 117},  {254, 124},  {255, 138},  {256, 139},  {280, 129},  {281, 129},  {282, 129},
               {283, 129},  {284, 129},  {285, 129},  {286, 129},  {300, 105},  {301, 105},  {302, 130},
               {303, 131},  {304, 125},  {305, 126},  {310, 106},  {311, 118},  {312, 115},  {313, 120},
               {314, 127},  {320, 107},  {321, 136},  {322, 137},  {323, 141},  {324, 142},  {330, 134},
               {340, 108},  {350, 109},  {400, 144},  {1000, 133}, {1001, 133}, {1002, 133}, {1003, 133},
               {1004, 133}, {1005, 133}, {1006, 133}, {1007, 133}, {1008, 133}, {1010, 133}, {1011, 133},
               {1012, 133}, {1013, 133}, {1014, 133}, {1015, 133}, {1016, 133}, {1017, 133}, {9999, 133}};
  for (const auto& c : cases) {
    EXPECT_NE(FindErrorCode(c.code), nullptr) << c.code;
    EXPECT_EQ(MessageIdForError(c.code), c.id) << c.code;
  }
  // With distinct codes in the list, equal sizes catch any table row this list leaves out.
  EXPECT_EQ(ErrorCodeTable().size(), std::size(cases));
}

// Codes in the gaps between listed ranges, such as 215 and 1009, fall back to message 133 and
// still show a box.
TEST(ErrorMessageTable, UnlistedCodesUseTheUnexpectedErrorMessageAndShowABox) {
  for (uint32_t code : {0u, 42u, 215u, 252u, 287u, 1009u, 1018u, 10000u}) {
    EXPECT_EQ(FindErrorCode(code), nullptr) << code;
    EXPECT_EQ(MessageIdForError(code), 133u) << code;
    EXPECT_TRUE(ErrorShowsBox(code)) << code;
  }
}

// Only codes 101, 102 and 313 suppress the box.
TEST(ErrorMessageTable, OnlyTheUsersOwnDecisionsAndASecondInstanceShowNoBox) {
  std::set<uint32_t> withoutBox;
  for (const ErrorCodeRow& row : ErrorCodeTable()) {
    if (!row.showsBox) withoutBox.insert(row.code);
  }
  EXPECT_EQ(withoutBox, (std::set<uint32_t>{101, 102, 313}));
}

// Strictly increasing codes rule out duplicates, and starting from 0 also rejects a row with code
// 0.
TEST(ErrorMessageTable, RowsAscendOnceEachAndSayWhatTheyMean) {
  uint32_t previous = 0;
  for (const ErrorCodeRow& row : ErrorCodeTable()) {
    EXPECT_GT(row.code, previous);
    EXPECT_FALSE(row.meaning.empty()) << row.code;
    EXPECT_EQ(row.meaning.find('\n'), std::string_view::npos) << row.code;
    previous = row.code;
  }
}

}  // namespace
}  // namespace romwright
