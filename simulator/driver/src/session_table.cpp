#include "session_table.h"

#include "base/byte_reader.h"
#include "driver_secrets.h"
#include "platform/win32_codes.h"

namespace simulator::driver {

uint32_t SessionTable::NewSessionId() const {
  for (;;) {
    const uint32_t id = crypto::RandomWord();
    if (id != 0 && sessions_.count(id) == 0) return id;
  }
}

ControlResult SessionTable::Phase(DriverKind kind, std::span<const uint8_t> input, uint32_t capacity, uint32_t& phase,
                                  uint32_t& sessionId) {
  phase = 0;
  sessionId = 0;
  const uint32_t tag = base::ReadU32At(input, 0).value_or(0);
  for (uint32_t i = 0; i < 3; ++i) {
    if (tag == kPhaseTags[i]) phase = i + 1;
  }
  if (phase == 0) return {platform::kErrorInvalidParameter, {}};

  Session* session = nullptr;
  if (phase == 1) {
    sessionId = NewSessionId();
    session = &sessions_[sessionId];
    session->kind = kind;
  } else {
    sessionId = base::ReadU32At(input, 4).value_or(0);
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end() || found->second.completedPhases != phase - 1) {
      return {platform::kErrorInvalidParameter, {}};
    }
    session = &found->second;
  }

  ControlResult result = kind == DriverKind::Session ? Kind1Phase(phase, *session, sessionId, input)
                                                     : Kind2Phase(phase, *session, sessionId, input);
  if (result.error == 0 && result.output.size() > capacity) result = {platform::kErrorInsufficientBuffer, {}};
  if (result.error != 0) {
    sessions_.erase(sessionId);  // a failed set-up starts over with "Ini1"
    return result;
  }
  session->completedPhases = phase;
  return result;
}

bool SessionTable::Close(uint32_t sessionId) { return sessions_.erase(sessionId) != 0; }

Session* SessionTable::Established(uint32_t sessionId) {
  const auto found = sessions_.find(sessionId);
  return found == sessions_.end() || !found->second.cipher ? nullptr : &found->second;
}

std::vector<uint32_t> SessionTable::Ids() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, session] : sessions_) ids.push_back(id);
  return ids;
}

}  // namespace simulator::driver
