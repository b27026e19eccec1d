#include "base/byte_reader.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

void MiscDispatcher::Register(uint16_t function, Handler handler) {
  handlers_[static_cast<uint16_t>(function & 0x7FFF)] = std::move(handler);
}

bool MiscDispatcher::Has(uint16_t function) const { return handlers_.count(static_cast<uint16_t>(function & 0x7FFF)) != 0; }

uint16_t MiscDispatcher::FunctionOf(std::span<const uint8_t> packet) {
  return static_cast<uint16_t>(base::ReadU16At(packet, 0).value_or(0) & 0x7FFF);
}

void MiscDispatcher::Dispatch(std::span<uint8_t> packet) const {
  if (packet.empty()) return;
  const auto handler = handlers_.find(FunctionOf(packet));
  if (handler == handlers_.end()) {
    packet[0] = kMiscStatusUnknownFunction;
    return;
  }
  handler->second(packet);
}

}  // namespace simulator::driver
