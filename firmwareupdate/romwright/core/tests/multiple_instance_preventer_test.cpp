/*
 * Checks CMultipleInstancePreventer over fake named mutexes. Acquire succeeds only for the first
 * holder of a name, a later instance still keeps its handle, and destruction releases the handles.
 * A null or empty name, a name held elsewhere, or a failed create each make Acquire return false.
 */
#include "romwright/core/multiple_instance_preventer.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_mutexes.h"

namespace romwright {
namespace {

using testing_support::FakeMutexes;

constexpr char16_t kName[] = u"Korvelant BIOS Update Mutex";

TEST(CMultipleInstancePreventer, TheFirstInstanceAcquiresAndHoldsTheNameUntilDestroyed) {
  FakeMutexes mutexes;
  {
    CMultipleInstancePreventer first(mutexes, kName);
    ASSERT_TRUE(first.Acquire());
    EXPECT_EQ(mutexes.openHandles[kName], 1);

    CMultipleInstancePreventer second(mutexes, kName);
    EXPECT_FALSE(second.Acquire());  // the name already existed
    EXPECT_EQ(mutexes.openHandles[kName], 2);  // its handle is kept all the same
  }
  // Both preventers are out of scope, so both handles are closed.
  EXPECT_EQ(mutexes.openHandles[kName], 0);
}

TEST(CMultipleInstancePreventer, FailsWithoutANameOrAMutex) {
  FakeMutexes mutexes;
  CMultipleInstancePreventer unnamed(mutexes, nullptr);
  EXPECT_FALSE(unnamed.Acquire());
  CMultipleInstancePreventer empty(mutexes, u"");
  EXPECT_FALSE(empty.Acquire());
  // Null and empty names fail before any mutex is created.
  EXPECT_EQ(mutexes.creates, 0);

  mutexes.heldElsewhere.insert(kName);
  CMultipleInstancePreventer other(mutexes, kName);
  EXPECT_FALSE(other.Acquire());

  mutexes.createError = platform::kErrorAccessDenied;
  CMultipleInstancePreventer denied(mutexes, u"Global\\Korvelant BIOS Update Global Mutex");
  EXPECT_FALSE(denied.Acquire());
}

}  // namespace
}  // namespace romwright
