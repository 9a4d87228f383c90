#pragma once
// Pictures of image components: the definition's Picture.Data and picture files, decoded through
// the Windows imaging codecs into 32-bit bitmaps with premultiplied alpha.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::dialogs::win {

// Picture.Data: the graphic's class name as a length-prefixed 8-bit string, then what that class
// writes: the file bytes, for some classes behind a 32-bit length.
struct PictureDataParts {
  std::string className;
  std::span<const std::uint8_t> file;
};
std::optional<PictureDataParts> SplitPictureData(std::span<const std::uint8_t> data);

struct DecodedPicture {
  platform::UniqueGdiObject bitmap;  // a top-down 32-bit DIB section, premultiplied alpha
  int width = 0;
  int height = 0;
};
// BMP, PNG, JPEG, GIF, ICO: whatever the imaging codecs read. nullopt when they cannot.
std::optional<DecodedPicture> DecodePicture(std::span<const std::uint8_t> file);

}  // namespace vantrel::dialogs::win
