// The pattern language of the package's machine-check lists. A pattern matches a prefix of the
// subject, code unit by code unit, case-sensitively:
//   "."           any one character
//   "[a|bc|...]"  a group: the first alternative (tried from the left, each from the same subject
//                 position) that matches is taken, with no backtracking into the group later;
//                 "." inside an alternative is any character; groups do not nest
//   anything else a literal, "]" and "|" outside a group and "[" inside one included
// There is no escape character. A group without its "]" never matches.
#pragma once

#include <string_view>

namespace unpacker {

// True when `pattern` matches a prefix of `subject` (the empty pattern matches anything).
//
// The end of the subject: a literal or "." needs a character, so "AB." does not match "AB". A
// group alternative that has been walked to its "|" or "]" matches even where the subject ends,
// so "AB[C]" matches "ABC" as "ABC" does; an alternative that would need a character beyond the
// subject's end fails, and the next one is tried ("A[BC|B]" matches "AB"). A prefix that is the
// whole subject thus counts the same with or without groups.
bool MatchPattern(std::u16string_view subject, std::u16string_view pattern);

}  // namespace unpacker
