#include "image/TemplateSearch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/Capture.h"

namespace screen {

namespace {

int gMatcherTolerance = 0;

/// One template pixel as the 24-bit search tests it: where it lies relative to the
/// candidate's top-left pixel in the picture's rows, and the accepted range of each channel
/// (value - low, as an unsigned byte, must not exceed span).
struct TestPixel {
    std::ptrdiff_t offset = 0;
    std::array<std::uint8_t, 3> low{};
    std::array<std::uint8_t, 3> span{};
};

/// A 24-bit picture or a rectangle of one, rows from the top: row y starts at top - y * stride
/// (rows are stored bottom-up, so one row down is one stride back).
struct View {
    const std::uint8_t* top = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;

    const std::uint8_t* Row(int y) const {
        return top - static_cast<std::ptrdiff_t>(y) * stride;
    }
};

View WholeView(const CxImage& image) {
    return {image.RowPointer(image.Height() - 1), image.Stride(), image.Width(), image.Height()};
}

inline bool Passes(const std::uint8_t* pixel, const TestPixel& test) {
    return static_cast<std::uint8_t>(pixel[0] - test.low[0]) <= test.span[0] &&
           static_cast<std::uint8_t>(pixel[1] - test.low[1]) <= test.span[1] &&
           static_cast<std::uint8_t>(pixel[2] - test.low[2]) <= test.span[2];
}

/// Below this many candidates the template is tested in its natural order; above it, the
/// picture's colours are sampled first so the rarest template colours are tested first.
constexpr long long kRarityOrderMinCandidates = 8192;
constexpr int kHistogramBits = 3;  // 8 bins per channel
constexpr int kHistogramShift = 8 - kHistogramBits;
constexpr int kHistogramBins = 1 << kHistogramBits;

using Histogram = std::array<std::uint32_t, kHistogramBins * kHistogramBins * kHistogramBins>;

int BinIndex(int blue, int green, int red) {
    return (blue << (2 * kHistogramBits)) | (green << kHistogramBits) | red;
}

/// A coarse colour histogram of every 4th pixel of every 4th row of the search area.
void SampleHistogram(const View& picture, Histogram& histogram) {
    histogram.fill(0);
    for (int row = 0; row < picture.height; row += 4) {
        const std::uint8_t* pixel = picture.Row(row);
        for (int x = 0; x < picture.width; x += 4, pixel += 12) {
            ++histogram[static_cast<std::size_t>(BinIndex(pixel[0] >> kHistogramShift,
                                                          pixel[1] >> kHistogramShift,
                                                          pixel[2] >> kHistogramShift))];
        }
    }
}

/// How many samples fall into the bins a test pixel's ranges touch.
std::uint32_t EstimateHits(const Histogram& histogram, const TestPixel& test) {
    std::uint32_t hits = 0;
    const int b0 = test.low[0] >> kHistogramShift;
    const int b1 = (test.low[0] + test.span[0]) >> kHistogramShift;
    const int g0 = test.low[1] >> kHistogramShift;
    const int g1 = (test.low[1] + test.span[1]) >> kHistogramShift;
    const int r0 = test.low[2] >> kHistogramShift;
    const int r1 = (test.low[2] + test.span[2]) >> kHistogramShift;
    for (int b = b0; b <= b1; ++b) {
        for (int g = g0; g <= g1; ++g) {
            for (int r = r0; r <= r1; ++r) {
                hits += histogram[static_cast<std::size_t>(BinIndex(b, g, r))];
            }
        }
    }
    return hits;
}

/// The template's pixels in the order the search tests them. Any order gives the same
/// answer: a candidate matches only when all of its pixels do. Testing the colours that are
/// rare in the picture first rejects most candidates at the first pixel.
void BuildTests(const View& picture, const CxImage& templ, int tolerance,
                long long candidates, std::vector<TestPixel>& tests) {
    const int width = templ.Width();
    const int height = templ.Height();
    tests.clear();
    tests.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = templ.RowPointer(height - 1 - r);  // from the top
        for (int c = 0; c < width; ++c) {
            TestPixel test;
            // Picture rows are stored bottom-up: one row down is one stride back.
            test.offset = static_cast<std::ptrdiff_t>(c) * 3 -
                          static_cast<std::ptrdiff_t>(r) * picture.stride;
            for (int channel = 0; channel < 3; ++channel) {
                const int value = row[c * 3 + channel];
                const int low = std::max(0, value - tolerance);
                const int high = std::min(255, value + tolerance);
                test.low[static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(low);
                test.span[static_cast<std::size_t>(channel)] =
                    static_cast<std::uint8_t>(high - low);
            }
            tests.push_back(test);
        }
    }
    if (candidates < kRarityOrderMinCandidates || tests.size() < 2) {
        return;
    }
    Histogram histogram;
    SampleHistogram(picture, histogram);
    // One test per distinct colour, rarest first; the repeats keep their natural order after.
    struct Ranked {
        std::uint32_t hits;
        std::size_t index;
    };
    std::vector<Ranked> firsts;
    std::vector<std::size_t> repeats;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        bool seen = false;
        for (const Ranked& ranked : firsts) {
            if (tests[ranked.index].low == tests[i].low &&
                tests[ranked.index].span == tests[i].span) {
                seen = true;
                break;
            }
        }
        if (seen || firsts.size() >= 64) {
            repeats.push_back(i);
        } else {
            firsts.push_back({EstimateHits(histogram, tests[i]), i});
        }
    }
    std::stable_sort(firsts.begin(), firsts.end(),
                     [](const Ranked& a, const Ranked& b) { return a.hits < b.hits; });
    std::vector<TestPixel> ordered;
    ordered.reserve(tests.size());
    for (const Ranked& ranked : firsts) {
        ordered.push_back(tests[ranked.index]);
    }
    for (std::size_t index : repeats) {
        ordered.push_back(tests[index]);
    }
    tests.swap(ordered);
}

bool Match24(const View& picture, const CxImage& templ, int tolerance, platform::Point& point) {
    if (templ.Width() > picture.width || templ.Height() > picture.height) {
        return false;
    }
    const int lastX = picture.width - templ.Width();
    const int lastY = picture.height - templ.Height();
    const long long candidates = static_cast<long long>(lastX + 1) * (lastY + 1);
    thread_local std::vector<TestPixel> tests;
    BuildTests(picture, templ, tolerance, candidates, tests);
    const TestPixel first = tests.front();
    const TestPixel* rest = tests.data() + 1;
    const std::size_t restCount = tests.size() - 1;
    for (int y = 0; y <= lastY; ++y) {
        const std::uint8_t* base = picture.Row(y);  // the candidate's top-left pixel for x = 0
        const std::uint8_t* probe = base + first.offset;
        for (int x = 0; x <= lastX; ++x, probe += 3) {
            if (!Passes(probe, first)) {
                continue;
            }
            const std::uint8_t* candidate = base + static_cast<std::ptrdiff_t>(x) * 3;
            std::size_t k = 0;
            while (k < restCount && Passes(candidate + rest[k].offset, rest[k])) {
                ++k;
            }
            if (k == restCount) {
                point = {x + templ.Width() / 2, y + templ.Height() / 2};
                return true;
            }
        }
    }
    return false;
}

/// Indexed images: every pixel through PixelColor, exact colours only.
bool MatchIndexed(const CxImage& picture, const CxImage& templ, platform::Point& point) {
    const int width = templ.Width();
    const int height = templ.Height();
    const int lastX = picture.Width() - width;
    const int lastY = picture.Height() - height;
    auto same = [](RgbQuad a, RgbQuad b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    for (int y = 0; y <= lastY; ++y) {
        for (int x = 0; x <= lastX; ++x) {
            bool match = true;
            for (int r = 0; r < height && match; ++r) {
                for (int c = 0; c < width; ++c) {
                    const RgbQuad want = templ.PixelColor(c, height - 1 - r);
                    const RgbQuad got = picture.PixelColor(x + c, picture.Height() - 1 - (y + r));
                    if (!same(want, got)) {
                        match = false;
                        break;
                    }
                }
            }
            if (match) {
                point = {x + width / 2, y + height / 2};
                return true;
            }
        }
    }
    return false;
}

/// A crop buffer reused from search to search, so a tick does not allocate per search.
CxImage& ScratchCapture() {
    thread_local CxImage scratch;
    return scratch;
}

}  // namespace

int MatcherTolerance() { return gMatcherTolerance; }

void SetMatcherTolerance(int tolerance) { gMatcherTolerance = tolerance; }

bool MatchTemplate(const CxImage& picture, const CxImage& templ, platform::Point& point) {
    if (!picture.IsValid() || !templ.IsValid()) {
        return false;
    }
    if (templ.Width() > picture.Width() || templ.Height() > picture.Height()) {
        return false;
    }
    if (picture.HasPalette() || templ.HasPalette()) {
        return MatchIndexed(picture, templ, point);
    }
    const int tolerance = gMatcherTolerance;
    if (tolerance < 0) {
        return false;  // no difference is ever within a negative tolerance
    }
    return Match24(WholeView(picture), templ, std::min(tolerance, 255), point);
}

bool FindTemplate(const WindowCapture& capture, platform::WindowId window, int templateId,
                  platform::Point& point, const platform::Rect& rect) {
    const CxImage* templ = LoadTemplate(templateId);
    if (templ == nullptr) {
        return false;
    }
    platform::Point found;
    const CxImage& whole = capture.Image();
    const bool fromCapture = window == platform::kNoWindow ||
                             window != capture.Desktop().DesktopWindow();
    if (fromCapture && whole.IsValid() && !whole.HasPalette() && !templ->HasPalette() &&
        rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
        rect.right < whole.Width() && rect.bottom < whole.Height()) {
        // The rectangle lies on the capture: search it in place, as a crop would show it.
        const int tolerance = gMatcherTolerance;
        if (tolerance < 0) {
            return false;
        }
        View area = WholeView(whole);
        area.top = area.Row(rect.top) + static_cast<std::ptrdiff_t>(rect.left) * 3;
        area.width = rect.right - rect.left + 1;
        area.height = rect.bottom - rect.top + 1;
        if (!Match24(area, *templ, std::min(tolerance, 255), found)) {
            return false;
        }
    } else {
        CxImage& area = ScratchCapture();
        if (!CaptureRect(capture, window, rect, area) || !MatchTemplate(area, *templ, found)) {
            return false;
        }
    }
    point = {found.x + rect.left, found.y + rect.top};
    return true;
}

bool FindTemplateInBitmap(const CxImage& bitmap, int templateId, platform::Point& point) {
    const CxImage* templ = LoadTemplate(templateId);
    return templ != nullptr && MatchTemplate(bitmap, *templ, point);
}

int CountColourInBitmap(const CxImage& bitmap, Colour colour, int tolerance) {
    if (!bitmap.IsValid() || tolerance < 0) {
        return 0;
    }
    // Bounds are not clipped to 0..255; with bytes that only matters for the test itself.
    const int blue = BlueOf(colour);
    const int green = GreenOf(colour);
    const int red = RedOf(colour);
    auto within = [tolerance](int value, int channel) {
        return value >= channel - tolerance && value <= channel + tolerance;
    };
    int count = 0;
    for (int row = 0; row < bitmap.Height(); ++row) {
        if (bitmap.HasPalette()) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const RgbQuad pixel = bitmap.PixelColor(x, row);
                count += within(pixel.blue, blue) && within(pixel.green, green) &&
                         within(pixel.red, red);
            }
            continue;
        }
        const std::uint8_t* pixel = bitmap.RowPointer(row);
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 3) {
            count += within(pixel[0], blue) && within(pixel[1], green) && within(pixel[2], red);
        }
    }
    return count;
}

int CountColour(const WindowCapture& capture, platform::WindowId window, Colour colour,
                const platform::Rect& rect, int tolerance) {
    CxImage& area = ScratchCapture();
    if (!CaptureRect(capture, window, rect, area)) {
        return 0;
    }
    return CountColourInBitmap(area, colour, tolerance);
}

}  // namespace screen
