#include "platform/host/host_mutexes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scratch_sandbox.h"

namespace platform::host {
namespace {

constexpr char16_t kName[] = u"Korvelant UnPacker Exclusive Mutex";

// A child process that owns the mutex until the parent closes the pipe to it.
class OwningChild {
 public:
  explicit OwningChild(const std::filesystem::path& sandbox) {
    int ready[2], release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      HostMutexes mutexes(sandbox);
      std::unique_ptr<NamedMutex> mutex;
      bool existed = false;
      char owned = mutexes.Create(kName, false, mutex, existed) == kErrorSuccess &&
                           mutex->Wait(0) == WaitResult::Signaled ? 1 : 0;
      [[maybe_unused]] ssize_t io = ::write(ready[1], &owned, 1);
      io = ::read(release[0], &owned, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char owned = 0;
    EXPECT_EQ(::read(ready[0], &owned, 1), 1);
    EXPECT_EQ(owned, 1);
    ::close(ready[0]);
  }
  ~OwningChild() { End(); }

  void End() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST(HostMutexesTest, TimedWaitFailsWhileAnotherProcessOwnsTheMutexAndSucceedsAfterItEnds) {
  simulator::machine::testing::ScratchSandbox sandbox;
  OwningChild child(sandbox.root());

  HostMutexes mutexes(sandbox.root());
  std::unique_ptr<NamedMutex> mutex;
  bool existed = false;
  ASSERT_EQ(mutexes.Create(kName, false, mutex, existed), kErrorSuccess);
  EXPECT_TRUE(existed);
  EXPECT_EQ(mutex->Wait(100), WaitResult::Timeout);

  child.End();
  EXPECT_EQ(mutex->Wait(1000), WaitResult::Signaled);
  EXPECT_EQ(mutex->Release(), kErrorSuccess);
}

TEST(HostMutexesTest, OwnerWaitsRecursivelyAndReleasesAsOftenAsItWaited) {
  simulator::machine::testing::ScratchSandbox sandbox;
  HostMutexes mutexes(sandbox.root());
  std::unique_ptr<NamedMutex> first, second;
  bool existed = true;
  ASSERT_EQ(mutexes.Create(kName, true, first, existed), kErrorSuccess);
  EXPECT_FALSE(existed);
  EXPECT_EQ(first->Wait(0), WaitResult::Signaled);

  ASSERT_EQ(mutexes.Create(kName, true, second, existed), kErrorSuccess);
  EXPECT_TRUE(existed);
  EXPECT_EQ(second->Release(), kErrorNotOwner);  // created "owned", but it already existed
  EXPECT_EQ(second->Wait(20), WaitResult::Timeout);

  EXPECT_EQ(first->Release(), kErrorSuccess);
  EXPECT_EQ(second->Wait(20), WaitResult::Timeout);  // still owned once
  EXPECT_EQ(first->Release(), kErrorSuccess);
  EXPECT_EQ(second->Wait(20), WaitResult::Signaled);
  EXPECT_EQ(first->Release(), kErrorNotOwner);
}

TEST(HostMutexesTest, NamesDifferingInCaseOrPunctuationAreDifferentMutexes) {
  simulator::machine::testing::ScratchSandbox sandbox;
  HostMutexes mutexes(sandbox.root());
  std::unique_ptr<NamedMutex> a, b, c;
  bool existed = false;
  ASSERT_EQ(mutexes.Create(u"Global\\Name", true, a, existed), kErrorSuccess);
  ASSERT_EQ(mutexes.Create(u"global\\name", true, b, existed), kErrorSuccess);
  EXPECT_FALSE(existed);
  ASSERT_EQ(mutexes.Create(u"Global_Name", true, c, existed), kErrorSuccess);
  EXPECT_FALSE(existed);
  EXPECT_EQ(mutexes.Create(u"", false, a, existed), kErrorInvalidParameter);
}

}  // namespace
}  // namespace platform::host
