// Skeleton JSON: any bytes give a skeleton or a reason; every index in a parsed skeleton is valid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fx/skeleton_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto sk = eng::fx::parseSkeleton(data, size, 1.f, why);
    if (!sk) return 0;
    const int bones = int(sk->bones.size());
    for (int i = 0; i < bones; ++i)
        if (sk->bones[size_t(i)].parent >= i) __builtin_trap();
    for (const auto& s : sk->slots) {
        if (s.bone < 0 || s.bone >= bones) __builtin_trap();
        if (s.attachment >= int(s.attachments.size())) __builtin_trap();
    }
    for (const auto& a : sk->animations) {
        for (const auto& t : a.bones) {
            if (t.bone < 0 || t.bone >= bones) __builtin_trap();
            // Sample the curves the way playback does.
            for (const auto& k : t.keys) {
                const float v = k.curve.apply(0.37f);
                if (v != v) __builtin_trap();
            }
        }
        for (const auto& t : a.attachments)
            for (const auto& k : t.keys)
                if (k.attachment >= int(sk->slots[size_t(t.slot)].attachments.size())) __builtin_trap();
    }
    return 0;
}
