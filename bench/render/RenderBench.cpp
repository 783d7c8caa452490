// What one frame of drawing costs on this machine's GL: the shipped scene (or a save) is played
// headless to a moment, then that moment is drawn again and again into a window (under Xvfb) or
// an offscreen context. Prints per frame: wall and process CPU time of drawing until GL has
// finished, the renderer's counts, and from GL itself the triangles sent and the samples that
// passed the depth test (a count that no load on the machine changes).
//
//   bench_render [--scene FILE] [--save FILE] [--seconds S] [--frames N] [--screen WxH] [--autoplay]
//
// For a count of instructions instead of times: LP_NUM_THREADS=0 valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*MeasuredFrames*' bench_render --frames 5
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/LogicalScreen.h"
#include "app/RunSetup.h"
#include "app/WindowRunner.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlRenderer.h"
#include "presentation/GamePictures.h"

namespace {

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Totals {
    double wall = 0, cpu = 0;
    unsigned long long primitives = 0, samples = 0;
};

Totals Frames(eng::GlRenderer& renderer, const eng::Scene& scene, int width, int height, int frames) {
    GLuint queries[2];
    glGenQueries(2, queries);
    Totals t;
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        glBeginQuery(GL_PRIMITIVES_GENERATED, queries[0]);
        glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
        renderer.Draw(scene, width, height);
        glEndQuery(GL_SAMPLES_PASSED);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glFinish();
        GLuint64 value = 0;
        glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &value);
        t.primitives += value;
        glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &value);
        t.samples += value;
    }
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    t.cpu = ProcessCpuSeconds() - cpu0;
    glDeleteQueries(2, queries);
    return t;
}

// Out of line and apart, so that callgrind can count the measured frames without the first ones
// (which build the shaders, meshes and pictures).
__attribute__((noinline)) void WarmUpFrames(eng::GlRenderer& renderer, const eng::Scene& scene, int width, int height) {
    Frames(renderer, scene, width, height, 3);
}

__attribute__((noinline)) Totals MeasuredFrames(eng::GlRenderer& renderer, const eng::Scene& scene, int width,
                                                int height, int frames) {
    return Frames(renderer, scene, width, height, frames);
}

int Usage() {
    std::fprintf(stderr, "usage: bench_render [--scene FILE] [--save FILE] [--seconds S] [--frames N] [--screen WxH] [--autoplay]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    options.headless = true;
    options.save = ":memory:";
    options.seconds = 2.0;
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--save" && more) options.save = argv[++i];
        else if (a == "--scene" && more) options.scene = argv[++i];
        else if (a == "--seconds" && more) options.seconds = std::atof(argv[++i]);
        else if (a == "--frames" && more) frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--autoplay") options.autoplay = true;
        else if (a == "--screen" && more && std::sscanf(argv[++i], "%dx%d", &options.screenWidth, &options.screenHeight) == 2) {
        } else return Usage();
    }
    const std::string scene =
        options.scene.empty() ? std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json" : options.scene;
    const std::string assets = std::string(RESTAURANT_SOURCE_DIR) + "/assets";

    eng::SdlWindow window;
    window.Open(app::ReadBackWindowOptions(options));
    auto engine = app::MakeEngine(options, scene, assets);
    app::ApplyScreenSize(*engine, options.screenWidth, options.screenHeight);
    app::RunHeadless(options, *engine);

    eng::GlRenderer renderer;
    renderer.Init(assets);
    game::AddGamePictures(renderer.Pictures());
    const int w = window.DrawableWidth(), h = window.DrawableHeight();
    WarmUpFrames(renderer, engine->GetScene(), w, h);
    Totals t = MeasuredFrames(renderer, engine->GetScene(), w, h, frames);
    const eng::RenderStats& s = renderer.Stats();
    const double n = frames;
    std::printf("%dx%d, %s, %d frames: wall %.2f ms, process CPU %.2f ms a frame; %llu triangles, %.2f M samples "
                "passed (%.2f screens); %d draw calls, %d mesh instances, %d quads\n",
                w, h, window.VideoDriver().c_str(), frames, t.wall / n * 1e3, t.cpu / n * 1e3,
                static_cast<unsigned long long>(static_cast<double>(t.primitives) / n),
                static_cast<double>(t.samples) / n * 1e-6, static_cast<double>(t.samples) / n / (w * h),
                s.drawCalls, s.meshInstances, s.quads);
    renderer.Release();
    return 0;
}
