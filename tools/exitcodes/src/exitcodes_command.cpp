/*
 * Runs the exitcodes command: RunExitCodes checks the argument shape, reads and parses the string
 * JSON, and renders the table from romwright::ErrorCodeTable. It then either prints the table or
 * passes it to CheckOrWrite, which compares it with or writes it into the README's marked block.
 * Each failure writes one line to `err` and returns kExitFailure; a wrong argument shape prints
 * the usage and returns kExitUsage.
 */
#include "exitcodes/exitcodes_command.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "exitcodes/exit_code_table.h"
#include "exitcodes/marked_block.h"
#include "romwright/core/error_codes.h"

namespace exitcodes {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads the whole file in binary, so the bytes compared in --check are exactly those in the
  // file.
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return text;
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream converts to false when the file could not be opened or a write or the flush failed.
  return static_cast<bool>(out.flush());
}

int Usage(std::ostream& err) {
  err << "usage: exitcodes <strings.json> [--check|--write <README.md>]\n";
  return kExitUsage;
}

int CheckOrWrite(const std::string& mode, const fs::path& readmePath, const std::string& table, std::ostream& err) {
  const std::optional<std::string> readme = ReadText(readmePath);
  if (!readme) {
    err << "exitcodes: cannot read " << readmePath.string() << "\n";
    return kExitFailure;
  }
  const std::optional<std::string_view> block = MarkedBlock(*readme);
  if (!block) {
    err << "exitcodes: " << readmePath.string() << " has no block between "
        << kBlockBegin.substr(0, kBlockBegin.size() - 1) << " and " << kBlockEnd << "\n";
    return kExitFailure;
  }
  if (mode == "--check") {
    if (*block == table) return kExitSuccess;
    err << "exitcodes: the exit-code table in " << readmePath.string()
        << " differs from the error table; run scripts/exit_codes.sh to regenerate it\n";
    return kExitFailure;
  }
  // --write leaves the README untouched when its block already matches; the dereference holds
  // because MarkedBlock has just found both markers in the same text.
  if (*block != table && !WriteText(readmePath, *ReplaceMarkedBlock(*readme, table))) {
    err << "exitcodes: cannot write " << readmePath.string() << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int RunExitCodes(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Accepts one argument, or three with --check or --write second; for example {"s.json",
  // "--write"} has two and gets the usage.
  if (args.size() != 1 && !(args.size() == 3 && (args[1] == "--check" || args[1] == "--write"))) return Usage(err);
  const std::optional<std::string> json = ReadText(args[0]);
  if (!json) {
    err << "exitcodes: cannot read " << args[0] << "\n";
    return kExitFailure;
  }
  const std::optional<EnglishTexts> texts = ParseEnglishTexts(*json);
  if (!texts) {
    err << "exitcodes: " << args[0] << " is not a string table ({\"<id>\": {\"en\": \"...\"}})\n";
    return kExitFailure;
  }
  const std::string table = ExitCodeTableMarkdown(romwright::ErrorCodeTable(), *texts);
  if (args.size() == 1) {
    out << table;
    return kExitSuccess;
  }
  return CheckOrWrite(args[1], args[2], table, err);
}

}  // namespace exitcodes
