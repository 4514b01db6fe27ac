#pragma once
// Real picture files made in memory for the download and upload tests.
#include "platform/uImages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kep::test {

// Opaque, every pixel different: blue = x * 8, green = y * 8, red = (x + y) * 4.
TBitmap32 Gradient(int width, int height);
// Every pixel the same.
TBitmap32 Uniform(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255);

std::string PngFile(const TBitmap32& bitmap);
std::string JpegFile(const TBitmap32& bitmap);
std::string Bmp24File(const TBitmap32& bitmap);  // 24 bits per pixel, as most writers make
// 2 by 1 pixels: left (B 30, G 20, R 10), right (B 50, G 100, R 200).
std::string GifFile2x1();

std::string AsString(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> AsBytes(const std::string& text);

}  // namespace kep::test
