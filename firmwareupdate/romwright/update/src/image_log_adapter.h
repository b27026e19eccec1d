// Hands the image readers' log lines to the program's log as detail lines.
#pragma once

#include <string_view>

#include "firmware/image/image_log.h"
#include "romwright/core/log.h"

namespace romwright {

class CLogImageLog final : public firmware::ImageLog {
 public:
  explicit CLogImageLog(CLog& log) : log_(log) {}
  void Line(std::u16string_view text) override { log_.LogDetail(u"%s", text); }

 private:
  CLog& log_;
};

}  // namespace romwright
