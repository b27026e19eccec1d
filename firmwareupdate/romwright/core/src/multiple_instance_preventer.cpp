/*
 * Claims a named mutex and succeeds only when this call created it, so a second instance finds it
 * already there and fails.
 */
#include "romwright/core/multiple_instance_preventer.h"

namespace romwright {

bool CMultipleInstancePreventer::Acquire() {
  if (name_ == nullptr || *name_ == u'\0') return false;
  bool alreadyExisted = false;
  if (mutexes_.Create(name_, false, mutex_, alreadyExisted) != platform::kErrorSuccess) return false;
  return mutex_ != nullptr && !alreadyExisted;
}

}  // namespace romwright
