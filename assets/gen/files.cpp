/*
 * Reads and writes whole files in binary mode for the asset makers, turning each stream failure it
 * tests for into a std::runtime_error that names the path.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gen.h"

namespace fs = std::filesystem;

namespace assetgen {

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const void* data, size_t size) {
    fs::path p(path);
    // A bare file name such as "a.png" has no parent folder to create.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Tested again after the write, because write reports a failure only through the stream's
    // state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void writeFile(const std::string& path, const std::string& data) {
    writeFile(path, data.data(), data.size());
}

}  // namespace assetgen
