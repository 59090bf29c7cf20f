// Decoded images and the one texture cache keyed by file name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/geometry.h"
#include "eng/ref.h"

namespace eng {

class Node;
struct PendingDecode;

class Texture : public RefCounted {
public:
    // RGBA8, straight alpha, rows top to bottom.
    Texture(std::string name, int w, int h, std::vector<uint8_t> rgba);
    // An image of w x h whose pixels are kept at a lower resolution: gridW x gridH for the whole
    // (a reduced copy). It measures and draws as the full image, only less sharp.
    Texture(std::string name, int w, int h, int gridW, int gridH, std::vector<uint8_t> rgba);
    ~Texture() override;
    const std::string& name() const { return name_; }
    // The image's size, which is what a sprite of it measures.
    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return Size(float(w_), float(h_)); }
    // The pixel grid of the whole image: its size, or less for a reduced copy. stored(),
    // visibleBounds() and the pixels kept are in this grid's pixels.
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    bool reduced() const { return pw_ != w_ || ph_ != h_; }
    // The pixels kept, rows of stored().size.width, for the part stored() of the image.
    const std::vector<uint8_t>& pixels() const {
        settle();
        if (dropped_) restore();
        return rgba_;
    }
    // The part of the image whose pixels are kept (pixels, origin top-left): the whole image,
    // or after trimToVisible() what shows with one pixel of margin, everything outside it being
    // fully transparent.
    const Rect& stored() const {
        settle();
        return stored_;
    }
    bool trimmed() const {
        settle();
        return int(stored_.size.width) != pw_ || int(stored_.size.height) != ph_;
    }
    // Keeps only stored() = the visible bounds with a pixel of margin, when that saves a good part
    // of the memory: most of the activities' layers are a small picture on a full-screen canvas.
    // The margin keeps linear filtering at the picture's edges as it was.
    void trimToVisible();
    // The whole image, fully transparent (zero) outside stored(), for a renderer that needs it all.
    std::vector<uint8_t> fullPixels() const;
    // A texture coordinate of the whole image (0..1) as one of the pixels kept; outside them
    // when it falls in the trimmed margin, which a sampler clamped to the edge reads as transparent.
    Vec2 storedUv(Vec2 uv) const;
    // The smallest pixel rectangle (origin top-left) outside which every pixel is fully
    // transparent; empty when no pixel shows. Found on first use (the pixels never change).
    Rect visibleBounds() const;
    // Lets the pixels go once a renderer holds its own copy of them: an image the cache loaded
    // from a file decodes them again if anything reads them later (its size, stored part and
    // visible bounds stay known). An image made in memory lets them go only when it was told how
    // to make them again (setRemake); others keep theirs.
    void dropPixels();
    // For an image made in memory: makes its whole pixels again, the same as at first, or returns
    // nothing when it no longer can (the image then shows nothing, with a log line).
    void setRemake(std::function<std::vector<uint8_t>()> remake) { remake_ = std::move(remake); }
    bool pixelsDropped() const { return dropped_; }
    // Renderer-owned handle (uploaded copy), freed through the hook when the texture dies.
    void* backendHandle = nullptr;
    static void (*onDestroy)(Texture*);

    // False while the pixels are still being decoded (see ParallelDecodeScope).
    bool decoded() const { return pending_ == nullptr; }
    // Bytes of pixels held, without waiting for a decode (counted whole while it runs).
    size_t heldBytes() const { return pending_ ? size_t(pw_) * size_t(ph_) * 4u : rgba_.capacity(); }

private:
    friend class TextureCache;
    friend class ParallelDecodeScope;
    friend struct PendingDecode;
    // An image of known size whose pixels a worker is decoding; they are taken over on first use.
    Texture(std::string name, int w, int h, int gridW, int gridH, std::shared_ptr<PendingDecode> pending);
    void settle() const {
        if (pending_) adopt();
    }
    void adopt() const;
    void restore() const;

    std::string name_;
    int w_, h_;
    int pw_, ph_;
    // Mutable only so the pixels of a pending decode can arrive behind a const accessor.
    mutable std::vector<uint8_t> rgba_;
    mutable Rect stored_;
    mutable bool boundsKnown_ = false;
    mutable Rect bounds_;
    mutable std::shared_ptr<PendingDecode> pending_;
    // Loaded by the cache from a file that decodes, so its pixels can be decoded again.
    mutable bool fromFile_ = false;
    mutable bool dropped_ = false;
    std::function<std::vector<uint8_t>()> remake_;
};

// The most pixels one image may have: the pack's largest picture (a 4096 x 1310 backdrop) with
// headroom, 32 MiB decoded.
inline constexpr uint64_t kMaxImagePixels = 4096u * 2048u;

// Decodes a PNG, JPEG, BMP or QOI image from memory into an RGBA texture; null with `why` filled
// in on failure. The size is read from the header first, whatever the file's name says, and an
// image wider or taller than maxSide or with more than kMaxImagePixels is refused before any
// pixel is decoded, so a bad header cannot ask for a huge allocation. Other formats are refused:
// their size cannot be asked first.
Ref<Texture> decodeImage(const std::vector<uint8_t>& bytes, std::string name, int maxSide, std::string& why);

// While one lives, PNGs that TextureCache::load() reads on this thread are decoded by worker
// threads: load() answers a texture of the image's size at once, and its pixels are there
// before anything reads them (a reader waits for them), at the latest when the scope ends. A
// screen's build asks for dozens of full-size images; decoding them side by side divides that
// wait by the cores. An image whose body turns out unreadable is reported when its pixels are
// taken over and shows nothing. Scopes inside a scope add nothing.
class ParallelDecodeScope {
public:
    ParallelDecodeScope();
    ~ParallelDecodeScope();
    ParallelDecodeScope(const ParallelDecodeScope&) = delete;
    ParallelDecodeScope& operator=(const ParallelDecodeScope&) = delete;
    // Waits for every image of the scope and takes their pixels over.
    void finish();

private:
    bool owner_ = false;
};

struct ImageHeader;

// While one lives, images that TextureCache::load() reads on this thread come as loadReduced()
// copies at 1/divisor: for a part of a screen that draws other screens' art small. Scopes nest;
// the innermost one counts.
class ReducedImageScope {
public:
    explicit ReducedImageScope(int divisor);
    ~ReducedImageScope();
    ReducedImageScope(const ReducedImageScope&) = delete;
    ReducedImageScope& operator=(const ReducedImageScope&) = delete;

private:
    int saved_;
};

class TextureCache {
public:
    static TextureCache& get();
    // Loads (or finds) the image; null with one log line and an asset-error event when the file
    // is missing, not a readable image, too large (see decodeImage) or over the byte budget.
    Texture* load(std::string_view file);
    // The image at 1/divisor of its size in each direction (sides rounded up), for what is drawn
    // that small: it measures as the full image. The pack's copy "reduced/<divisor>/<file>" is
    // taken when it has the right size; otherwise it is made from the full image with the same
    // area filter (so a pack without copies works as it is) and a copy that cannot be read is
    // reported. Cached under the copy's name; a missing or bad full image is reported as load()
    // reports it. A divisor of 1 or less is load(file).
    Texture* loadReduced(std::string_view file, int divisor);
    static std::string reducedName(std::string_view file, int divisor);
    // Adds a texture made in memory (labels, embedded particle images) under a name.
    Texture* add(std::string name, Ref<Texture> tex);
    Texture* find(std::string_view file) const;
    // Drops textures that nothing but the cache holds.
    void releaseUnused();
    // Lets the pixels go of every image that nothing but the nodes under `root` and the cache
    // holds, and takes those out of the cache: for a scene that nothing can show again (but for
    // its fade-out), before the screen that takes over from it builds. They decode again if
    // anything reads them while the scene fades out (a screenshot does; a window draws its own
    // copy), and a screen that loads one of them gets its own. Images that cannot be made again
    // (see Texture::dropPixels) or are still decoding stay as they are. Answers the bytes let go.
    size_t dropImagesOnlyHeldBy(const Node& root);
    // Bytes of decoded pixels the cached images hold (an image still decoding counts whole).
    size_t heldBytes() const;
    // A load() that would take heldBytes() past the budget first drops the unused images, then
    // is refused (one log line and an asset-error event) if that is not enough.
    static constexpr size_t kDefaultByteBudget = size_t(256) << 20;
    void setByteBudget(size_t bytes);
    size_t byteBudget() const;
    void clear();
    size_t count() const;
    // Images read from files and decoded since the program started (a reduced copy made from its
    // full image counts once), for tests and measurements.
    size_t imagesRead() const;

private:
    bool withinBudget(std::string_view file, const ImageHeader& h);
};

}  // namespace eng
