#include "romwright/app/error_from_status.h"

namespace romwright {

uint32_t ErrorFromStatus(UpdaterStatus status) {
  switch (ToNumber(status)) {
    case 0: return 0;
    case 3: return 200;
    case 5: return 282;
    case 6: return 1008;
    case 7: return 1010;
    case 8: return 350;
    case 9: return 281;
    case 12: return 1014;
    case 13: return 284;
    case 14: return 1004;
    default: return 9999;
  }
}

}  // namespace romwright
