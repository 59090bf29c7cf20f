// Fuzzes the save-file reader: any bytes either parse or are refused, never crash; whatever
// parses writes back to a file that parses to the same values and is no larger. The input is
// tried as a whole file and, so that the line parser is reached past the checksum, as the body
// of a file with the header and a correct sum around it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "eng/store.h"

namespace {

std::span<const unsigned char> bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

void check(std::span<const unsigned char> in) {
    auto values = eng::parseSaveFile(in);
    if (!values) return;
    const std::string again = eng::serializeSaveFile(*values);
    auto reread = eng::parseSaveFile(bytes(again));
    if (!reread || *reread != *values) std::abort();
    // Written back no larger than it was read, so a file the reader took (at most the size
    // limit) is never written past what the reader takes.
    if (again.size() > in.size()) std::abort();
}

// The writer's checksum (FNV-1a 64 of everything before the sum line).
std::string withHeaderAndSum(const uint8_t* data, size_t size) {
    std::string body = "florimbo-save 1\n";
    body.append(reinterpret_cast<const char*>(data), size);
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char sum[40];
    std::snprintf(sum, sizeof sum, "sum %016llx\n", static_cast<unsigned long long>(h));
    return body + sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::span<const unsigned char>(data, size));
    check(bytes(withHeaderAndSum(data, size)));
    return 0;
}
