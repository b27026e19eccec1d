#include <iostream>
#include <string>
#include <vector>

#include "mkpackage/mkpackage_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return mkpackage::RunMkPackage(args, std::cerr);
}
