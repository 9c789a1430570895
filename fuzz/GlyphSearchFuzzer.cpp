// Fuzzes glyph recognition, template search and colour count on arbitrary pictures and
// rectangles. Input layout: picture size, rectangle, colours, tolerance, gap, glyph set and
// template choices, then one byte a pixel choosing among the text colour, the background, a
// colour near the text colour and a grey.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/sim/SimDesktop.h"
#include "recog/GlyphTables.h"
#include "recog/TextRecog.h"
#include "res/EmbeddedTemplates.h"
#include "image/CxImage.h"
#include "image/TemplateSearch.h"
#include "image/WindowCapture.h"

namespace {

constexpr int kMaxWidth = 160;
constexpr int kMaxHeight = 64;
/// Rectangles reach this far past the picture on every side.
constexpr int kRectOverhang = 8;

screen::Colour TakeColour(fuzz::FuzzInput& input) {
    const std::uint32_t red = input.Byte();
    const std::uint32_t green = input.Byte();
    const std::uint32_t blue = input.Byte();
    return red | green << 8 | blue << 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const int width = input.InRange(1, kMaxWidth);
    const int height = input.InRange(1, kMaxHeight);
    platform::Rect rect;
    rect.left = input.InRange(-kRectOverhang, width + kRectOverhang);
    rect.top = input.InRange(-kRectOverhang, height + kRectOverhang);
    rect.right = input.InRange(-kRectOverhang, width + kRectOverhang);
    rect.bottom = input.InRange(-kRectOverhang, height + kRectOverhang);
    const screen::Colour text = TakeColour(input);
    const screen::Colour back = TakeColour(input);
    const int tolerance = input.InRange(0, 40);
    const int gap = input.InRange(0, 8);
    const bool tight = input.Flag();
    constexpr std::int32_t kGlyphSets[] = {recog::kTokenGlyphSet, recog::kRankGlyphSet,
                                           recog::kBetGlyphSet, 0};
    const std::int32_t glyphSet = kGlyphSets[input.Byte() % 4];
    const auto templates = res::EmbeddedTemplates();
    const int templateId = templates[input.Byte() % templates.size()].id;
    const std::uint8_t nudge = input.Byte();

    screen::CxImage picture;
    fuzz::Check(picture.Create(width, height, 24, screen::kCxImageTypeBmp) != nullptr);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t choice = input.Byte();
            screen::Colour colour = back;
            switch (choice & 3) {
                case 0:
                    colour = text;
                    break;
                case 1:
                    colour = back;
                    break;
                case 2:
                    colour = text ^ (nudge & 0x0f) * 0x010101u;
                    break;
                case 3:
                    colour = (choice & 0xfcu) * 0x010101u;
                    break;
            }
            picture.SetPixel(x, y, colour);
        }
    }

    sim::SimDesktop desktop({kMaxWidth, kMaxHeight});
    sim::WindowSpec spec;
    spec.outer = {0, 0, width, height};
    const platform::WindowId window = desktop.AddWindow(spec);
    screen::WindowCapture capture(desktop);
    capture.Assign(window, picture);

    const std::int64_t rectWidth = std::int64_t{rect.right} - rect.left + 1;
    const std::int64_t rectHeight = std::int64_t{rect.bottom} - rect.top + 1;

    recog::TextRecog recog(capture);
    recog.Init(window, 0, 0, glyphSet);
    const std::string read = recog.ReadText(rect, text, back, false, tolerance, gap, tight);
    fuzz::Check(read.empty() || static_cast<std::int64_t>(read.size()) <= rectWidth);
    const char glyph = recog.MatchGlyph(picture, text, back, tolerance);
    fuzz::Check(glyph != '\0');

    const int count = screen::CountColour(capture, window, text, rect, tolerance);
    fuzz::Check(count >= 0 && (count == 0 || count <= rectWidth * rectHeight));

    {
        const screen::ScopedMatcherTolerance scoped(tolerance % 8);
        platform::Point found{-1, -1};
        if (screen::FindTemplate(capture, window, templateId, found, rect)) {
            fuzz::Check(found.x >= 0 && found.y >= 0 && found.x < rectWidth &&
                        found.y < rectHeight);
        }
    }

    // A part of the picture is found in the picture, at or before the place it was cut from.
    const int partLeft = width / 3;
    const int partTop = height / 3;
    screen::CxImage part;
    fuzz::Check(part.Create(width - partLeft, height - partTop, 24, 0) != nullptr);
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            // Stored rows count from the bottom, so the part's bottom rows are the picture's.
            const screen::RgbQuad colour = picture.PixelColor(partLeft + x, y);
            part.SetPixel(x, y, colour.red | colour.green << 8 | colour.blue << 16);
        }
    }
    platform::Point at{-1, -1};
    fuzz::Check(screen::MatchTemplate(picture, part, at));
    const int matchTop = at.y - part.Height() / 2;
    const int matchLeft = at.x - part.Width() / 2;
    fuzz::Check(matchTop < partTop || (matchTop == partTop && matchLeft <= partLeft));
    return 0;
}
