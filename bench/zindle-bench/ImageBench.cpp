// Benchmarks of the screen reader's pixel layer on practice-table frames:
//   BM_MatchTemplate/960x540/<w>x<h>/tol<t>  one template that occurs once near the bottom-right
//                                           corner of a 960 x 540 crop (the whole crop is scanned)
//   BM_OpenCvMatchTemplate/960x540/<w>x<h>   the same with cv::matchTemplate (TM_SQDIFF) and
//                                           minMaxLoc on one thread, for comparison
//   BM_RefreshWindowCapture/1024x768         one capture of a 1024 x 768 game window (sim desktop)
//   BM_AreaSearchPhase/<frame>/<phase>       the landmark searches of one unlocked phase of the
//                                           area search (3 bars at 35, then 4 landmarks at 25)
//   BM_AreaSearchLocked/<frame>              the locked phase: the 51 x 51 square around the anchor
//   BM_ReadText/rank, BM_ReadText/tokens     the glyph reader on a card rank and the token counter
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "recog/GlyphTables.h"
#include "recog/TextRecog.h"
#include "image/Capture.h"
#include "image/TemplateSearch.h"

#ifdef ZINDLE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using screen::CxImage;

constexpr platform::WindowId kGameWindow = 0x4242;

const CxImage& Frame(const std::string& name) {
    static std::array<std::pair<std::string, CxImage>, 4> cache;
    for (auto& [cachedName, image] : cache) {
        if (cachedName == name) return image;
    }
    for (auto& [cachedName, image] : cache) {
        if (cachedName.empty()) {
            cachedName = name;
            image.Load(std::string(ZINDLE_BENCH_FRAMES) + name + ".bmp");
            return image;
        }
    }
    static CxImage none;
    return none;
}

void PasteTop(CxImage& picture, const CxImage& part, int left, int top) {
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            picture.SetPixel(left + x, picture.Height() - 1 - (top + y),
                             screen::FromQuad(part.PixelColor(x, part.Height() - 1 - y)));
        }
    }
}

/// A 960 x 540 crop of a button-screen frame with the template pasted near its bottom-right
/// corner, where it is the only occurrence.
struct SearchCase {
    CxImage crop;
    const CxImage* templ = nullptr;
    platform::Point expected;
};

bool MakeSearchCase(int templateId, SearchCase& out) {
    const CxImage& frame = Frame("button-tl");
    out.templ = screen::LoadTemplate(templateId);
    if (!frame.IsValid() || out.templ == nullptr ||
        !screen::CropBitmap(frame, {0, 0, 959, 539}, out.crop)) {
        return false;
    }
    const int left = 960 - 12 - out.templ->Width();
    const int top = 540 - 8 - out.templ->Height();
    PasteTop(out.crop, *out.templ, left, top);
    out.expected = {left + out.templ->Width() / 2, top + out.templ->Height() / 2};
    return true;
}

void BM_MatchTemplate(benchmark::State& state, int templateId, int tolerance) {
    SearchCase search;
    if (!MakeSearchCase(templateId, search)) {
        state.SkipWithError("frames or templates missing");
        return;
    }
    screen::ScopedMatcherTolerance scoped(tolerance);
    platform::Point point;
    if (!screen::MatchTemplate(search.crop, *search.templ, point) || point != search.expected) {
        state.SkipWithError("the pasted template is not the first match");
        return;
    }
    for (auto _ : state) {
        const bool found = screen::MatchTemplate(search.crop, *search.templ, point);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(point);
    }
}

#ifdef ZINDLE_BENCH_OPENCV
cv::Mat ToMat(const CxImage& image) {
    cv::Mat mat(image.Height(), image.Width(), CV_8UC3);
    for (int y = 0; y < image.Height(); ++y) {
        std::memcpy(mat.ptr(y), image.RowPointer(image.Height() - 1 - y),
                    static_cast<std::size_t>(image.Width()) * 3);
    }
    return mat;
}

void BM_OpenCvMatchTemplate(benchmark::State& state, int templateId) {
    SearchCase search;
    if (!MakeSearchCase(templateId, search)) {
        state.SkipWithError("frames or templates missing");
        return;
    }
    cv::setNumThreads(1);
    const cv::Mat picture = ToMat(search.crop);
    const cv::Mat templ = ToMat(*search.templ);
    cv::Mat result;
    for (auto _ : state) {
        cv::matchTemplate(picture, templ, result, cv::TM_SQDIFF);
        double minValue = 0;
        cv::Point minLocation;
        cv::minMaxLoc(result, &minValue, nullptr, &minLocation, nullptr);
        benchmark::DoNotOptimize(minLocation);
    }
}
#endif

void BM_RefreshWindowCapture(benchmark::State& state) {
    sim::SimDesktop desktop({1280, 1024});
    sim::WindowSpec spec;
    spec.className = "Navigator";
    spec.outer = {10, 10, 1034, 778};
    const platform::WindowId window = desktop.AddWindow(spec);
    desktop.SetContents(window, Frame("draw-0").ToBitmap());
    screen::WindowCapture capture(desktop);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen::RefreshWindowCapture(capture, window));
    }
}

/// The landmark searches of the area search in one rectangle, as an unlocked or locked
/// phase runs them when nothing confirms earlier: bars at 35, the other landmarks at 25.
int SearchLandmarks(const screen::WindowCapture& capture, const platform::Rect& rect) {
    platform::Point point;
    int found = 0;
    screen::SetMatcherTolerance(35);
    for (int id : {998, 997, 996}) {
        if (screen::FindTemplate(capture, kGameWindow, id, point, rect)) {
            ++found;
            break;
        }
    }
    screen::SetMatcherTolerance(25);
    for (int id : {157, 175, 994, 186}) {
        if (screen::FindTemplate(capture, kGameWindow, id, point, rect)) {
            ++found;
            break;
        }
    }
    screen::SetMatcherTolerance(0);
    return found;
}

platform::Rect PhaseRect(int phase, int width, int height) {
    switch (phase) {
        case 1: return {0, 0, width / 2, height / 2};
        case 2: return {width / 2, 0, width, height / 2};
        case 3: return {0, height / 2, width / 2, height};
        case 4: return {width / 2, height / 2, width, height};
        case 5: return {width / 2 - 30, 0, width / 2 + 30, height};
        default: return {0, height / 2 - 30, width, height / 2 + 30};
    }
}

void BM_AreaSearchPhase(benchmark::State& state, const char* frame) {
    sim::SimDesktop desktop;
    screen::WindowCapture capture(desktop);
    capture.Assign(kGameWindow, Frame(frame));
    if (capture.IsEmpty()) {
        state.SkipWithError("frame missing");
        return;
    }
    const platform::Rect rect = PhaseRect(static_cast<int>(state.range(0)), 1024, 768);
    int found = 0;
    for (auto _ : state) {
        found = SearchLandmarks(capture, rect);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void BM_AreaSearchLocked(benchmark::State& state) {
    sim::SimDesktop desktop;
    screen::WindowCapture capture(desktop);
    capture.Assign(kGameWindow, Frame("draw-0"));
    const platform::Point anchor{298, 382};  // the frame's anchor bar centre
    const platform::Rect rect{anchor.x - 25, anchor.y - 25, anchor.x + 25, anchor.y + 25};
    int found = 0;
    for (auto _ : state) {
        found = SearchLandmarks(capture, rect);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void BM_ReadText(benchmark::State& state, int setId, platform::Rect rect, screen::Colour text,
                 screen::Colour back, int tolerance, const char* expected) {
    sim::SimDesktop desktop;
    screen::WindowCapture capture(desktop);
    capture.Assign(kGameWindow, Frame("draw-0"));
    recog::TextRecog reader(capture);
    reader.Init(kGameWindow, 298, 382, setId);
    const std::string first = reader.ReadText(rect, text, back, false, tolerance, 1, true);
    if (first != expected) {
        state.SkipWithError(("read \"" + first + "\" instead of \"" + expected + "\"").c_str());
        return;
    }
    for (auto _ : state) {
        reader.Init(kGameWindow, 298, 382, setId);
        benchmark::DoNotOptimize(reader.ReadText(rect, text, back, false, tolerance, 1, true));
    }
}

// Anchor of draw-0 is (298, 382): first card's rank rectangle and the token counter.
constexpr platform::Rect kRankRect{298 - 178, 382 - 144, 298 - 178 + 22, 382 - 119};
constexpr platform::Rect kTokenRect{298 + 344, 382 - 370, 298 + 441, 382 - 354};

BENCHMARK_CAPTURE(BM_MatchTemplate, 960x540/7x23/tol0, 998, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, 960x540/7x23/tol35, 998, 35)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, 960x540/15x15/tol0, 157, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchTemplate, 960x540/15x15/tol35, 157, 35)->Unit(benchmark::kMicrosecond);
#ifdef ZINDLE_BENCH_OPENCV
BENCHMARK_CAPTURE(BM_OpenCvMatchTemplate, 960x540/7x23, 998)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenCvMatchTemplate, 960x540/15x15, 157)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_RefreshWindowCapture)->Name("BM_RefreshWindowCapture/1024x768")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AreaSearchPhase, draw-0, "draw-0")->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AreaSearchPhase, button-tl, "button-tl")->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaSearchLocked)->Name("BM_AreaSearchLocked/draw-0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadText, rank, recog::kRankGlyphSet, kRankRect, screen::MakeColour(0, 0, 0),
                  screen::MakeColour(255, 255, 255), 5, "2")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadText, tokens, recog::kTokenGlyphSet, kTokenRect,
                  screen::MakeColour(202, 213, 215), screen::MakeColour(0, 0, 0), 5, "1000")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
