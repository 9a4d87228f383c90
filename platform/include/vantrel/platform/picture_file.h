#pragma once
// Decoding picture files (PNG, BMP, JPEG, GIF) into GDI bitmaps through the system's GDI+, loaded by
// its full system path and called through its flat exports, so that programs that show a picture
// need not import it at load time.

#include <windows.h>

#include <string>

#include "vantrel/platform/unique_resource.h"

namespace vantrel::platform {

class PictureDecoder {
 public:
  PictureDecoder();  // loads and starts GDI+; Ready() tells whether that worked
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  bool Ready() const noexcept { return token_ != 0; }

  // A 32-bit bitmap of the picture, transparent parts blended onto background (0xAARRGGBB); invalid
  // when the file is missing or cannot be decoded.
  [[nodiscard]] UniqueGdiObject Load(const std::string& path, DWORD background = 0xFFFFFFFF) const noexcept;

 private:
  // GDI+ decodes through the imaging codecs library, which it loads on first use by bare name.
  // Loading it first from the system folder means that use finds the system copy already there.
  UniqueModule codecs_;
  UniqueModule library_;
  ULONG_PTR token_ = 0;
};

}  // namespace vantrel::platform
