// Writes the whole asset pack from the manifest, in parallel, with the same bytes on every run.
//
//   florimbo_assetgen --manifest FILE --out DIR [--stamp FILE] [--sheet DIR] [--jobs N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "canvas.h"
#include "gen.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace assetgen {

// Reads sizes such as 640x480. A missing x, text that is no number and a number too large for int
// all end as 0, so the one check below rejects them along with negative and oversized values.
// std::stoi ignores trailing characters, so 64x32px passes as 64 by 32.
std::pair<int, int> parseSize(const Entry& e) {
    std::string s = e.get("size");
    auto x = s.find('x');
    int w = 0, h = 0;
    if (x != std::string::npos) {
        try {
            w = std::stoi(s.substr(0, x));
            h = std::stoi(s.substr(x + 1));
        } catch (const std::exception&) {
            w = h = 0;
        }
    }
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        throw std::runtime_error("line " + std::to_string(e.line) + ": " + e.name +
                                 ": bad or missing size '" + s + "'");
    return {w, h};
}

void makeImage(const Entry& e, const std::string& packDir) {
    auto [w, h] = parseSize(e);
    Canvas c(w, h);
    drawImage(e, c);
    fs::path p = fs::path(packDir) / e.name;
    fs::create_directories(p.parent_path());
    c.save(p.string());
}

// Copies the font's bytes and, if a licence is given, writes its text beside the font under a
// short heading. The extension is replaced, so fonts/a.ttf gets fonts/a.LICENSE.txt.
void makeFont(const Entry& e, const std::string& packDir) {
    std::string src = e.get("src"), lic = e.get("licence");
    if (src.empty()) throw std::runtime_error(e.name + ": font entry without src=");
    auto data = readFile(src);
    writeFile((fs::path(packDir) / e.name).string(), data.data(), data.size());
    if (!lic.empty()) {
        auto text = readFile(lic);
        std::string head = "The file \"" + fs::path(e.name).filename().string() + "\" is a copy of " +
                           fs::path(src).filename().string() + ", distributed under the licence below.\n\n";
        std::string body(text.begin(), text.end());
        fs::path out = fs::path(packDir) / e.name;
        out.replace_extension(".LICENSE.txt");
        writeFile(out.string(), head + body);
    }
}

}  // namespace assetgen

namespace {

// Pages of thumbnails with their names, for reviewing the art at a glance.
void writeContactSheets(const std::vector<Entry>& entries, const std::string& packDir,
                        const std::string& sheetDir) {
    std::vector<const Entry*> images;
    for (auto& e : entries)
        if (e.kind == "image") images.push_back(&e);
    for (auto& e : entries)
        if (e.kind == "skeleton") images.push_back(&e);
    const int cols = 8, rows = 6, cell = 200, label = 28;
    const int perPage = cols * rows;
    fs::create_directories(sheetDir);
    // A page holds 8 * 6 = 48 tiles, so 100 pictures give pages of 48, 48 and 4. With no pictures,
    // no page is written.
    for (size_t page = 0; page * perPage < images.size(); ++page) {
        Canvas sheet(cols * cell, rows * (cell + label));
        cairo_t* cr = sheet.cr();
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_paint(cr);
        for (int i = 0; i < perPage && page * perPage + size_t(i) < images.size(); ++i) {
            const Entry& e = *images[page * perPage + size_t(i)];
            int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
            // checker so transparent art shows
            for (int yy = 0; yy < cell; yy += 20)
                for (int xx = 0; xx < cell; xx += 20) {
                    bool dark = ((xx + yy) / 20) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.8 : 0.9, dark ? 0.8 : 0.9, dark ? 0.8 : 0.9);
                    cairo_rectangle(cr, cx + xx, cy + yy, 20, 20);
                    cairo_fill(cr);
                }
            std::string file = e.kind == "skeleton" ? e.name + ".png" : e.name;
            cairo_surface_t* img = cairo_image_surface_create_from_png((fs::path(packDir) / file).c_str());
            // For an unreadable file cairo returns an error surface, not null. The tile then keeps
            // its checker and name, and the surface is still destroyed below.
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
                // Fits the picture into 192 by 192, enlarging small ones: 64x32 gives min(3, 6) =
                // 3, so it is drawn at 192x96 with margins of 4 and 52.
                double s = std::min((cell - 8) / iw, (cell - 8) / ih);
                cairo_save(cr);
                cairo_translate(cr, cx + (cell - iw * s) / 2, cy + (cell - ih * s) / 2);
                cairo_scale(cr, s, s);
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_surface_destroy(img);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 12);
            cairo_move_to(cr, cx + 4, cy + cell + 17);
            cairo_show_text(cr, file.c_str());
        }
        std::ostringstream name;
        name << "contact_sheet_" << (page + 1) << ".png";
        sheet.save((fs::path(sheetDir) / name.str()).string());
    }
}

// Returns 2, so a wrong command line can be told from a failed run, which returns 1.
int usage() {
    std::fprintf(
        stderr,
        "usage: florimbo_assetgen --manifest FILE --out DIR [--stamp FILE] [--sheet DIR] [--jobs N]\n");
    return 2;
}

}  // namespace

namespace assetgen {
// Points at a vector local to main, set before the workers start. From then on that vector must
// not change; main reorders a list of indices instead.
const std::vector<Entry>* gEntries = nullptr;
}

int main(int argc, char** argv) {
    std::string manifest, out, stamp, sheet;
    // hardware_concurrency may return 0, which becomes 2, and the default stops at 8. A --jobs
    // value has no such upper limit, but zero, negatives and plain text become 1.
    unsigned jobs = std::max(2u, std::thread::hardware_concurrency());
    if (jobs > 8) jobs = 8;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it returns. At the end of the arguments it gives an empty string,
        // so a trailing --out leads to usage().
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest")
            manifest = next();
        else if (a == "--out")
            out = next();
        else if (a == "--stamp")
            stamp = next();
        else if (a == "--sheet")
            sheet = next();
        else if (a == "--jobs")
            jobs = unsigned(std::max(1, std::atoi(next().c_str())));
        else
            return usage();
    }
    if (manifest.empty() || out.empty()) return usage();

    std::vector<Entry> entries;
    try {
        auto bytes = readFile(manifest);
        entries =
            parseManifest(std::string(bytes.begin(), bytes.end()), fs::path(manifest).filename().string());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "florimbo_assetgen: error: %s\n", ex.what());
        return 1;
    }

    gEntries = &entries;
    fs::create_directories(out);
    // For out = build/pack this is build/assets_tmp. It is deleted with its contents after the
    // rounds, so nothing worth keeping belongs there.
    std::string tmpDir = (fs::path(out).parent_path() / "assets_tmp").string();
    fs::create_directories(tmpDir);

    // Biggest work first so the threads finish together.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rough cost in arbitrary units: an 800x600 image counts 1 + 480000 / 40000 = 13. A bad size
    // is swallowed here because makeImage parses it again in a worker, where the error is
    // collected.
    auto weight = [&](const Entry& e) {
        if (e.kind == "sound") return e.get("synth") == "music" ? 100 : 20;
        if (e.kind == "skeleton") return 30;
        if (e.kind == "image") {
            try {
                auto [w, h] = parseSize(e);
                return 1 + w * h / 40000;
            } catch (const std::exception&) {
                return 1;
            }
        }
        return 1;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return weight(entries[a]) > weight(entries[b]); });

    // Reduced copies are made from pictures of the pack, so they come in a second round.
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return entries[i].kind != "reduced"; });
    // This is also the position in order where the reduced copies begin. With 10 entries, 3 of
    // them reduced, the first round covers positions 0 to 6 and the second 7 to 9.
    const size_t firstRound = size_t(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.kind != "reduced"; }));

    std::atomic<size_t> next{0};
    // Needs no atomic, because it changes between the rounds, after join() and before new threads
    // start.
    size_t roundEnd = firstRound;
    std::mutex errMutex;
    std::vector<std::string> errors;
    auto worker = [&]() {
        while (true) {
            size_t k = next.fetch_add(1);
            if (k >= roundEnd) return;
            const Entry& e = entries[order[k]];
            try {
                if (e.kind == "reduced")
                    makeReduced(e, out);
                else if (e.kind == "image")
                    makeImage(e, out);
                else if (e.kind == "skeleton")
                    makeSkeleton(e, out);
                else if (e.kind == "particles")
                    makeParticles(e, out);
                else if (e.kind == "sound")
                    makeSound(e, out, tmpDir);
                else if (e.kind == "font")
                    makeFont(e, out);
            } catch (const std::exception& ex) {
                // An exception leaving a thread would end the program, so failures are collected
                // and the remaining entries still run. The workers share the list, hence the lock.
                std::lock_guard<std::mutex> lock(errMutex);
                errors.push_back("line " + std::to_string(e.line) + ": " + e.name + ": " + ex.what());
            }
        }
    };
    for (size_t round = 0; round < 2; ++round) {
        if (round == 1) {
            // Each worker adds 1 once more before it stops: 7 entries and 4 threads leave next at
            // 11. Without the reset, reduced copies would be skipped.
            next = firstRound;
            roundEnd = order.size();
        }
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < jobs; ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
    }
    std::error_code ec;
    // With an error code this does not throw, so a folder that cannot be removed does not fail the
    // run.
    fs::remove_all(tmpDir, ec);

    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        for (auto& e : errors) std::fprintf(stderr, "florimbo_assetgen: error: %s\n", e.c_str());
        return 1;
    }
    if (!sheet.empty()) {
        try {
            writeContactSheets(entries, out, sheet);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "florimbo_assetgen: error: contact sheet: %s\n", ex.what());
            return 1;
        }
    }
    // Comes after the entries and any contact sheets, since a failure in those returns earlier and
    // leaves an existing stamp untouched.
    if (!stamp.empty()) writeFile(stamp, std::to_string(entries.size()) + " entries\n");
    std::printf("florimbo_assetgen: %zu entries written to %s\n", entries.size(), out.c_str());
    return 0;
}
