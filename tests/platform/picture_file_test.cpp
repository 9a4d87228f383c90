/*
 * Checks that PictureDecoder turns a PNG file into a GDI bitmap with transparent pixels painted
 * over a given background, and that missing or truncated files yield an invalid bitmap instead of
 * an exception. The picture is written from an embedded byte array into a scratch folder, and its
 * pixels are read back with GetDIBits for exact comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vantrel/platform/file_io.h"
#include "vantrel/platform/picture_file.h"
#include "vantrel/testing/scratch_folder.h"

namespace vantrel::platform {
namespace {

// A 3x2 RGBA picture: red, green, blue / fully transparent white, (10,20,30), black.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x1b, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x19, 0xfe, 0x03, 0x49, 0x20, 0xe6, 0x12,
    0x91, 0x03, 0x72, 0x18, 0xfe, 0x03, 0x00, 0x9a, 0x11, 0x0b, 0x32, 0xdb, 0xfc, 0xd5, 0xb4, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The bitmap's pixels as 0xRRGGBB, top row first.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
  // A negative height asks GetDIBits for a top-down layout, so element 0 is the top-left pixel; 32
  // bits per pixel with BI_RGB gives one uint32 per pixel in 0x..RRGGBB order.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  // The top byte is masked off so only colour is compared, whatever GetDIBits leaves there.
  for (auto& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

TEST(PictureFile, DecodesAPngOntoTheBackground) {
  testing::ScratchFolder folder("pic");
  const std::string path = folder.Text() + "logo.png";
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  PictureDecoder decoder;
  ASSERT_TRUE(decoder.Ready());
  UniqueGdiObject bitmap = decoder.Load(path, 0xFF808080);  // grey behind transparent parts
  ASSERT_TRUE(bitmap.valid());
  BITMAP info{};
  ASSERT_NE(::GetObjectA(bitmap.get(), sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  // The fully transparent pixel comes back as the 0x808080 background, and (10,20,30) as 0x0A141E,
  // so opaque pixels keep their exact colour.
  EXPECT_EQ(Pixels(static_cast<HBITMAP>(bitmap.get()), 3, 2),
            (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x0A141E, 0x000000}));
  // The file is not held open once decoded: it can be replaced at once.
  WriteWholeFile(path, "replaced");
}

TEST(PictureFile, MissingOrDamagedFilesGiveNoBitmap) {
  testing::ScratchFolder folder("pic");
  PictureDecoder decoder;
  ASSERT_TRUE(decoder.Ready());
  EXPECT_FALSE(decoder.Load(folder.Text() + "missing.png").valid());
  // Only the first 20 bytes of the picture are written, so the file ends early and decoding must
  // fail.
  WriteWholeFile(folder.Text() + "damaged.png", std::string_view(reinterpret_cast<const char*>(kPng), 20));
  EXPECT_FALSE(decoder.Load(folder.Text() + "damaged.png").valid());
}

}  // namespace
}  // namespace vantrel::platform
