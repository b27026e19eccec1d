#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

struct ErrorMessage {
  uint32_t firstCode;
  uint32_t lastCode;
  uint32_t messageId;
};

constexpr ErrorMessage kMessages[] = {
    {100, 100, 132}, {101, 101, 104}, {102, 102, 114}, {103, 103, 123}, {200, 214, 129},
    {220, 220, 143}, {250, 250, 129}, {251, 251, 117}, {254, 254, 124}, {255, 255, 138},
    {256, 256, 139}, {280, 286, 129}, {300, 301, 105}, {302, 302, 130}, {303, 303, 131},
    {304, 304, 125}, {305, 305, 126}, {310, 310, 106}, {311, 311, 118}, {312, 312, 115},
    {313, 313, 120}, {314, 314, 127}, {320, 320, 107}, {321, 321, 136}, {322, 322, 137},
    {323, 323, 141}, {324, 324, 142}, {330, 330, 134}, {340, 340, 108}, {350, 350, 109},
    {400, 400, 144},
};

}  // namespace

uint32_t MessageIdForError(uint32_t code) {
  for (const ErrorMessage& entry : kMessages) {
    if (code >= entry.firstCode && code <= entry.lastCode) return entry.messageId;
  }
  return kStringUnexpectedError;
}

}  // namespace romwright
