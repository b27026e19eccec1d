#include <iostream>
#include <string>
#include <vector>

#include "payloadpack/payloadpack_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return payloadpack::RunPayloadPack(args, std::cerr);
}
