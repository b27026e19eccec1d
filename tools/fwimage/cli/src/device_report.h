// The inspector's report on the images of the other firmware (battery, EC, eSPI EC, USB-PD): the
// fields of their records, read bounds-checked.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

namespace fwimage {

void ReportBatteryImage(std::span<const uint8_t> image, std::ostream& out);
void ReportAmiEcImage(std::span<const uint8_t> image, std::ostream& out);
void ReportEspiEcImage(std::span<const uint8_t> image, std::ostream& out);
void ReportUsbPdImage(std::span<const uint8_t> image, std::ostream& out);

}  // namespace fwimage
