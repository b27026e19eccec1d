#include "platform/host/resource_registry.h"

#include <vector>

namespace platform::host {
namespace {

// Built on first use: registrations run during static initialisation of other files.
std::vector<ResourceTables>& Registry() {
  static std::vector<ResourceTables> registry;
  return registry;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const ResourceTables& tables) { Registry().push_back(tables); }

std::span<const ResourceTables> RegisteredResources() { return Registry(); }

}  // namespace platform::host
