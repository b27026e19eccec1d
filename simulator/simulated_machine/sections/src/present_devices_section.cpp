/*
 * Reads "presentDevices", an array of instance-id strings converted from UTF-8 to UTF-16 in the
 * given order, and "presentDevicesError", a result code for the listing. Either member may be
 * absent.
 */
#include "simulator/simulated_machine/present_devices_section.h"

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator {

bool ReadPresentDevicesSection(const nlohmann::json& machine, PresentDevicesSection& section, std::string& error) {
  section = {};
  // Unlike the other readers, this one checks each member separately, so a machine may carry just
  // one of them.
  if (!machine.is_object()) return true;
  JsonReader reader(error);
  if (machine.contains("presentDevices")) {
    reader.Items(machine.at("presentDevices"), "/presentDevices",
                 [&](size_t, const nlohmann::json& id, const std::string& at) {
                   std::string text;
                   if (reader.Text(id, at, text)) section.instanceIds.push_back(base::FromUtf8(text));
                 });
  }
  // The error member is read only after the list reads cleanly, so the reported path is that of
  // the first fault.
  if (reader.ok() && machine.contains("presentDevicesError")) {
    reader.ResultCode(machine.at("presentDevicesError"), "/presentDevicesError", section.listError);
  }
  return reader.ok();
}

}  // namespace simulator
