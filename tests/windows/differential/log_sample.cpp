// Writes one fixed set of messages through the update program's log, at level 2, to the file named
// by the first argument. Built for the host (simulated machine) and for Windows; the two files
// must agree byte for byte apart from the timestamps.
#include <cstdio>
#include <string>

#include "base/text.h"
#include "platform/platform.h"
#include "romwright/core/log.h"

namespace {

constexpr size_t kOverlongLineUnits = 7000;

void WriteQueuedLines(romwright::CLog& log) {
  log.LogInfo(u"queued main line %d of %u", -1, 2u);
  log.LogAt(romwright::CLog::kDetailLevel, u"queued detail line %s", u"two");
}

void WriteLines(romwright::CLog& log, platform::System& system) {
  log.LogInfo(u"plain line");
  log.LogInfo(u"first\nsecond\nthird");
  log.LogInfo(u"ends with a line feed\n");
  log.LogInfo(u"non-ASCII: %s", u"\u00e4\u00f6\u00fc \u00df \u20ac \u65e5\u672c\u8a9e \U0001F600");
  log.LogInfo(u"%s", std::u16string(kOverlongLineUnits, u'x'));
  log.LogAt(romwright::CLog::kMainLevel, u"main line %08X", 0xBEEFu);
  log.LogAt(romwright::CLog::kDetailLevel, u"detail line %5d|%-5d|", 42, 7);
  log.LogDetail(u"detail buffer line %c", u'z');
  system.SetLastError(platform::kErrorFileNotFound);
  log.LogApiFailure(u"SampleOperation");
  log.LogInfo(u"last line");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: log_sample <log file>\n");
    return 2;
  }
  platform::SetProcessArguments(argc, argv);
  platform::Platform& platform = platform::ProcessPlatform();
  romwright::CLog log(*platform.files, *platform.system);

  WriteQueuedLines(log);
  if (!log.OpenAt(romwright::CLog::kDetailLevel, base::FromUtf8(argv[1]))) {
    std::fprintf(stderr, "log_sample: cannot open %s\n", argv[1]);
    return 1;
  }
  WriteLines(log, *platform.system);
  return 0;
}
