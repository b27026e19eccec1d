// The rules by which CommandLineToArgvW splits a command line, and the inverse that builds a
// line from arguments so that splitting it gives them back.
//
// The program name (first argument) has its own rule: if the line starts with a quote it runs to
// the next quote, otherwise to the first blank or tab; backslashes and quotes mean nothing in
// it. The other arguments are separated by blanks and tabs outside quotes; 2n backslashes and a
// quote give n backslashes and open or close quoting, 2n+1 backslashes and a quote give n
// backslashes and a literal quote, backslashes not before a quote stay as they are. Runs of
// quotes follow the system's count rule: with the quote that opened a quoted part counted, every
// third quote of a run is a literal quote (so "" inside quotes gives a quote and ends the quoted
// part). CR and LF are ordinary characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::common {

// An empty line gives one argument: `programPath` (the system gives the program's own path).
std::vector<std::u16string> SplitCommandLineLikeWindows(std::u16string_view commandLine,
                                                        std::u16string_view programPath = {});

// One argument after the first, quoted only when it has to be (empty, blanks, tabs, quotes).
std::u16string QuoteArgumentLikeWindows(std::u16string_view argument);

// The program name, quoted when it is empty, starts with a quote or has blanks or tabs. A name
// that needs quoting cannot hold a quote itself (Windows file names never do).
std::u16string QuoteProgramNameLikeWindows(std::u16string_view programName);

// The line for `arguments`: SplitCommandLineLikeWindows(JoinCommandLine(a)) == a for every
// non-empty list whose program name is representable.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace platform::common
