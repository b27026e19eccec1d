// The host stand-in for cmd.exe running a package's batch file: just what an installation batch
// file needs, line by line:
//   blank lines, "@" before a command, "echo off"/"echo on", "rem ..." and ":: ..." are skipped;
//   "echo <text>" prints the text ("echo." an empty line);
//   "echo <text> > <file>" writes the text and CR LF to the file, ">>" appends (Windows paths,
//     relative to the current folder, mapped through the sandbox);
//   "exit /b <n>" and "exit <n>" end the batch with exit code n (0 when n is missing);
// Any other command prints cmd's "is not recognized" message and sets the error level to 9009,
// which is the exit code when the batch file ends without "exit".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "simulator/machine/sandbox.h"

namespace simulator::standins {

// Runs the batch text; returns the exit code.
uint32_t RunBatch(std::string_view text, const simulator::machine::Sandbox& sandbox, std::ostream& out);

}  // namespace simulator::standins
