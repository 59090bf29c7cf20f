#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "demo_scene.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "florimbo.h"
#include "message_text.h"
#include "runner.h"

#if __has_include("bridge/desktop_host.h")
#include "bridge/desktop_host.h"
#define FLORIMBO_HAS_DESKTOP_HOST 1
#endif

namespace app {

std::string dataFolder(const Options& o) {
    return o.dataDir.empty() ? eng::Store::defaultDataDir("florimbo") : o.dataDir;
}

bool setUpServices(const Options& o, bool headless) {
    eng::Assets::setRoot(o.assets);
    // Without a trace option nothing is opened. A failed open returns here, before the store,
    // audio and host are set up.
    if (o.trace && !eng::Trace::get().open(*o.trace)) {
        std::fprintf(stderr, "florimbo: cannot write the trace file %s\n", o.trace->c_str());
        return false;
    }
    // Seeding happens before launch, so the game's very first draws already follow the seed; with
    // no seed given the generator is left alone.
    if (o.seed) eng::Random::shared().seed(*o.seed);
    eng::Store::get().open(dataFolder(o));
    // Headless runs play against the silent device, as --mute does, so nothing depends on a sound card.
    eng::Audio::get().init(o.mute || headless);
#ifdef FLORIMBO_HAS_DESKTOP_HOST
    DesktopHostOptions host;
    host.interstitialAfter = o.adInterstitialAfter;
    host.iconLoaded = o.adIcon;
    host.bannerHeight = o.adBannerHeight;
    installDesktopHost(host);
#endif
    return true;
}

#ifdef FLORIMBO_HAS_DESKTOP_HOST
namespace {

// The name of a stand-in box, centred in it (and clipped to it when the box is small).
void drawBoxLabel(SDL_Renderer* r, const HostOverlayBox& b) {
    // The font is opened at the first label and kept for later ones. A failure is kept too: the
    // null stays for the rest of the process, and boxes are then drawn without names.
    static TTF_Font* font = [] {
        if (!TTF_WasInit() && TTF_Init() != 0) return static_cast<TTF_Font*>(nullptr);
        return TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
    }();
    if (!font || !b.label) return;
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, b.label, SDL_Color{255, 255, 255, 255});
    if (!text) return;
    if (SDL_Texture* t = SDL_CreateTextureFromSurface(r, text)) {
        const SDL_Rect box{b.x, b.y, b.w, b.h};
        // Half the spare room goes on each side: a box at x 10, 100 wide, puts a text 60 wide at
        // 30. A text 140 wide would start at -10, and the clip cuts off what sticks out.
        const SDL_Rect at{b.x + (b.w - text->w) / 2, b.y + (b.h - text->h) / 2, text->w, text->h};
        SDL_RenderSetClipRect(r, &box);
        SDL_RenderCopy(r, t, nullptr, &at);
        // Lifts the clip again, or later drawing would stay confined to this box.
        SDL_RenderSetClipRect(r, nullptr);
        SDL_DestroyTexture(t);
    }
    SDL_FreeSurface(text);
}

}  // namespace
#endif

void drawHostOverlay(SDL_Renderer* r, const Options& o) {
#ifdef FLORIMBO_HAS_DESKTOP_HOST
    if (!o.adOverlay || !r) return;
    // Blending makes the alpha values below count, so the picture shows through the grey fill.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const HostOverlayBox& b : desktopHostOverlay()) {
        if (b.w <= 0 || b.h <= 0) continue;
        const SDL_Rect rc{b.x, b.y, b.w, b.h};
        SDL_SetRenderDrawColor(r, 90, 90, 90, 170);
        SDL_RenderFillRect(r, &rc);
        SDL_SetRenderDrawColor(r, 255, 255, 255, 230);
        SDL_RenderDrawRect(r, &rc);
        drawBoxLabel(r, b);
    }
#else
    (void)r;
    (void)o;
#endif
}

void tearDownServices() {
    eng::Director::get().reset();
    // Before the services go: the application's destructor still stops and releases sounds.
    florimbo::destroyApplication();
    eng::Audio::get().shutdown();
    eng::Trace::get().close();
}

void reportEnd() {
    auto& tr = eng::Trace::get();
    // The trace's own lines are searched instead of keeping a flag, so an end event that came from
    // elsewhere also stops a second one.
    for (const std::string& l : tr.lines())
        if (l.find("\"ev\":\"end\"") != std::string::npos) return;
    tr.emit("end");
}

eng::Program* launch(const Options& o, bool& launched) {
    eng::Director& d = eng::Director::get();
    d.setPlatform(o.platform);
    eng::Program* program = nullptr;
    launched = true;
    const bool onePicture = o.start == kOnePictureStart;
    if (o.start != "demo") {
        florimbo::StartOptions so;
        so.startScreen = onePicture ? std::string() : o.start;
        so.character = o.character;
        so.level = o.level;
        // The memory baseline is the game's own program, started as for any screen, showing one
        // picture: what it holds whatever a screen shows (its start, the driver) is then in it.
        if (onePicture) so.firstScene = createOnePictureScene;
        program = florimbo::nativeMain(so);
    }
    if (program) {
        launched = program->onLaunch();
        if (!launched && o.start.empty())
            eng::log(eng::LogPriority::Error, "florimbo", "the game did not launch");
        else if (!launched)
            eng::logf(eng::LogPriority::Error, "florimbo",
                      "the game did not launch: no first screen \"%s\" (see --list-screens)",
                      messageText(o.start).c_str());
        return program;
    }
    if (o.start != "demo")
        eng::log(eng::LogPriority::Info, "florimbo", "no game program; running the engine demo");
    // The demo names its window and sets its design size like the game does: by the surface's
    // orientation.
    d.setWindowTitle("Florimbo engine demo");
    const eng::Size s = d.getSurfaceSize();
    d.setDesignSize(s.width > s.height ? eng::Size(1024, 768) : eng::Size(768, 1024));
    d.runWithScene(createDemoScene());
    return nullptr;
}

}  // namespace app
