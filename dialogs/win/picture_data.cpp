/*
 * Splits a stored picture property into its graphic class name and the picture file bytes, and
 * decodes such files into GDI bitmaps through the Windows Imaging Component. SplitPictureData only
 * slices its input, so the returned file span points into the caller's buffer and is valid only
 * while that buffer lives. DecodePicture enters a COM apartment for the length of one call, reads
 * the first frame, converts it to premultiplied 32-bit BGRA and copies the rows straight into a
 * DIB section's memory. When no alpha byte is set, it then makes every pixel opaque.
 */
#include "picture_data.h"

#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "vantrel/platform/com_apartment.h"
#include "vantrel/platform/com_ptr.h"

namespace vantrel::dialogs::win {
namespace {

// mingw's import libraries lack these identifiers.
constexpr CLSID kWicImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr IID kIWicImagingFactory = {0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
// The converter's target format; its 4-byte BGRA pixels match the 32-bit DIB section below, so
// CopyPixels can write into the section's memory directly.
constexpr GUID kPixelFormat32bppPBGRA = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

// True when the bytes begin with one of the five signatures below, so the file starts at once with
// no size prefix in front of it. An input shorter than a signature never matches that signature.
bool StartsLikePicture(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8};
  static constexpr std::uint8_t kGif[] = {'G', 'I', 'F'};
  static constexpr std::uint8_t kBmp[] = {'B', 'M'};
  static constexpr std::uint8_t kIcon[] = {0, 0, 1, 0};
  for (std::span<const std::uint8_t> magic : {std::span<const std::uint8_t>(kPng), std::span<const std::uint8_t>(kJpeg),
                                              std::span<const std::uint8_t>(kGif), std::span<const std::uint8_t>(kBmp),
                                              std::span<const std::uint8_t>(kIcon)}) {
    if (bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin())) return true;
  }
  return false;
}

}  // namespace

std::optional<PictureDataParts> SplitPictureData(std::span<const std::uint8_t> data) {
  // Rejects an empty input, a zero-length class name, and a name longer than the bytes that carry
  // it; e.g. data[0] == 7 needs at least 8 bytes.
  if (data.empty() || data[0] == 0 || data.size() < 1u + data[0]) return std::nullopt;
  PictureDataParts parts;
  parts.className.assign(reinterpret_cast<const char*>(data.data() + 1), data[0]);
  std::span<const std::uint8_t> rest = data.subspan(1u + data[0]);
  // Bitmaps and JPEG pictures write their size first; PNG pictures and icons do not.
  if (!StartsLikePicture(rest) && rest.size() >= 4) {
    // Little-endian 32-bit length. The top byte is widened to unsigned first, so shifting it by 24
    // cannot overflow a signed int.
    const std::uint32_t size = rest[0] | (rest[1] << 8) | (rest[2] << 16) | (static_cast<std::uint32_t>(rest[3]) << 24);
    // Keeps exactly the declared number of bytes after the prefix and drops any trailing bytes;
    // e.g. 20 remaining bytes with size 10 give bytes 4 to 13. A size larger than what follows
    // leaves rest as it was, prefix included.
    if (size <= rest.size() - 4) rest = rest.subspan(4, size);
  }
  parts.file = rest;
  return parts;
}

std::optional<DecodedPicture> DecodePicture(std::span<const std::uint8_t> file) {
  // Keeps the length a positive 32-bit value before it is cast to the DWORD that
  // InitializeFromMemory takes.
  if (file.empty() || file.size() > 0x7FFFFFFF) return std::nullopt;
  // The apartment is declared before every COM pointer, so those pointers are destroyed first,
  // while the apartment is still entered.
  const platform::ComApartment apartment;
  if (!apartment.Usable()) return std::nullopt;
  platform::ComPtr<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(kWicImagingFactory, nullptr, CLSCTX_INPROC_SERVER, kIWicImagingFactory,
                                factory.put_void()))) {
    return std::nullopt;
  }
  platform::ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size())))) {
    return std::nullopt;
  }
  platform::ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()))) {
    return std::nullopt;
  }
  platform::ComPtr<IWICBitmapFrameDecode> frame;
  // Only frame 0 is decoded, so later frames of a GIF and further images in an icon file are
  // ignored.
  if (FAILED(decoder->GetFrame(0, frame.put()))) return std::nullopt;
  platform::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), kPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  UINT width = 0;
  UINT height = 0;
  // Rejects empty images and sides over 16384, which also bounds the buffer size: 16384 * 4 *
  // 16384 = 1073741824 still fits in the UINT passed to CopyPixels.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384) {
    return std::nullopt;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as the codecs copy rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  DecodedPicture picture;
  picture.bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // picture.bitmap owns the section from here on, so each early return below frees it.
  if (!picture.bitmap || bits == nullptr) return std::nullopt;
  const UINT stride = width * 4;
  // 32-bit rows need no padding, so the packed stride equals the DIB's own row pitch; e.g. width 3
  // gives 12 bytes per row.
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return std::nullopt;
  // A 32-bit bitmap file often leaves its fourth byte zero: that is no transparency.
  auto* pixels = static_cast<std::uint8_t*>(bits);
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  bool anyAlpha = false;
  // Looks at byte 3 of each pixel, the alpha byte in BGRA order, and stops at the first nonzero
  // one.
  for (std::size_t i = 3; i < bytes && !anyAlpha; i += 4) anyAlpha = pixels[i] != 0;
  if (!anyAlpha) {
    // With every alpha byte zero, each one is set to 0xFF, so the bitmap draws opaque instead of
    // invisible.
    for (std::size_t i = 3; i < bytes; i += 4) pixels[i] = 0xFF;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture;
}

}  // namespace vantrel::dialogs::win
