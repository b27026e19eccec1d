/*
 * Reports what the firmware readers make of an image. The detected capsule type and the detection
 * log come first, followed by one type-specific section. Battery, EC and USB-PD images get their
 * record report and always succeed. BIOS, BIOS with ME and unrecognised images all get the BIOS
 * report, so an unknown image still shows what could be read before the call returns false.
 */
#include "image_inspection.h"

#include <vector>

#include "bios_report.h"
#include "collected_log.h"
#include "device_report.h"
#include "firmware/image/capsule_detection.h"
#include "identity_text.h"

namespace fwimage {
namespace {

const char* TypeName(firmware::CapsuleType type) {
  switch (type) {
    case firmware::CapsuleType::Unknown: return "unknown";
    case firmware::CapsuleType::Bios: return "BIOS";
    case firmware::CapsuleType::LpcEc: return "LPC EC";
    case firmware::CapsuleType::BiosWithMe: return "BIOS with ME";
    case firmware::CapsuleType::Battery: return "battery";
    case firmware::CapsuleType::BaseEc: return "base EC";
    case firmware::CapsuleType::EspiEc: return "eSPI EC";
    case firmware::CapsuleType::UsbPd0: return "USB-PD controller 0";
    case firmware::CapsuleType::UsbPd1: return "USB-PD controller 1";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

}  // namespace

bool InspectImage(std::span<const uint8_t> image, std::ostream& out, std::string& error) {
  CollectedLog detectionLog;
  uint32_t batteryMask = 0;
  // The readers' log lines are collected here and printed after the header lines rather than as
  // they happen.
  const firmware::CapsuleType type = firmware::DetectCapsuleType(image, batteryMask, &detectionLog);
  out << "file size: " << HexValue(image.size()) << " (" << image.size() << " bytes)\n";
  out << "capsule type: " << static_cast<uint32_t>(type) << " (" << TypeName(type);
  // Detection sets the mask, and it is shown only for battery images.
  if (type == firmware::CapsuleType::Battery) out << ", battery mask " << HexValue(batteryMask);
  out << ")\n";
  for (const std::string& line : detectionLog.lines) out << "reader log: " << line << "\n";

  switch (type) {
    case firmware::CapsuleType::Battery: ReportBatteryImage(image, out); return true;
    case firmware::CapsuleType::LpcEc:
    case firmware::CapsuleType::BaseEc: ReportAmiEcImage(image, out); return true;
    case firmware::CapsuleType::EspiEc: ReportEspiEcImage(image, out); return true;
    case firmware::CapsuleType::UsbPd0:
    case firmware::CapsuleType::UsbPd1: ReportUsbPdImage(image, out); return true;
    case firmware::CapsuleType::Bios:
    case firmware::CapsuleType::BiosWithMe:
    case firmware::CapsuleType::Unknown: break;
  }
  if (!ReportBiosImage(image, out, error)) return false;
  // Checked after the BIOS report so that its output is kept; a container decoding error from that
  // report takes precedence over this message.
  if (type == firmware::CapsuleType::Unknown) {
    error = "not a firmware image the program recognises (capsule type 0)";
    return false;
  }
  return true;
}

}  // namespace fwimage
