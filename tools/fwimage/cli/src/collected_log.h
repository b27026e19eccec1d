// Keeps the image readers' log lines (as UTF-8, without the line feed) for the report.
#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "firmware/image/image_log.h"

namespace fwimage {

class CollectedLog : public firmware::ImageLog {
 public:
  void Line(std::u16string_view text) override {
    std::string line = base::ToUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(std::move(line));
  }

  std::vector<std::string> lines;
};

}  // namespace fwimage
