#include "eng/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/node.h"
#include "render/area_filter.h"
#include "render/image_header.h"

namespace eng {

void (*Texture::onDestroy)(Texture*) = nullptr;

Texture::Texture(std::string name, int w, int h, std::vector<uint8_t> rgba)
    : Texture(std::move(name), w, h, w, h, std::move(rgba)) {}

Texture::Texture(std::string name, int w, int h, int gridW, int gridH, std::vector<uint8_t> rgba)
    : name_(std::move(name)),
      w_(w < 0 ? 0 : w),
      h_(h < 0 ? 0 : h),
      pw_(gridW < 0 ? 0 : std::min(gridW, w_)),
      ph_(gridH < 0 ? 0 : std::min(gridH, h_)),
      rgba_(std::move(rgba)) {
    // A short buffer would let the uploader read past its end; pad it with transparent pixels.
    const size_t need = size_t(pw_) * size_t(ph_) * 4u;
    if (rgba_.size() < need) rgba_.resize(need, 0);
    stored_ = Rect(0, 0, float(pw_), float(ph_));
}

Texture::Texture(std::string name, int w, int h, int gridW, int gridH, std::shared_ptr<PendingDecode> pending)
    : name_(std::move(name)),
      w_(w < 0 ? 0 : w),
      h_(h < 0 ? 0 : h),
      pw_(gridW < 0 ? 0 : std::min(gridW, w_)),
      ph_(gridH < 0 ? 0 : std::min(gridH, h_)),
      stored_(0, 0, float(pw_), float(ph_)),
      pending_(std::move(pending)) {}

Texture::~Texture() {
    if (backendHandle && onDestroy) onDestroy(this);
}

namespace {

// The first and last pixel of an RGBA row that show at all; false when none does.
bool visibleSpan(const uint8_t* row, int width, int& first, int& last) {
    first = -1;
    for (int x = 0; x < width && first < 0; ++x)
        if (row[size_t(x) * 4u + 3u] != 0) first = x;
    if (first < 0) return false;
    last = first;
    for (int x = width - 1; x > first; --x)
        if (row[size_t(x) * 4u + 3u] != 0) {
            last = x;
            break;
        }
    return true;
}

}  // namespace

Rect Texture::visibleBounds() const {
    settle();
    if (boundsKnown_) return bounds_;
    if (dropped_) restore();
    boundsKnown_ = true;
    // Read off the whole grid: only called before any trim (the bounds are kept from then on).
    int minX = pw_, minY = ph_, maxX = -1, maxY = -1;
    for (int y = 0; y < ph_; ++y) {
        const uint8_t* row = rgba_.data() + size_t(y) * size_t(pw_) * 4u;
        int first = -1, last = -1;
        if (!visibleSpan(row, pw_, first, last)) continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    bounds_ =
        maxX < 0 ? Rect() : Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    return bounds_;
}

void Texture::trimToVisible() {
    if (dropped_ || trimmed() || pw_ <= 0 || ph_ <= 0 || rgba_.size() < size_t(pw_) * size_t(ph_) * 4u)
        return;
    const Rect b = visibleBounds();
    Rect keep(0, 0, 1, 1);  // nothing shows: one transparent pixel is enough
    if (b.size.width > 0.f) {
        const float x0 = std::max(0.f, b.minX() - 1.f), y0 = std::max(0.f, b.minY() - 1.f);
        const float x1 = std::min(float(pw_), b.maxX() + 1.f), y1 = std::min(float(ph_), b.maxY() + 1.f);
        keep = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // A copy for a sliver is not worth it.
    if (keep.size.width * keep.size.height > 0.75f * float(pw_) * float(ph_)) return;
    const int kx = int(keep.minX()), ky = int(keep.minY()), kw = int(keep.size.width),
              kh = int(keep.size.height);
    std::vector<uint8_t> kept(size_t(kw) * size_t(kh) * 4u);
    for (int y = 0; y < kh; ++y)
        std::memcpy(kept.data() + size_t(y) * size_t(kw) * 4u,
                    rgba_.data() + (size_t(ky + y) * size_t(pw_) + size_t(kx)) * 4u, size_t(kw) * 4u);
    rgba_ = std::move(kept);
    stored_ = keep;
}

std::vector<uint8_t> Texture::fullPixels() const {
    settle();
    if (dropped_) restore();
    if (!trimmed()) return rgba_;
    std::vector<uint8_t> full(size_t(pw_) * size_t(ph_) * 4u, 0);
    const int kx = int(stored_.minX()), ky = int(stored_.minY());
    const int kw = int(stored_.size.width), kh = int(stored_.size.height);
    for (int y = 0; y < kh; ++y)
        std::memcpy(full.data() + (size_t(ky + y) * size_t(pw_) + size_t(kx)) * 4u,
                    rgba_.data() + size_t(y) * size_t(kw) * 4u, size_t(kw) * 4u);
    return full;
}

Vec2 Texture::storedUv(Vec2 uv) const {
    settle();
    if (!trimmed()) return uv;
    return Vec2((uv.x * float(pw_) - stored_.minX()) / stored_.size.width,
                (uv.y * float(ph_) - stored_.minY()) / stored_.size.height);
}

namespace {

// Larger images are refused rather than risking a huge allocation from a bad file.
constexpr int kMaxSide = 8192;

struct CacheState {
    std::map<std::string, Ref<Texture>, std::less<>> byName;
    size_t budget = TextureCache::kDefaultByteBudget;
    size_t imagesRead = 0;
};

CacheState& state() {
    static CacheState s;
    return s;
}

// Why an image of this header may not be decoded; empty when it may.
std::string refusal(const std::optional<ImageHeader>& h, int maxSide) {
    if (!h) return "unsupported image format (PNG, JPEG, BMP and QOI are read)";
    if (h->width == 0 || h->height == 0 || h->width > uint32_t(maxSide) || h->height > uint32_t(maxSide) ||
        uint64_t(h->width) * h->height > kMaxImagePixels)
        return "image size out of range (" + std::to_string(h->width) + "x" + std::to_string(h->height) + ")";
    return {};
}

Ref<Texture> decode(std::string_view file, const std::vector<unsigned char>& bytes) {
    std::string why;
    Ref<Texture> t = decodeImage(bytes, std::string(file), kMaxSide, why);
    if (!t) Assets::reportError(file, why);
    return t;
}

// Starts reading a PNG and answers whether it is an 8-bit one without colour management, which
// goes straight into RGBA pixels (straight alpha, as SDL_image gives them): the decoded image is
// the only large buffer, where SDL_image would hold its own surface beside it. 16-bit and
// colour-managed ones (gamma, sRGB, ICC) are left to SDL_image, so every image decodes to the
// same pixels as before. The caller frees `image` either way.
bool beginPlainPng(png_image& image, const std::vector<uint8_t>& bytes) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    return (image.format & PNG_FORMAT_FLAG_LINEAR) == 0 &&
           (image.flags & PNG_IMAGE_FLAG_COLORSPACE_NOT_sRGB) == 0 && image.width > 0 && image.height > 0 &&
           image.width <= uint32_t(kMaxSide) && image.height <= uint32_t(kMaxSide) &&
           uint64_t(image.width) * image.height <= kMaxImagePixels;
}

// The pixels of a PNG that beginPlainPng() accepted; false when its body does not decode.
bool finishPlainPng(png_image& image, std::vector<uint8_t>& px, std::string& why) {
    image.format = PNG_FORMAT_RGBA;
    px.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, px.data(), 0, nullptr) != 0) return true;
    why = image.message[0] != '\0' ? image.message : "not a readable PNG";
    return false;
}

// The size of a plain PNG (see beginPlainPng) from its header alone; false for anything else.
bool plainPngSize(const std::vector<uint8_t>& bytes, int& w, int& h) {
    png_image image;
    const bool plain = beginPlainPng(image, bytes);
    w = int(image.width);
    h = int(image.height);
    png_image_free(&image);
    return plain;
}

// The size of an image the header check accepts and that is a plain PNG; false for anything else,
// which is decoded whole on the game thread instead.
bool acceptedPlainPng(const std::vector<uint8_t>& bytes, int& w, int& h) {
    return refusal(readImageHeader(bytes.data(), bytes.size()), kMaxSide).empty() &&
           plainPngSize(bytes, w, h);
}

// The size and pixels of a plain PNG; false when it is none or its body does not decode. Holds
// no state but its arguments, so workers may call it side by side.
bool decodePlainPng(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& px,
                    std::string& why) {
    png_image image;
    const bool ok = beginPlainPng(image, bytes) && finishPlainPng(image, px, why);
    w = int(image.width);
    h = int(image.height);
    if (!ok && why.empty()) why = "not a readable PNG";
    png_image_free(&image);
    return ok;
}

// Large RGBA PNGs without interlacing are read a row at a time: a first pass finds what shows,
// a second keeps only those rows and columns, so the whole image is never held beside its trimmed
// copy (a 16 MiB atlas page trimmed to 8 MiB took 24 MiB while it decoded). Only from 8 MiB: the
// two passes cost time, and below that they saved less than they cost (the level popup's 6 MiB
// veil, which never trims, made its cold build 8 ms slower).
constexpr size_t kRowWiseBytes = size_t(8) << 20;

struct PngRowReader {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t pos = 0;
    std::string why;
};

void pngRowRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngRowReader*>(png_get_io_ptr(png));
    if (n > r->bytes->size() - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
}

void pngRowError(png_structp png, png_const_charp msg) {
    static_cast<PngRowReader*>(png_get_error_ptr(png))->why = msg;
    png_longjmp(png, 1);
}

void pngRowWarning(png_structp, png_const_charp) {}

// Calls onRow(y, row) for the rows [0, rows) of an 8-bit RGBA PNG of w x h that is not interlaced,
// while it answers true; false when it is another kind or onRow stopped (why empty) or its body
// does not decode (why says why).
template <class OnRow>
bool readRgbaRows(const std::vector<uint8_t>& bytes, int w, int h, int rows, std::vector<uint8_t>& row,
                  std::string& why, OnRow&& onRow) {
    PngRowReader reader;
    reader.bytes = &bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngRowError, pngRowWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;  // set between setjmp() and a longjmp() that may follow
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, pngRowRead);
        png_read_info(png, info);
        if (png_get_image_width(png, info) == png_uint_32(w) &&
            png_get_image_height(png, info) == png_uint_32(h) && png_get_bit_depth(png, info) == 8 &&
            png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA &&
            png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
            png_get_rowbytes(png, info) == size_t(w) * 4u) {
            for (int y = 0; y < rows; ++y) {
                png_read_row(png, row.data(), nullptr);
                if (!onRow(y, row.data())) break;
                if (y + 1 == rows) ok = true;
            }
        }
    }
    why = reader.why;
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return ok && why.empty();
}

Ref<Texture> decodePng(const std::vector<uint8_t>& bytes, const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    if (!decodePlainPng(bytes, w, h, px, why)) return nullptr;
    return make<Texture>(name, w, h, std::move(px));
}

}  // namespace

// One image for a worker: the file's bytes in, a decoded and trimmed texture out. For a reduced
// copy (divisor above 1): the pack's copy when it decodes to the grid expected, else the full
// image decoded and reduced.
struct PendingDecode {
    enum class Stage { Queued, Running, Done };
    std::string name;
    std::vector<uint8_t> bytes;
    // Owned by the job alone until the game thread takes its pixels over; never shared.
    std::unique_ptr<Texture> result;
    std::string why;
    Stage stage = Stage::Queued;
    // A reduced copy: the full image's name, bytes and size, and the grid of the copy.
    int divisor = 1;
    std::string fullName;
    std::vector<uint8_t> fullBytes;
    int w = 0, h = 0, gw = 0, gh = 0;
    std::string copyWhy;  // why the pack's copy was not taken (empty: taken, or none)

    void run() {
        if (divisor > 1) {
            runReduced();
            return;
        }
        std::vector<uint8_t> px;
        int dw = 0, dh = 0;
        if (!runRowWise() && decodePlainPng(bytes, dw, dh, px, why)) {
            result = std::make_unique<Texture>(name, dw, dh, std::move(px));
            result->trimToVisible();
        }
        std::vector<uint8_t>().swap(bytes);
    }

    // The trimmed pixels of a large image read row-wise, as trimToVisible() would keep them; false
    // (nothing set) when the image is small, of another kind, or would not be trimmed.
    bool runRowWise() {
        int pw = 0, ph = 0;
        if (!plainPngSize(bytes, pw, ph) || size_t(pw) * size_t(ph) * 4u < kRowWiseBytes) return false;
        std::vector<uint8_t> row(size_t(pw) * 4u);
        int minX = pw, minY = ph, maxX = -1, maxY = -1;
        std::string rowWhy;
        const bool read = readRgbaRows(bytes, pw, ph, ph, row, rowWhy, [&](int y, const uint8_t* r) {
            int first = -1, last = -1;
            if (!visibleSpan(r, pw, first, last)) return true;
            minX = std::min(minX, first);
            maxX = std::max(maxX, last);
            minY = std::min(minY, y);
            maxY = y;
            // What is kept only grows: once it is most of the image, it is read whole instead.
            const float kw = float(std::min(pw, maxX + 2) - std::max(0, minX - 1)),
                        kh = float(std::min(ph, maxY + 2) - std::max(0, minY - 1));
            return kw * kh <= 0.75f * float(pw) * float(ph);
        });
        if (!read) return false;  // the whole-image decoder reads it, or says why it cannot
        const Rect bounds =
            maxX < 0 ? Rect()
                     : Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
        Rect keep(0, 0, 1, 1);
        if (bounds.size.width > 0.f) {
            const float x0 = std::max(0.f, bounds.minX() - 1.f), y0 = std::max(0.f, bounds.minY() - 1.f);
            const float x1 = std::min(float(pw), bounds.maxX() + 1.f),
                        y1 = std::min(float(ph), bounds.maxY() + 1.f);
            keep = Rect(x0, y0, x1 - x0, y1 - y0);
        }
        if (keep.size.width * keep.size.height > 0.75f * float(pw) * float(ph)) return false;
        const int kx = int(keep.minX()), ky = int(keep.minY()), kw = int(keep.size.width),
                  kh = int(keep.size.height);
        std::vector<uint8_t> kept(size_t(kw) * size_t(kh) * 4u);
        if (!readRgbaRows(bytes, pw, ph, ky + kh, row, rowWhy, [&](int y, const uint8_t* r) {
                if (y >= ky)
                    std::memcpy(kept.data() + size_t(y - ky) * size_t(kw) * 4u, r + size_t(kx) * 4u,
                                size_t(kw) * 4u);
                return true;
            }))
            return false;
        result.reset(new Texture(name, pw, ph, pw, ph, nullptr));
        result->rgba_ = std::move(kept);
        result->stored_ = keep;
        result->boundsKnown_ = true;
        result->bounds_ = bounds;
        return true;
    }

    void runReduced() {
        std::vector<uint8_t> px;
        int dw = 0, dh = 0;
        if (!bytes.empty()) {
            if (!decodePlainPng(bytes, dw, dh, px, copyWhy)) {
                if (copyWhy.empty()) copyWhy = "not a readable PNG";
            } else if (dw != gw || dh != gh) {
                copyWhy = "a reduced copy of " + std::to_string(dw) + "x" + std::to_string(dh) + ", not " +
                          std::to_string(gw) + "x" + std::to_string(gh) + "; made again from " + fullName;
            } else {
                keep(std::move(px));
            }
            std::vector<uint8_t>().swap(bytes);
        }
        if (!result && decodePlainPng(fullBytes, dw, dh, px, why)) {
            if (dw == w && dh == h) {
                keep(areaReduce(px.data(), w, h, gw, gh));
            } else {
                why = "changed size while read";
            }
        }
        std::vector<uint8_t>().swap(fullBytes);
    }

    void keep(std::vector<uint8_t> px) {
        result = std::make_unique<Texture>(name, w, h, gw, gh, std::move(px));
        result->trimToVisible();
    }
};

namespace {

// Worker threads started as images arrive, up to a few; they end with the scope. The game
// thread only ever waits for one image, and decodes it itself if no worker has taken it yet.
class DecodePool {
public:
    DecodePool() : max_(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) {}
    ~DecodePool() { stop(); }

    void submit(std::shared_ptr<PendingDecode> job) {
        std::lock_guard<std::mutex> lock(m_);
        queue_.push_back(std::move(job));
        if (threads_.size() < max_) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                max_ = unsigned(threads_.size());  // the game thread decodes what is left
            }
        }
        wake_.notify_one();
    }

    void wait(PendingDecode& job) {
        std::unique_lock<std::mutex> lock(m_);
        if (job.stage == PendingDecode::Stage::Queued) {
            const auto it =
                std::find_if(queue_.begin(), queue_.end(),
                             [&](const std::shared_ptr<PendingDecode>& q) { return q.get() == &job; });
            if (it != queue_.end()) queue_.erase(it);
            job.stage = PendingDecode::Stage::Running;
            lock.unlock();
            job.run();
            lock.lock();
            job.stage = PendingDecode::Stage::Done;
            return;
        }
        done_.wait(lock, [&] { return job.stage == PendingDecode::Stage::Done; });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::shared_ptr<PendingDecode> job = std::move(queue_.front());
            queue_.pop_front();
            job->stage = PendingDecode::Stage::Running;
            lock.unlock();
            job->run();
            lock.lock();
            job->stage = PendingDecode::Stage::Done;
            done_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<std::shared_ptr<PendingDecode>> queue_;
    std::vector<std::thread> threads_;
    unsigned max_;
    bool stopping_ = false;
};

// The open scope's workers and its textures still waiting for pixels, in the order asked for.
struct DecodeScopeState {
    DecodePool pool;
    std::vector<Ref<Texture>> pending;
};
DecodeScopeState* gScope = nullptr;

}  // namespace

Ref<Texture> decodeImage(const std::vector<uint8_t>& bytes, std::string name, int maxSide, std::string& why) {
    if (bytes.empty() || bytes.size() > 0x7fffffffu) {
        why = "empty image data";
        return nullptr;
    }
    const std::optional<ImageHeader> header = readImageHeader(bytes.data(), bytes.size());
    why = refusal(header, maxSide);
    if (!why.empty()) return nullptr;
    if (Ref<Texture> t = decodePng(bytes, name)) return t;
    if (std::strcmp(header->type, "PNG") == 0 && !pngChunksWhole(bytes.data(), bytes.size())) {
        why = "PNG file cut short";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return nullptr;
    }
    // The decoder of the format whose size was read, not whichever SDL_image would guess.
    SDL_Surface* raw = IMG_LoadTyped_RW(rw, 1, header->type);
    if (!raw) {
        why = IMG_GetError();
        return nullptr;
    }
    if (raw->w <= 0 || raw->h <= 0 || uint32_t(raw->w) != header->width ||
        uint32_t(raw->h) != header->height) {
        SDL_FreeSurface(raw);
        why = "image size out of range";
        return nullptr;
    }
    const int w = raw->w, h = raw->h;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    // Straight into the texture's pixels, without a converted copy of a large image in between;
    // palette images go through SDL's surface conversion, which knows their palette.
    SDL_LockSurface(raw);
    bool ok = !SDL_ISPIXELFORMAT_INDEXED(raw->format->format) &&
              SDL_ConvertPixels(w, h, raw->format->format, raw->pixels, raw->pitch, SDL_PIXELFORMAT_RGBA32,
                                px.data(), w * 4) == 0;
    SDL_UnlockSurface(raw);
    if (!ok) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        if (rgba) {
            SDL_LockSurface(rgba);
            for (int y = 0; y < h; ++y)
                std::memcpy(px.data() + size_t(y) * size_t(w) * 4u,
                            static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                            size_t(w) * 4u);
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
            ok = true;
        } else {
            why = SDL_GetError();
        }
    }
    SDL_FreeSurface(raw);
    if (!ok) return nullptr;
    return make<Texture>(std::move(name), w, h, std::move(px));
}

void Texture::adopt() const {
    // Cleared first: nothing below may come back here for this texture.
    const std::shared_ptr<PendingDecode> job = std::move(pending_);
    pending_ = nullptr;
    if (gScope != nullptr) gScope->pool.wait(*job);
    if (job->stage != PendingDecode::Stage::Done) job->run();  // no scope left to wait on
    if (!job->copyWhy.empty()) Assets::reportError(name_, job->copyWhy);
    if (job->result) {
        rgba_ = std::move(job->result->rgba_);
        stored_ = job->result->stored_;
        boundsKnown_ = job->result->boundsKnown_;
        bounds_ = job->result->bounds_;
        return;
    }
    // The header was fine, the body is not: show nothing, as an image with no pixel showing.
    fromFile_ = false;
    rgba_.assign(4, 0);
    stored_ = Rect(0, 0, 1, 1);
    boundsKnown_ = true;
    bounds_ = Rect();
    Assets::reportError(job->fullName.empty() ? name_ : job->fullName, job->why);
    // Not kept, so the next load tries again and reports again, as for any unreadable image.
    auto& m = state().byName;
    if (auto it = m.find(name_); it != m.end() && it->second.get() == this) m.erase(it);
}

void Texture::dropPixels() {
    if ((!fromFile_ && !remake_) || pending_ || dropped_ || rgba_.empty()) return;
    visibleBounds();  // known before the pixels go (the cache's images know them already)
    std::vector<uint8_t>().swap(rgba_);
    dropped_ = true;
}

void Texture::restore() const {
    dropped_ = false;
    std::string why;
    if (!fromFile_) {
        std::vector<uint8_t> px = remake_ ? remake_() : std::vector<uint8_t>();
        // The remake gives the whole grid; a trimmed image (a reduced copy) keeps the same part
        // of it again.
        if (px.size() == size_t(pw_) * size_t(ph_) * 4u) {
            if (!trimmed()) {
                rgba_ = std::move(px);
                return;
            }
            Texture again(name_, w_, h_, pw_, ph_, std::move(px));
            again.trimToVisible();
            if (again.stored_ == stored_) {
                rgba_ = std::move(again.rgba_);
                return;
            }
        }
        logf(LogPriority::Warn, kEngineTag, "pixels of %s cannot be made again; it shows nothing",
             name_.c_str());
        rgba_.assign(size_t(stored_.size.width) * size_t(stored_.size.height) * 4u, 0);
        return;
    }
    Ref<Texture> again;
    if (auto bytes = Assets::read(name_)) again = decodeImage(*bytes, name_, kMaxSide, why);
    if (again) {
        // Trimmed as at the first load, which gives the same part of the image.
        if (trimmed()) again->trimToVisible();
        if (again->w_ == w_ && again->h_ == h_ && again->stored_ == stored_) {
            rgba_ = std::move(again->rgba_);
            return;
        }
        why = "the file changed since it was loaded";
    }
    logf(LogPriority::Warn, kEngineTag, "pixels of %s cannot be decoded again (%s); it shows nothing",
         name_.c_str(), why.c_str());
    rgba_.assign(size_t(stored_.size.width) * size_t(stored_.size.height) * 4u, 0);
}

ParallelDecodeScope::ParallelDecodeScope() {
    if (gScope != nullptr) return;
    gScope = new DecodeScopeState();
    owner_ = true;
}

ParallelDecodeScope::~ParallelDecodeScope() { finish(); }

void ParallelDecodeScope::finish() {
    if (!owner_) return;
    owner_ = false;
    // In the order they were asked for, so failures are reported in a repeatable order.
    for (size_t i = 0; i < gScope->pending.size(); ++i) gScope->pending[i]->settle();
    gScope->pool.stop();
    delete gScope;
    gScope = nullptr;
}

TextureCache& TextureCache::get() {
    static TextureCache c;
    return c;
}

namespace {
// The divisor of the innermost ReducedImageScope on this thread; 1 outside any.
thread_local int gReduceDivisor = 1;
}  // namespace

ReducedImageScope::ReducedImageScope(int divisor) : saved_(gReduceDivisor) { gReduceDivisor = divisor; }

ReducedImageScope::~ReducedImageScope() { gReduceDivisor = saved_; }

std::string TextureCache::reducedName(std::string_view file, int divisor) {
    return "reduced/" + std::to_string(divisor) + "/" + std::string(file);
}

namespace {

// The job that makes the reduced copy `key` of the image `file` (w x h, its bytes `full`): from the
// pack's copy when it has one of the right size, else from the full image.
std::shared_ptr<PendingDecode> reducedJob(const std::string& key, std::string_view file, int divisor,
                                          std::vector<uint8_t> full, int w, int h) {
    auto job = std::make_shared<PendingDecode>();
    job->name = key;
    job->divisor = divisor;
    job->fullName = std::string(file);
    job->w = w;
    job->h = h;
    job->gw = reducedSide(w, divisor);
    job->gh = reducedSide(h, divisor);
    if (Assets::exists(key)) {
        if (auto copy = Assets::read(key)) {  // read() reports a bad one
            // Sized from its header first: a copy claiming another size is never decoded.
            const std::optional<ImageHeader> ch = readImageHeader(copy->data(), copy->size());
            if (ch && (ch->width != uint32_t(job->gw) || ch->height != uint32_t(job->gh)))
                job->copyWhy = "a reduced copy of " + std::to_string(ch->width) + "x" +
                               std::to_string(ch->height) + ", not " + std::to_string(job->gw) + "x" +
                               std::to_string(job->gh) + "; made again from " + job->fullName;
            else
                job->bytes = std::move(*copy);
        }
    }
    job->fullBytes = std::move(full);
    return job;
}

// The reduced grid of a whole decoded image (what a copy holds for an image that is not a plain PNG).
std::vector<uint8_t> reducedPixels(const Texture& t, int divisor) {
    const std::vector<uint8_t> px = t.fullPixels();
    return areaReduce(px.data(), t.width(), t.height(), reducedSide(t.width(), divisor),
                      reducedSide(t.height(), divisor));
}

// How a reduced copy makes its whole grid again once the window has let its pixels go: as it was
// made at first, so the same pixels (nothing, when the files can no longer be read).
std::function<std::vector<uint8_t>()> remakeReduced(std::string file, int divisor) {
    return [file = std::move(file), divisor]() -> std::vector<uint8_t> {
        auto full = Assets::read(file);
        if (!full) return {};
        int w = 0, h = 0;
        if (!acceptedPlainPng(*full, w, h)) {
            std::string why;
            Ref<Texture> t = decodeImage(*full, file, kMaxSide, why);
            return t ? reducedPixels(*t, divisor) : std::vector<uint8_t>();
        }
        std::shared_ptr<PendingDecode> job =
            reducedJob(TextureCache::reducedName(file, divisor), file, divisor, std::move(*full), w, h);
        job->run();
        return job->result ? job->result->fullPixels() : std::vector<uint8_t>();
    };
}

}  // namespace

Texture* TextureCache::loadReduced(std::string_view file, int divisor) {
    if (divisor <= 1 || file.empty()) {
        const int saved = gReduceDivisor;
        gReduceDivisor = 1;
        Texture* t = load(file);
        gReduceDivisor = saved;
        return t;
    }
    auto& m = state().byName;
    const std::string key = reducedName(file, divisor);
    if (auto it = m.find(key); it != m.end()) return it->second.get();
    // Every copy can make its pixels again once a renderer has let them go.
    auto keep = [&](Ref<Texture> t) {
        t->setRemake(remakeReduced(std::string(file), divisor));
        Texture* raw = t.get();
        m.emplace(key, std::move(t));
        return raw;
    };
    // The full image gives the size (its header) and, without a copy in the pack, the pixels.
    auto full = Assets::read(file);
    if (!full) return nullptr;  // read() has logged and traced it
    ++state().imagesRead;
    int w = 0, h = 0;
    if (!acceptedPlainPng(*full, w, h)) {
        // Not an 8-bit PNG (or not one the header can size): decoded here, then reduced.
        Ref<Texture> t = decode(file, *full);
        if (!t) return nullptr;
        Ref<Texture> r = make<Texture>(key, t->width(), t->height(), reducedSide(t->width(), divisor),
                                       reducedSide(t->height(), divisor), reducedPixels(*t, divisor));
        r->trimToVisible();
        return keep(std::move(r));
    }
    std::shared_ptr<PendingDecode> job = reducedJob(key, file, divisor, std::move(*full), w, h);
    if (gScope != nullptr) {
        Ref<Texture> t(new Texture(key, w, h, job->gw, job->gh, job));
        gScope->pending.push_back(t);
        gScope->pool.submit(std::move(job));
        return keep(std::move(t));
    }
    job->run();
    if (!job->copyWhy.empty()) Assets::reportError(key, job->copyWhy);
    if (!job->result) {
        Assets::reportError(file, job->why);
        return nullptr;
    }
    return keep(Ref<Texture>(job->result.release()));
}

Texture* TextureCache::load(std::string_view file) {
    if (gReduceDivisor > 1) return loadReduced(file, gReduceDivisor);
    auto& m = state().byName;
    if (auto it = m.find(file); it != m.end()) return it->second.get();
    if (file.empty()) return nullptr;
    auto bytes = Assets::read(file);
    if (!bytes) return nullptr;  // read() has logged and traced it
    const std::optional<ImageHeader> header = readImageHeader(bytes->data(), bytes->size());
    if (header && refusal(header, kMaxSide).empty() && !withinBudget(file, *header)) return nullptr;
    ++state().imagesRead;
    int w = 0, h = 0;
    if (gScope != nullptr && header && refusal(header, kMaxSide).empty() && plainPngSize(*bytes, w, h)) {
        auto job = std::make_shared<PendingDecode>();
        job->name = std::string(file);
        job->bytes = std::move(*bytes);
        Ref<Texture> t(new Texture(job->name, w, h, w, h, job));
        t->fromFile_ = true;
        gScope->pending.push_back(t);
        gScope->pool.submit(std::move(job));
        Texture* raw = t.get();
        m.emplace(std::string(file), std::move(t));
        return raw;
    }
    Ref<Texture> t = decode(file, *bytes);
    if (!t) return nullptr;
    t->trimToVisible();
    t->fromFile_ = true;
    Texture* raw = t.get();
    m.emplace(std::string(file), std::move(t));
    return raw;
}

Texture* TextureCache::add(std::string name, Ref<Texture> tex) {
    if (!tex) return nullptr;
    Texture* raw = tex.get();
    state().byName[std::move(name)] = std::move(tex);
    return raw;
}

Texture* TextureCache::find(std::string_view file) const {
    auto& m = state().byName;
    auto it = m.find(file);
    return it == m.end() ? nullptr : it->second.get();
}

void TextureCache::releaseUnused() {
    auto& m = state().byName;
    for (auto it = m.begin(); it != m.end();) {
        if (it->second->refCount() <= 1)
            it = m.erase(it);
        else
            ++it;
    }
}

namespace {
void countHeldImages(const Node& n, std::unordered_map<Texture*, uint32_t>& holders) {
    n.forEachHeldImage([&](Texture* t) { ++holders[t]; });
    for (const auto& c : n.getChildren()) countHeldImages(*c, holders);
}
}  // namespace

size_t TextureCache::dropImagesOnlyHeldBy(const Node& root) {
    std::unordered_map<Texture*, uint32_t> holders;
    countHeldImages(root, holders);
    auto& m = state().byName;
    size_t freed = 0;
    for (const auto& [t, count] : holders) {
        const auto it = m.find(t->name());
        const bool cached = it != m.end() && it->second.get() == t;
        if (t->refCount() != count + (cached ? 1u : 0u)) continue;  // held elsewhere too
        // A window's images gave their pixels up once on the screen: those stay cached for the
        // next screen, which may show them again from the copy the window has.
        if (t->pixelsDropped()) continue;
        const size_t bytes = t->heldBytes();
        t->dropPixels();
        if (!t->pixelsDropped()) continue;
        freed += bytes;
        if (cached) m.erase(it);
    }
    return freed;
}

size_t TextureCache::heldBytes() const {
    size_t n = 0;
    for (const auto& [name, t] : state().byName) n += t->heldBytes();
    return n;
}

void TextureCache::setByteBudget(size_t bytes) { state().budget = bytes; }

size_t TextureCache::byteBudget() const { return state().budget; }

bool TextureCache::withinBudget(std::string_view file, const ImageHeader& h) {
    const size_t need = size_t(h.width) * size_t(h.height) * 4u;
    const size_t budget = state().budget;
    if (heldBytes() + need <= budget) return true;
    releaseUnused();
    const size_t held = heldBytes();
    if (held + need <= budget) return true;
    Assets::reportError(file, "image cache over budget (" + std::to_string(held >> 10) + " KiB held, " +
                                  std::to_string(need >> 10) + " KiB more asked, budget " +
                                  std::to_string(budget >> 10) + " KiB)");
    return false;
}

void TextureCache::clear() { state().byName.clear(); }

size_t TextureCache::count() const { return state().byName.size(); }

size_t TextureCache::imagesRead() const { return state().imagesRead; }

}  // namespace eng
