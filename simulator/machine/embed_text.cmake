# Writes INPUT as a byte array into the C++ file OUTPUT (function DefaultMachineJson()).
file(READ ${INPUT} content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE ${OUTPUT} "// Generated from default_machine.json; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace simulator::machine {\n\n"
  "namespace {\nconstexpr char kDefaultMachineJson[] = {${bytes}};\n}  // namespace\n\n"
  "std::string_view DefaultMachineJson() {\n"
  "  return std::string_view(kDefaultMachineJson, sizeof(kDefaultMachineJson));\n}\n\n"
  "}  // namespace simulator::machine\n")
