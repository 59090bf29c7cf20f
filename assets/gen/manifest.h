// The asset manifest: one entry a line, expanded over its number ranges.
//
//   kind  name  [range ...]  [key=value ...]
//
// kind    image | skeleton | particles | sound | font | reduced (a copy of a picture of the pack
//         at 1/N of its size, named reduced/<N>/<picture>)
// name    a bare word or "a quoted name with spaces"; each %i or %d in it takes the next range
// range   lo..hi or a,b,c (whole numbers)
// values  may use $1, $2, $3 for the numbers put into the name's placeholders
// Blank lines and lines starting with # are ignored.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One line gives as many of these as its ranges have combinations: with 1..3 and 5,7 that is six,
// sharing kind and line.
struct Entry {
    std::string kind;
    std::string name;                           // expanded file (or skeleton) name
    std::vector<int> values;                    // the numbers put into the placeholders
    std::map<std::string, std::string> params;  // with $n already replaced
    int line = 0;

    // The fallback is for a missing key only; a key written with nothing after its = gives back
    // the empty string.
    std::string get(const std::string& key, const std::string& fallback = "") const {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
    // Here an empty value counts as missing, unlike in get(). std::stoi reads leading digits and
    // ignores what follows, so 12px gives 12; text without a number, or a number too big for int,
    // gives the fallback.
    int getInt(const std::string& key, int fallback = 0) const {
        auto it = params.find(key);
        if (it == params.end() || it->second.empty()) return fallback;
        try {
            return std::stoi(it->second);
        } catch (const std::exception&) {
            return fallback;
        }
    }
};

inline const std::set<std::string>& knownKinds() {
    static const std::set<std::string> kinds{"image", "skeleton", "particles", "sound", "font", "reduced"};
    return kinds;
}

namespace detail {

// Quotes may open in the middle of a token and are dropped: title="Big cow" comes out as the
// single token title=Big cow. Nothing escapes a quote inside quotes, since the next one found
// closes them.
inline std::vector<std::string> tokenize(std::string_view line, const std::string& where) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string tok;
        bool quoted = false;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                size_t end = line.find('"', i + 1);
                if (end == std::string_view::npos) throw ManifestError(where + ": unterminated quote");
                tok.append(line.substr(i + 1, end - i - 1));
                i = end + 1;
                // Without this flag a token written as "" would leave tok empty and drop out of
                // the list, shifting the tokens after it.
                quoted = true;
                continue;
            }
            tok.push_back(line[i++]);
        }
        if (!tok.empty() || quoted) out.push_back(tok);
    }
    return out;
}

inline bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A range token, or an empty vector when the token is not a range.
inline std::vector<int> parseRange(const std::string& tok, const std::string& where) {
    if (tok.find('=') != std::string::npos) return {};
    auto dots = tok.find("..");
    std::vector<int> vals;
    if (dots != std::string::npos) {
        std::string a = tok.substr(0, dots), b = tok.substr(dots + 2);
        if (!isNumber(a) || !isNumber(b)) throw ManifestError(where + ": bad range '" + tok + "'");
        int lo = std::stoi(a), hi = std::stoi(b);
        // Both ends are included, so 3..5 gives 3, 4 and 5 and the widest range allowed holds 1001
        // values. A range that runs downwards is refused.
        if (hi < lo || hi - lo > 1000) throw ManifestError(where + ": bad range '" + tok + "'");
        for (int v = lo; v <= hi; ++v) vals.push_back(v);
        return vals;
    }
    size_t start = 0;
    // start may equal the size: after a trailing comma, as in 1,2, the last part is empty and
    // isNumber() refuses it.
    while (start <= tok.size()) {
        size_t comma = tok.find(',', start);
        std::string part = tok.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!isNumber(part)) throw ManifestError(where + ": '" + tok + "' is neither a range nor key=value");
        vals.push_back(std::stoi(part));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return vals;
}

// Has to find exactly the placeholders fill() replaces, because fill() takes one number for each
// without checking that one is left.
inline size_t countPlaceholders(const std::string& name) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '%' && (name[i + 1] == 'i' || name[i + 1] == 'd')) ++n;
    return n;
}

// vals must hold at least countPlaceholders(name) numbers. They go in from left to right:
// cow_%d_%i with 2 and 7 becomes cow_2_7.
inline std::string fill(const std::string& name, const std::vector<int>& vals) {
    std::string out;
    size_t k = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size() && (name[i + 1] == 'i' || name[i + 1] == 'd')) {
            out += std::to_string(vals[k++]);
            ++i;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// Only one digit is read after the $, so with the single value 7 the text $12 becomes 72. A $n
// beyond the last value stays in the text as it is.
inline std::string substitute(const std::string& v, const std::vector<int>& vals) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '$' && i + 1 < v.size() && v[i + 1] >= '1' && v[i + 1] <= '9') {
            size_t k = size_t(v[i + 1] - '1');
            if (k < vals.size()) {
                out += std::to_string(vals[k]);
                ++i;
                continue;
            }
        }
        out.push_back(v[i]);
    }
    return out;
}

}  // namespace detail

// Parses and expands a whole manifest. Throws ManifestError naming the file, line and entry.
inline std::vector<Entry> parseManifest(std::string_view text, const std::string& file = "manifest") {
    std::vector<Entry> out;
    std::map<std::string, int> seen;  // expanded name -> line
    int lineNo = 0;
    size_t pos = 0;
    // A last line without a newline sets pos past the size, which ends the loop; a final newline
    // adds one empty line, skipped below.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = (nl == std::string_view::npos) ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;

        std::string where = file + ":" + std::to_string(lineNo);
        auto toks = detail::tokenize(line, where);
        if (toks.size() < 2)
            throw ManifestError(where + ": entry '" + std::string(line.substr(first)) + "' has no name");
        const std::string& kind = toks[0];
        const std::string& pattern = toks[1];
        where += ": " + pattern;
        if (!knownKinds().count(kind)) throw ManifestError(where + ": unknown kind '" + kind + "'");

        std::vector<std::vector<int>> ranges;
        std::vector<std::pair<std::string, std::string>> params;
        for (size_t t = 2; t < toks.size(); ++t) {
            auto eq = toks[t].find('=');
            // Only the first = splits, so a value may hold more of them. Params may stand between
            // ranges; the order of the ranges alone decides which placeholder they fill.
            if (eq != std::string::npos && eq > 0) {
                params.emplace_back(toks[t].substr(0, eq), toks[t].substr(eq + 1));
                continue;
            }
            ranges.push_back(detail::parseRange(toks[t], where));
        }
        size_t holes = detail::countPlaceholders(pattern);
        if (holes > ranges.size())
            throw ManifestError(where + ": pattern has " + std::to_string(holes) + " placeholder(s) but " +
                                std::to_string(ranges.size()) + " range(s)");
        if (holes < ranges.size())
            throw ManifestError(where + ": " + std::to_string(ranges.size()) + " range(s) for " +
                                std::to_string(holes) + " placeholder(s)");

        // Cartesian product of the ranges, first placeholder varying slowest.
        std::vector<size_t> idx(ranges.size(), 0);
        // A name without placeholders has no ranges: the body runs once, the loop at its end finds
        // nothing to step, and the line gives one entry.
        while (true) {
            std::vector<int> vals;
            for (size_t r = 0; r < ranges.size(); ++r) vals.push_back(ranges[r][idx[r]]);
            Entry e;
            e.kind = kind;
            e.name = detail::fill(pattern, vals);
            e.values = vals;
            e.line = lineNo;
            // A key given twice keeps its last value.
            for (auto& [k, v] : params) e.params[k] = detail::substitute(v, vals);
            // Names must differ across the whole manifest whatever their kind, and also within one
            // line: the list 4,4 clashes with itself.
            auto dup = seen.find(e.name);
            if (dup != seen.end())
                throw ManifestError(where + ": duplicate name '" + e.name + "' (first on line " +
                                    std::to_string(dup->second) + ")");
            seen[e.name] = lineNo;
            out.push_back(std::move(e));
            bool done = true;
            // Steps idx like an odometer: the last range moves first, and one that runs out goes
            // back to 0 and carries to its left. 1,2 and 5,6 give 1 5, 1 6, 2 5, 2 6; when the
            // first runs out too, done stays true.
            for (size_t r = ranges.size(); r-- > 0;) {
                if (++idx[r] < ranges[r].size()) {
                    done = false;
                    break;
                }
                idx[r] = 0;
            }
            if (done) break;
        }
    }
    return out;
}

}  // namespace assetgen
