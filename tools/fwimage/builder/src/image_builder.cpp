/*
 * Parses the JSON description, reads the document's seed and kind, and hands the work to the BIOS
 * builder or the device-image builder with a shared seed sequence. BuildImage catches each failure
 * type the build throws and turns it into an error text on the outcome instead of an exception.
 */
#include "fwimage/builder/image_builder.h"

#include <new>

#include "bios_image_description.h"
#include "build_failure.h"
#include "content.h"
#include "device_images.h"
#include "json_fields.h"

namespace fwimage {

namespace {

std::vector<uint8_t> Build(const detail::Json& description) {
  detail::Fields fields(description, "");
  // The seed defaults to 1; every builder takes its part seeds from this one sequence in the
  // context.
  detail::BuildContext context{detail::SeedSequence(fields.NumberOr("seed", 1, UINT64_MAX))};
  const std::string kind = fields.Text("kind");
  std::vector<uint8_t> image;
  if (kind == "bios") {
    image = detail::BuildBiosImage(fields, context);
  } else if (detail::IsDeviceImageKind(kind)) {
    image = detail::BuildDeviceImage(kind, fields, context);
  } else {
    fields.Fail("kind", "\"" + kind + "\" is not one of bios, lpc_ec, base_ec, espi_ec, battery, usbpd");
  }
  // Runs after the build, so any top-level member the chosen builder did not read is refused.
  fields.Finish();
  return image;
}

}  // namespace

BuildOutcome BuildImage(std::string_view descriptionJson) {
  BuildOutcome outcome;
  try {
    const detail::Json description = detail::Json::parse(descriptionJson);
    outcome.image = Build(description);
  } catch (const detail::Json::parse_error& e) {
    outcome.error = std::string("description is not valid JSON: ") + e.what();
  } catch (const detail::BuildFailure& e) {
    outcome.error = e.what();
  } catch (const detail::Json::exception& e) {
    outcome.error = std::string("description: ") + e.what();
  } catch (const std::bad_alloc&) {
    outcome.error = "not enough memory for the image";
  }
  // Any error leaves an empty image, so a partly built image is never returned.
  if (!outcome.ok()) outcome.image.clear();
  return outcome;
}

}  // namespace fwimage
