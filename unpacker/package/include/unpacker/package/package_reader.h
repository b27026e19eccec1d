// Finding the package inside the unpacker's own file and reading its text area, in one forward
// pass over one handle, two bytes per read.
//
// Text area, in order (UTF-16LE, no byte-order mark):
//   1. volume-1 name            line; ends in "1.cab"
//   2. default destination      line
//   3. title                    line
//   4. model pattern list       lines up to and including the first one that begins with "#"
//   5. device pattern list      lines up to and including the first one that is exactly "##"
//   6-8. license texts 1 to 3   blocks (English/other, Japanese, French)
// A line ends with one line feed; a carriage return before it stays part of the line. A block is
// its text, a line feed, "###" and a line feed; its value excludes that last line feed and the
// closing line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "unpacker/package/package_header.h"

namespace unpacker {

// Lines and paths live in buffers of this many code units, the terminating zero included.
inline constexpr size_t kLineBufferUnits = 260;
using LineBuffer = std::array<char16_t, kLineBufferUnits>;

// Each pattern list holds at most this many lines, its closing line included.
inline constexpr size_t kMaxPatternListLines = 101;

// Opens the running program's own file for reading, shared for reading, existing only.
platform::Win32Error OpenProgramFile(platform::FileSystem& files, platform::System& system,
                                     std::unique_ptr<platform::File>& file);

// Scans `file` from offset 0 in 16-byte steps for a package: its magic, version 2, a total length
// that fits the file and the trailing magic at its end. Candidates that fail one of those are
// passed over; a failed read or seek ends the scan. On success the file position is unspecified.
bool FindPackage(platform::File& file, PackageHeader& header, uint64_t& offset);

// Reads the next line at the current position into `buffer`, its line feed replaced by a zero.
// Fails at the end of the data (a lone last byte counts as the end) and on a line of more than
// kLineBufferUnits - 1 code units before its line feed.
bool ReadLine(platform::File& file, LineBuffer& buffer);

// The line in `buffer`, up to its first zero.
std::u16string_view LineText(const LineBuffer& buffer);

// A block's value holds at most this many code units (4 MiB), far above any license text: a
// block that has lost its closing line must not grow up to the rest of the file in the 32-bit
// program.
inline constexpr size_t kMaxBlockUnits = 2 * 1024 * 1024;

// Reads the next block into `text`. Fails when the data ends before the closing line, or when
// the value would pass kMaxBlockUnits.
bool ReadBlock(platform::File& file, std::u16string& text);

// The list closers: the model pattern list ends at a line that begins with "#", the device
// pattern list at a line that is exactly "##" (a trailing carriage return does not count).
bool ClosesModelPatternList(std::u16string_view line);
bool ClosesDevicePatternList(std::u16string_view line);

enum class PatternList { kModel, kDevice };

// Reads one pattern list with ReadLine into `lines`, its closing line last. Fails on a failed
// line or when kMaxPatternListLines lines pass without the closing line.
bool ReadPatternList(platform::File& file, PatternList list, std::vector<std::u16string>& lines);

}  // namespace unpacker
