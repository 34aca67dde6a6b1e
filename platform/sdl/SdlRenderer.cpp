#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The X library SDL loaded, asked without a link or headers of our own (its
// headers' macros would clash with our names); null when it is not there.
void* XSymbol(const char* name) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) return symbol;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return nullptr;
    void* symbol = dlsym(library, name);
    dlclose(library);
    return symbol;
}

// Asks the X server SDL shows on (a connection of its own, closed again)
// which of GLX and the direct-rendering extensions it offers; false when it
// cannot be asked.
bool AskXServer(WindowSystemFacts& facts) {
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
    auto open = reinterpret_cast<OpenDisplay>(XSymbol("XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(XSymbol("XCloseDisplay"));
    auto query = reinterpret_cast<QueryExtension>(XSymbol("XQueryExtension"));
    if (!open || !close || !query) return false;
    void* display = open(nullptr);
    if (!display) return false;
    auto offers = [&](const char* name) {
        int opcode = 0, event = 0, error = 0;
        return query(display, name, &opcode, &event, &error) != 0;
    };
    facts.glx = offers("GLX");
    facts.directRendering = offers("DRI3") || offers("DRI2") || offers("NV-GLX");
    close(display);
    return true;
}

}  // namespace

SdlRenderer::~SdlRenderer() { Release(); }

void SdlRenderer::Release() {
    if (!mRenderer) return;
    SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    mBound = nullptr;
    ++mGeneration;
}

SDL_Renderer* SdlRenderer::For(SDL_Window* window) {
    if (!window) return nullptr;
    if (mRenderer && window == mBound) return mRenderer;
    Release();
    // Full screen, where the picture fills the desktop, presents wait for the
    // refresh (no tearing) when the monitor's rate is one the main loop can
    // pace by (60..100 Hz). A framed window shares the screen, and its loop
    // paces itself by the clock, as it does at any other rate: a present that
    // waited as well would only cost it frames.
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    mVsync = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 &&
             SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate >= 60 &&
             mode.refresh_rate <= 100;
    const Uint32 vsync = mVsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    mRenderer = SDL_CreateRenderer(window, -1, vsync);
    if (!mRenderer) mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (!mRenderer) return nullptr;
    mBound = window;
    ++mGeneration;
    return mRenderer;
}

bool SdlRenderer::OnGraphicsCard() {
    if (!mRenderer) return false;
    if (mJudged != mGeneration) {
        mOnCard = OnGraphicsCard(FactsOf(mRenderer));
        mJudged = mGeneration;
    }
    return mOnCard;
}

bool SdlRenderer::NamesSoftwareRasterizer(const std::string& name) {
    const std::string lower = Lower(name);
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

bool SdlRenderer::OnGraphicsCard(const RendererFacts& facts) {
    return facts.accelerated && !NamesSoftwareRasterizer(facts.glRenderer) &&
           !NamesSoftwareRasterizer(facts.glDriver);
}

bool SdlRenderer::GraphicsCardPossible(const WindowSystemFacts& facts) {
    if (facts.videoDriver == "dummy" || facts.videoDriver == "offscreen") return false;
    if (facts.videoDriver != "x11") return true;
    return facts.glx && facts.directRendering && !facts.softwareForced;
}

RendererFacts SdlRenderer::FactsOf(SDL_Renderer* renderer) {
    RendererFacts facts;
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return facts;
    facts.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return facts;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kRendererName = 0x1F01;
    if (!getString) return facts;
    if (const unsigned char* name = getString(kRendererName)) facts.glRenderer = reinterpret_cast<const char*>(name);
    // The library that answers; its file date tells the driver's age.
    Dl_info where;
    if (dladdr(reinterpret_cast<void*>(getString), &where) && where.dli_fname) facts.glDriver = where.dli_fname;
    return facts;
}

WindowSystemFacts SdlRenderer::AskWindowSystem() {
    WindowSystemFacts facts;
    const char* driver = SDL_GetCurrentVideoDriver();
    facts.videoDriver = driver ? driver : "";
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    facts.softwareForced = forced && *forced && std::strcmp(forced, "0") != 0 && Lower(forced) != "false";
    if (facts.videoDriver == "x11" && AskXServer(facts)) return facts;
    // Not known: counted as possible, so the renderer is made and looked at.
    facts.glx = facts.directRendering = true;
    return facts;
}

}  // namespace platform
