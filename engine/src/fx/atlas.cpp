/*
 * Reads a text atlas in one pass over its lines and answers either the complete data or a reason
 * for refusing it. A line without a colon names something, a page or a region, and a line with one
 * sets a property on whatever was named last; a blank line makes the next name a page again.
 * Region values are checked and completed only after the last line, because properties may come in
 * different orders. Lookup by name then works on the finished list.
 */
#include "fx/atlas.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace eng::fx {

namespace {

// Both limits bound what a malformed file can make the parser allocate.
constexpr size_t kMaxRegions = 100000;
constexpr size_t kMaxPages = 256;

// Returns a view into the same bytes, so nothing is copied. Newlines need no handling, since lines
// are already split at them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "a, b" or "a,b,c,d": up to four integers; answers how many were read, -1 on junk.
int ints(std::string_view s, int out[4]) {
    // "2, 4" reads 2, cuts the text after the comma, reads 4, finds no further comma and answers
    // 2. "2,4," answers -1 because the third part is empty, and "1,2,3,4,5" answers -1 because
    // text is left after the fourth.
    int n = 0;
    while (n < 4) {
        const size_t comma = s.find(',');
        std::string_view part = trim(s.substr(0, comma));
        long long v = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (ec != std::errc() || p != part.data() + part.size()) return -1;
        // The clamp makes the cast to int lossless and leaves room for sums such as x + width. A
        // number too large for long long has already failed above.
        out[n++] = int(std::clamp<long long>(v, -1000000, 1000000));
        if (comma == std::string_view::npos) return n;
        s.remove_prefix(comma + 1);
    }
    return trim(s).empty() ? n : -1;
}

}  // namespace

// A linear search in which the first of several equal names wins. The pointer goes into the
// regions vector, so it is good only while that vector is unchanged.
const AtlasRegion* AtlasData::find(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

std::optional<AtlasData> parseAtlas(const uint8_t* data, size_t size, std::string& why) {
    AtlasData atlas;
    // Null data counts as empty text whatever the size says, and ends as "no page".
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    // These two hold the parser's state: wantPage means the next bare name is a page, and a null
    // region means properties belong to the page.
    bool wantPage = true;
    AtlasRegion* region = nullptr;
    size_t lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        const std::string_view line = trim(raw);
        if (line.empty()) {
            wantPage = true;  // a blank line ends a page
            region = nullptr;
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            why = "binary data at line " + std::to_string(lineNo);
            return std::nullopt;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (wantPage) {
                if (atlas.pages.size() >= kMaxPages) {
                    why = "too many pages";
                    return std::nullopt;
                }
                atlas.pages.push_back({std::string(line), 0, 0});
                wantPage = false;
                region = nullptr;
            } else {
                if (atlas.regions.size() >= kMaxRegions) {
                    why = "too many regions";
                    return std::nullopt;
                }
                atlas.regions.push_back({});
                // push_back may move the regions, so the pointer is taken afresh after each one
                // and never used across the next.
                region = &atlas.regions.back();
                region->name = std::string(line);
                region->page = int(atlas.pages.size()) - 1;
            }
            continue;
        }
        // The wantPage test also refuses a property that follows a blank line, where it would
        // otherwise change the page already ended.
        if (atlas.pages.empty() || wantPage) {
            why = "property before any page at line " + std::to_string(lineNo);
            return std::nullopt;
        }
        const std::string_view key = trim(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        int v[4] = {0, 0, 0, 0};
        // The count must match exactly, so "size: 5" fails when two numbers are needed. On success
        // the numbers are in v.
        auto need = [&](int count) {
            if (ints(value, v) == count) return true;
            why = "bad \"" + std::string(key) + "\" at line " + std::to_string(lineNo);
            return false;
        };
        // Until the first region name, properties describe the page. Keys other than size are
        // skipped without looking at their values.
        if (!region) {
            AtlasPage& page = atlas.pages.back();
            if (key == "size") {
                if (!need(2)) return std::nullopt;
                if (v[0] < 0 || v[1] < 0 || v[0] > kMaxAtlasPageSide || v[1] > kMaxAtlasPageSide) {
                    why = "page size out of range at line " + std::to_string(lineNo);
                    return std::nullopt;
                }
                page.width = v[0];
                page.height = v[1];
            }
            // format, filter and repeat only tune the upload; pixels are RGBA here anyway.
            continue;
        }
        if (key == "rotate") {
            // Any other value leaves the region unturned rather than failing.
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            if (!need(2)) return std::nullopt;
            region->x = v[0];
            region->y = v[1];
        } else if (key == "size") {
            if (!need(2)) return std::nullopt;
            region->width = v[0];
            region->height = v[1];
        } else if (key == "orig") {
            if (!need(2)) return std::nullopt;
            region->origWidth = v[0];
            region->origHeight = v[1];
        } else if (key == "offset") {
            if (!need(2)) return std::nullopt;
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == "index") {
            if (!need(1)) return std::nullopt;
            region->index = v[0];
        } else if (key == "bounds") {  // the later form: x, y, width, height at once
            if (!need(4)) return std::nullopt;
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        }
    }
    if (atlas.pages.empty()) {
        why = "no page";
        return std::nullopt;
    }
    // Waiting until here lets "orig" stand before "size", and "bounds" replace either. A region
    // without an original size was not trimmed, so it takes the packed size: 30 by 20 packed gives
    // 30 by 20 original.
    for (AtlasRegion& r : atlas.regions) {
        if (r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0) {
            why = "region \"" + r.name + "\" has a negative size or place";
            return std::nullopt;
        }
        if (r.origWidth <= 0) r.origWidth = r.width;
        if (r.origHeight <= 0) r.origHeight = r.height;
    }
    return atlas;
}

}  // namespace eng::fx
