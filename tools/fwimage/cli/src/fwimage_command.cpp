/*
 * Dispatches the command line either to building an image from a JSON description or to inspecting
 * an image. Each failure becomes one "fwimage:" line on `err` and an exit code. Build writes the
 * output file only after the builder succeeds. Inspect reads the whole file first and keeps any
 * report already written to `out` when inspection fails.
 */
#include "fwimage/cli/fwimage_command.h"

#include <string_view>

#include "file_bytes.h"
#include "fwimage/builder/image_builder.h"
#include "image_inspection.h"

namespace fwimage {
namespace {

constexpr const char* kUsage =
    "usage: fwimage build <description.json> <output>\n"
    "       fwimage inspect <image>\n";

int Build(const std::string& descriptionPath, const std::string& outputPath, std::ostream& err) {
  std::string error;
  const auto description = ReadWholeFile(descriptionPath, error);
  if (!description) {
    err << "fwimage: " << error << "\n";
    return kExitFailure;
  }
  // The file bytes are viewed as text without copying; the vector outlives the call.
  const BuildOutcome outcome =
      BuildImage(std::string_view(reinterpret_cast<const char*>(description->data()), description->size()));
  if (!outcome.ok()) {
    err << "fwimage: " << descriptionPath << ": " << outcome.error << "\n";
    return kExitFailure;
  }
  if (!WriteWholeFile(outputPath, outcome.image, error)) {
    err << "fwimage: " << error << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

int Inspect(const std::string& imagePath, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto image = ReadWholeFile(imagePath, error);
  if (!image) {
    err << "fwimage: " << error << "\n";
    return kExitFailure;
  }
  if (!InspectImage(*image, out, error)) {
    err << "fwimage: " << imagePath << ": " << error << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int RunFwimage(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Only these exact argument counts are accepted; anything else, including no arguments, prints
  // the usage and returns kExitUsage.
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2], err);
  if (args.size() == 2 && args[0] == "inspect") return Inspect(args[1], out, err);
  err << kUsage;
  return kExitUsage;
}

}  // namespace fwimage
