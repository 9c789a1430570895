// Fuzzes the calibration loader's two parsers. The first input byte picks a template file (the
// second byte one of the reader's template ids) or the glyph file; the rest is the file.
// A refused file leaves nothing and says why; an accepted template is a 24-bit picture of the
// built-in's size; an accepted glyph file is written back to the same sets, and each set
// installs over the built-ins.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "recog/TextRecog.h"
#include "screen/CalibrationFiles.h"
#include "image/Capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const bool glyphFile = input.Flag();
    if (!glyphFile) {
        const auto ids = screen::CalibrationTemplateIds();
        const int id = ids[input.Byte() % ids.size()];
        screen::CxImage picture;
        std::string error;
        if (!screen::ParseTemplateFile(id, {input.Rest(), input.RestSize()}, picture, error)) {
            fuzz::Check(!picture.IsValid() && !error.empty());
            return 0;
        }
        const screen::CxImage* builtIn = screen::BuiltInTemplate(id);
        fuzz::Check(picture.BitsPerPixel() == 24 && !picture.HasPalette());
        fuzz::Check(picture.Width() == builtIn->Width() && picture.Height() == builtIn->Height());
        fuzz::Check(screen::SetCalibratedTemplate(id, picture));
        fuzz::Check(screen::LoadTemplate(id) != builtIn);
        screen::ClearCalibratedTemplates();
        fuzz::Check(screen::LoadTemplate(id) == builtIn);
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    std::vector<screen::GlyphSetEntries> sets;
    std::string error;
    if (!screen::ParseGlyphFile(text, sets, error)) {
        fuzz::Check(sets.empty() && !error.empty());
        return 0;
    }
    fuzz::Check(!sets.empty() && sets.size() <= screen::CalibrationGlyphSetIds().size());
    std::vector<screen::GlyphSetEntries> again;
    fuzz::Check(screen::ParseGlyphFile(screen::FormatGlyphFile(sets), again, error));
    fuzz::Check(again == sets);
    for (const screen::GlyphSetEntries& set : sets) {
        fuzz::Check(recog::SetCalibratedGlyphSet(set));
    }
    recog::ClearCalibratedGlyphSets();
    return 0;
}
