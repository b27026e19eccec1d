// A fresh sandbox folder with drive C, removed at the end of the test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "simulator/machine/sandbox.h"
#include "simulator/machine/windows_path.h"

namespace simulator::machine::testing {

class ScratchSandbox {
 public:
  ScratchSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "C" / "work");
  }
  ~ScratchSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchSandbox(const ScratchSandbox&) = delete;
  ScratchSandbox& operator=(const ScratchSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The sandbox with C:\work as the current folder.
  simulator::machine::Sandbox Make() const {
    simulator::machine::WindowsPath current;
    simulator::machine::ParseAbsoluteWindowsPath(u"C:\\work", current);
    return simulator::machine::Sandbox(root_, current);
  }
  // `relative` under drive C, e.g. "work/a.txt".
  std::filesystem::path Host(const std::string& relative) const { return root_ / "C" / relative; }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream file(Host(relative), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path root_;
};

}  // namespace simulator::machine::testing
