/*
 * Passes the arguments after the program name to RunExitCodes and returns its result as the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "exitcodes/exitcodes_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return exitcodes::RunExitCodes(args, std::cout, std::cerr);
}
