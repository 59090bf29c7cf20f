// Asset names are relative paths inside the asset folder; anything that could leave it is refused.
#include "eng/assets.h"

#include <filesystem>
#include <set>

#include "eng/file_read.h"
#include "eng/log.h"
#include "eng/trace.h"

namespace eng {

namespace {

// Turns relative asset names into paths under a shared root folder and loads file contents into
// memory with a size limit. Checking for existence and reading both go through the same name
// check, which also tells an optional observer about each accepted name. A failed read yields an
// empty optional and is logged and traced once per name until the reported set is cleared. Root,
// observer and reported set are function-local statics, shared by the whole program and built on
// first use.
std::string& rootDir() {
    static std::string r;
    return r;
}

std::set<std::string, std::less<>>& reported() {
    static std::set<std::string, std::less<>> s;
    return s;
}

Assets::ResolveObserver& observer() {
    static Assets::ResolveObserver fn = nullptr;
    return fn;
}

}  // namespace

void Assets::setResolveObserver(ResolveObserver fn) { observer() = fn; }

void Assets::setRoot(std::string dir) { rootDir() = std::move(dir); }

const std::string& Assets::root() { return rootDir(); }

std::optional<std::string> Assets::resolve(std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Checks whole segments, so "a/../b" is refused at its second segment while "a..b/c" passes.
    // The <= lets the empty segment after a trailing slash be looked at before the loop ends.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return std::nullopt;
        start = end + 1;
    }
    // Runs only for accepted names and gets the bare name, before the root is joined on.
    if (ResolveObserver fn = observer()) fn(name);
    const std::string& r = rootDir();
    if (r.empty()) return std::string(name);
    std::string full = r;
    if (full.back() != '/') full += '/';
    full += name;
    return full;
}

bool Assets::exists(std::string_view name) {
    auto p = resolve(name);
    if (!p) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(*p, ec);
}

std::optional<std::vector<unsigned char>> Assets::read(std::string_view name, size_t maxBytes) {
    auto p = resolve(name);
    if (!p) {
        reportError(name, "name leaves the asset folder");
        return std::nullopt;
    }
    // A FIFO or device in place of an asset must not hang the loading screen: only regular
    // files are read, opened without blocking.
    FileBytes f = readRegularFile(*p, maxBytes);
    if (f.status != FileStatus::Ok) {
        reportError(name, describe(f.status, f.error));
        return std::nullopt;
    }
    return std::move(f.bytes);
}

void Assets::reportError(std::string_view name, std::string_view why) {
    // Keyed by name alone, so a later failure of the same name for another reason stays silent
    // too.
    if (!reported().emplace(name).second) return;
    std::string msg = "cannot read asset \"";
    msg += name;
    msg += "\": ";
    msg += why;
    log(LogPriority::Warn, "assets", msg);
    Trace::get().emit("asset-error", {{"file", jsonString(name)}});
}

void Assets::forgetReported() { reported().clear(); }

}  // namespace eng
