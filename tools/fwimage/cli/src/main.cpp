/*
 * Passes the arguments after the program name to the command and returns its result as the exit
 * code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "fwimage/cli/fwimage_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return fwimage::RunFwimage(args, std::cout, std::cerr);
}
