// The makers of each asset kind. Each writes its files under the pack folder and throws
// std::runtime_error with a clear message when it cannot.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

namespace assetgen {

class Canvas;

// Draws the picture an image entry names; the canvas is sized from "size=WxH".
void drawImage(const Entry& e, Canvas& c);
void makeImage(const Entry& e, const std::string& packDir);
void makeSkeleton(const Entry& e, const std::string& packDir);
void makeParticles(const Entry& e, const std::string& packDir);
void makeSound(const Entry& e, const std::string& packDir, const std::string& tmpDir);
void makeFont(const Entry& e, const std::string& packDir);
// A reduced copy "reduced/<N>/<file>" of a picture already in the pack (written after every other
// entry).
void makeReduced(const Entry& e, const std::string& packDir);
struct ReducedCopy {
    int divisor = 0;
    std::string source;
};
// Throws for a name that is not reduced/<N>/<file> with N from 2 to 99.
ReducedCopy parseReducedName(const std::string& name);

// Reads a whole file; throws when it cannot.
std::vector<unsigned char> readFile(const std::string& path);
// Writes a whole file, creating its folder; throws when it cannot.
void writeFile(const std::string& path, const void* data, size_t size);
void writeFile(const std::string& path, const std::string& data);
// "WxH" -> (w, h); throws on bad text.
std::pair<int, int> parseSize(const Entry& e);

}  // namespace assetgen
