// Pictures of image components: Picture.Data of a definition (PNG and BMP behind their class
// names), picture files, and what lands on the dialog when it paints.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control_test_window.h"

namespace vantrel::dialogs::win {
namespace {

using testing::Binary;
using testing::Bool;
using testing::Ident;
using testing::Int;
using testing::Object;
using testing::TestDialog;

// Writes a 32-bit value in the byte order the format needs: most significant byte first for PNG
// fields, least significant first for BMP fields.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// A 24-bit bottom-up bitmap file of one colour (r, g, b).
std::vector<std::uint8_t> BmpFile(int width, int height, std::array<std::uint8_t, 3> rgb) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> file = {'B', 'M'};
  // The total file size is 54 header bytes (14 file header plus 40 info header) plus the pixels;
  // 3x4 gives 54 + 12*4 = 102.
  Put32(file, static_cast<std::uint32_t>(54 + stride * height), false);
  Put32(file, 0, false);
  Put32(file, 54, false);
  Put32(file, 40, false);
  Put32(file, static_cast<std::uint32_t>(width), false);
  // A positive height makes the bitmap bottom-up.
  Put32(file, static_cast<std::uint32_t>(height), false);
  // One plane and 24 bits per pixel.
  file.insert(file.end(), {1, 0, 24, 0});
  // Six zero fields: no compression, and the remaining sizes, resolutions and colour counts left
  // unset.
  for (int i = 0; i < 6; ++i) Put32(file, 0, false);
  for (int y = 0; y < height; ++y) {
    // Pixels are stored as blue, green, red, the reverse of the rgb argument.
    for (int x = 0; x < width; ++x) file.insert(file.end(), {rgb[2], rgb[1], rgb[0]});
    for (int pad = width * 3; pad < stride; ++pad) file.push_back(0);
  }
  return file;
}

// The reflected CRC-32 with polynomial 0xEDB88320, started at all ones and inverted at the end,
// which the PNG chunk check uses.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only when a 1 bit is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// An RGBA PNG of one colour, its image data in one stored (uncompressed) deflate block.
std::vector<std::uint8_t> PngFile(int width, int height, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter type 0, so a row is 1 + 4 * width bytes.
    raw.push_back(0);  // no row filter
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), rgba.begin(), rgba.end());
  }
  // A zlib header, then 0x01 for a final block stored without compression.
  std::vector<std::uint8_t> zlib = {0x78, 0x01, 0x01};
  // The length and its one's complement follow, each 16 bits and low byte first; a stored block
  // holds at most 65535 bytes, so the image must stay smaller than that.
  zlib.push_back(static_cast<std::uint8_t>(raw.size()));
  zlib.push_back(static_cast<std::uint8_t>(raw.size() >> 8));
  zlib.push_back(static_cast<std::uint8_t>(~raw.size()));
  zlib.push_back(static_cast<std::uint8_t>(~raw.size() >> 8));
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  // The Adler-32 checksum of the raw data, sums taken modulo 65521, written big-endian after the
  // block.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(zlib, (b << 16) | a, true);

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    Put32(file, static_cast<std::uint32_t>(data.size()), true);
    // The CRC covers the four type bytes plus the data, not the length field.
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    file.insert(file.end(), typed.begin(), typed.end());
    Put32(file, Crc32(typed.data(), typed.size()), true);
  };
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(width), true);
  Put32(header, static_cast<std::uint32_t>(height), true);
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace, all 0.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return file;
}

// Picture.Data: class name as a short string, then (for bitmaps) the size and the file.
std::vector<std::uint8_t> PictureData(const std::string& className, const std::vector<std::uint8_t>& file,
                                      bool sizeFirst) {
  std::vector<std::uint8_t> data;
  data.reserve(1 + className.size() + 4 + file.size());
  // The class name is stored as one length byte followed by its characters, so a length byte can
  // say more than the data holds.
  data.push_back(static_cast<std::uint8_t>(className.size()));
  for (const char c : className) data.push_back(static_cast<std::uint8_t>(c));
  // Only the TBitmap cases pass sizeFirst; PNG data has the file right after the class name.
  if (sizeFirst) Put32(data, static_cast<std::uint32_t>(file.size()), false);
  data.insert(data.end(), file.begin(), file.end());
  return data;
}

TEST(ImageComponents, PictureDataDecodesToABitmapOfItsSize) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> data;
    int width;
    int height;
  };
  // Each case is decoded by both image classes and must report the given picture size; 0x0 is the
  // result for data that cannot be decoded.
  const std::vector<Case> cases = {
      {"bitmap with its size first", PictureData("TBitmap", BmpFile(3, 4, {255, 0, 0}), true), 3, 4},
      {"png", PictureData("TPngImage", PngFile(7, 5, {0, 0, 255, 255}), false), 7, 5},
      {"png of the older class name", PictureData("TPNGObject", PngFile(2, 9, {0, 0, 255, 128}), false), 2, 9},
      {"truncated png", [] {
         std::vector<std::uint8_t> data = PictureData("TPngImage", PngFile(7, 5, {0, 0, 255, 255}), false);
         // 40 bytes keep the signature and header but cut the image data, so no picture results.
         data.resize(40);
         return data;
       }(), 0, 0},
      {"class name longer than the data", {200, 'T', 'B'}, 0, 0},
      {"empty", {}, 0, 0},
  };
  TestDialog dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* className : {"TImage", "TAeroPngImage"}) {
      // Each case adds a new component named "i" to the same dialog.
      WinComponent& image = dialog.Add(Object(className, "i", {{"Picture.Data", Binary(c.data)}}));
      EXPECT_EQ(image.Property("Picture.Width"), std::to_string(c.width));
      EXPECT_EQ(image.Property("Picture.Height"), std::to_string(c.height));
    }
  }
}

TEST(ImageComponents, PicturesAndShapesPaintOnTheDialog) {
  TestDialog dialog;
  // A red bitmap stretched over 40x40 at (20,20); a half-transparent blue PNG at (100,20) over
  // the dialog's face; a green ellipse with a black pen at (200,20).
  dialog.Add(Object("TImage", "stretched", {{"Left", Int(20)}, {"Top", Int(20)}, {"Width", Int(40)}, {"Height", Int(40)},
                                            {"Stretch", Bool(true)},
                                            {"Picture.Data", Binary(PictureData("TBitmap", BmpFile(2, 2, {255, 0, 0}), true))}}));
  WinComponent& png = dialog.Add(Object("TImage", "png", {{"Left", Int(100)}, {"Top", Int(20)}, {"Width", Int(40)}, {"Height", Int(40)}}));
  WinComponent& shape = dialog.Add(Object("TShape", "s", {{"Left", Int(200)}, {"Top", Int(20)}, {"Width", Int(40)}, {"Height", Int(40)},
                                                          {"Shape", Ident("stEllipse")}, {"Brush.Color", Ident("clLime")}}));
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "vantrel-controls-picture.png";
  const std::vector<std::uint8_t> pngFile = PngFile(10, 10, {0, 0, 255, 128});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pngFile.data()), static_cast<std::streamsize>(pngFile.size()));
  // A PNG loaded from a file replaces the component's picture; its size comes from the file, not
  // from the component's box.
  ASSERT_TRUE(png.LoadPictureFile(path));
  EXPECT_EQ(png.Property("Picture.Width"), "10");
  EXPECT_FALSE(png.LoadPictureFile(path + ".missing"));
  std::remove(path.c_str());

  // (55,55) lies inside the stretched box, 20 to 59 on both axes, so it is red.
  EXPECT_EQ(dialog.PaintedPixel(55, 55), RGB(255, 0, 0));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF blended = dialog.PaintedPixel(105, 25);
  // Alpha 128 is about half, so blue is close to the mean of 255 and the face colour's blue; a
  // tolerance of 3 covers rounding.
  EXPECT_NEAR(GetBValue(blended), (255 + GetBValue(face)) / 2, 3);
  // The PNG has no red, so red is about half of the face colour's red.
  EXPECT_NEAR(GetRValue(blended), GetRValue(face) / 2, 3);
  // The unstretched 10x10 picture covers only 100 to 109 across and 20 to 29 down.
  EXPECT_EQ(dialog.PaintedPixel(115, 45), face);  // outside the 10x10 picture (not stretched)
  // (220,40) is the centre of the ellipse box, 200 to 239 across and 20 to 59 down, so the lime
  // brush shows there.
  EXPECT_EQ(dialog.PaintedPixel(220, 40), RGB(0, 255, 0));
  EXPECT_EQ(dialog.PaintedPixel(201, 21), face);  // the ellipse leaves the corner
  // Hidden shapes and changed colours show at the next paint.
  ASSERT_TRUE(shape.SetProperty("Brush.Color", "clRed"));
  EXPECT_EQ(dialog.PaintedPixel(220, 40), RGB(255, 0, 0));
  // A colour name that is not known is refused.
  EXPECT_FALSE(shape.SetProperty("Brush.Color", "notacolour"));
  ASSERT_TRUE(shape.SetProperty("Visible", "False"));
  // Once hidden, the shape leaves the dialog's face colour at its centre.
  EXPECT_EQ(dialog.PaintedPixel(220, 40), face);
}

}  // namespace
}  // namespace vantrel::dialogs::win
