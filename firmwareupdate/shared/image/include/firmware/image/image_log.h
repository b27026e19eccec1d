// Where the image readers write their log lines. Each call receives one line already formatted,
// text exactly as it is to appear (a trailing "\n" is part of the text where the line has one).
// Every function that logs takes an ImageLog* that may be null.
#pragma once

#include <string_view>

namespace firmware {

class ImageLog {
 public:
  virtual ~ImageLog() = default;
  virtual void Line(std::u16string_view text) = 0;
};

}  // namespace firmware
