// The privileges Windows knows, with the LUIDs LookupPrivilegeValueW gives them on every Windows
// (SeShutdownPrivilege is 19, SeSystemEnvironmentPrivilege 22).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace simulator::machine {

// The LUID of a privilege name, compared without case as Windows does; nullopt for a name
// Windows does not know (LookupPrivilegeValueW fails with ERROR_NO_SUCH_PRIVILEGE).
std::optional<uint64_t> PrivilegeLuid(std::u16string_view name);

}  // namespace simulator::machine
