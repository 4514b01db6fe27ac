#pragma once
// The round pictures: whatever images the pictures folder holds, or, on a fresh machine, a
// dozen simple scenes the service draws itself.
#include <string>
#include <vector>

namespace kep::server {

// A name ending in a picture's extension (jpg, jpeg, png, gif, bmp), in any case.
bool IsPictureName(const std::string& name);
// Image files (jpg, jpeg, png, gif, bmp) directly in the folder whose names are safe to put
// in an address, sorted.
std::vector<std::string> ListPictures(const std::string& folder);
// Draws the default scenes into the folder as JPEG files; returns their names.
std::vector<std::string> DrawDefaultPictures(const std::string& folder);
// Creates the folder when needed and fills it when it has no pictures.
std::vector<std::string> PreparePictures(const std::string& folder);

}  // namespace kep::server
