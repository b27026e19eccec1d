// The requests a capsule carries (inner codes): misc functions, the driver-side registry and the
// misc table. Each answers like an I/O control with `acceptedOutput` bytes of output buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fault_table.h"
#include "misc_table.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

struct InnerContext {
  DriverKind kind;
  const MiscDispatcher& misc;
  RegistryStore& registry;
  const MiscTable& table;
  FaultTable& faults;
  std::vector<TraceEntry>& trace;
  uint32_t handle;
  bool tracing = true;  // off: entries go without their input bytes
};

ControlResult HandleInner(InnerContext& context, uint32_t code, std::span<const uint8_t> input, uint32_t acceptedOutput);

// Buffered I/O: output beyond the caller's buffer is cut off and reported as ERROR_MORE_DATA; a
// failing call returns nothing.
void FitOutput(ControlResult& result, uint32_t capacity);

// Registry records "RegW" (write) and "RgQI" (query, answered with "RgQO").
ControlResult WriteRegistryRecord(RegistryStore& registry, std::span<const uint8_t> input);
ControlResult QueryRegistryRecord(const RegistryStore& registry, std::span<const uint8_t> input);

}  // namespace simulator::driver
