// zindle-tool read: one screenshot read as the game window's capture, through the real screen
// reader on an in-memory desktop that shows the picture as a browser window.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "PngReader.h"
#include "app/ReadBack.h"
#include "platform/sim/Pixels.h"
#include "recog/TextRecog.h"
#include "screen/CalibrationFiles.h"
#include "image/CxImage.h"

namespace tool {

namespace {

/// A game window is larger than this (smaller windows are never searched); the largest side
/// keeps a mistaken file from allocating gigabytes.
constexpr int kMinGameWidth = 451;
constexpr int kMinGameHeight = 401;
constexpr int kMaxSide = 16384;

constexpr const char* kUsage =
    "usage: zindle-tool read IMAGE [--after IMAGE] [--calibration DIR]\n"
    "  Reads a screenshot (BMP or PNG) of the game window as the companion would: prints\n"
    "  state=, kind=, anchor=X,Y, cards=, bet=, tokens=, picks=.\n"
    "  --after IMAGE  read this screenshot first, in the same window (a landmark seen there\n"
    "                 sets the screen kind, as on a running reader)\n"
    "  --dump-glyphs DIR  write every glyph no glyph set knows to DIR (new_lett_N.bmp, and\n"
    "                 its record in DIR/debug.log)\n"
    "  --calibration DIR  read with the calibration in DIR over the built-in pictures and\n"
    "                 fonts (a refused file: one line on stderr, its built-ins stay)\n";

bool EndsWith(std::string text, const std::string& suffix) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool LoadPicture(const std::string& path, platform::Image24& picture, std::string& error) {
    if (EndsWith(path, ".png")) {
        gen::SpriteImage rgb;
        if (!gen::ReadPng(path, rgb, error)) {
            return false;
        }
        picture = sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
        return true;
    }
    screen::CxImage image;
    if (!image.Load(path)) {
        error = path + ": " + image.LastError();
        return false;
    }
    if (image.BitsPerPixel() == 24) {
        picture = image.ReleaseBitmap();
        return true;
    }
    // An indexed file's rows hold palette indices, fewer bytes than three a pixel: the
    // desktop gets them as colours.
    picture = sim::MakeImage(image.Width(), image.Height(), sim::Rgb{});
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const screen::RgbQuad colour = image.PixelColor(x, image.Height() - 1 - y);
            sim::SetPixel(picture, x, y, {colour.red, colour.green, colour.blue});
        }
    }
    return true;
}

int RunRead(CommandArgs args, std::ostream& out, std::ostream& err) {
    std::string imagePath;
    std::string afterPath;
    std::string calibrationPath;
    std::string dumpPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return kExitOk;
        }
        if (arg == "--after") {
            if (i + 1 >= args.size()) {
                err << "zindle-tool read: --after needs an image\n";
                return kExitBadInput;
            }
            afterPath = args[++i];
        } else if (arg == "--dump-glyphs") {
            if (i + 1 >= args.size()) {
                err << "zindle-tool read: --dump-glyphs needs a folder\n";
                return kExitBadInput;
            }
            dumpPath = args[++i];
        } else if (arg == "--calibration") {
            if (i + 1 >= args.size()) {
                err << "zindle-tool read: --calibration needs a folder\n";
                return kExitBadInput;
            }
            calibrationPath = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            err << "zindle-tool read: unknown option '" << arg << "'\n";
            return kExitBadInput;
        } else if (imagePath.empty()) {
            imagePath = arg;
        } else {
            err << "zindle-tool read: more than one image: '" << arg << "'\n";
            return kExitBadInput;
        }
    }
    if (imagePath.empty()) {
        err << "zindle-tool read: no image given\n" << kUsage;
        return kExitBadInput;
    }

    std::vector<std::string> paths;
    if (!afterPath.empty()) {
        paths.push_back(afterPath);
    }
    paths.push_back(imagePath);
    std::vector<platform::Image24> pictures(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        if (!LoadPicture(paths[i], pictures[i], error)) {
            err << "zindle-tool read: " << error << "\n";
            return kExitBadInput;
        }
        const platform::Image24& picture = pictures[i];
        if (picture.width < kMinGameWidth || picture.height < kMinGameHeight ||
            picture.width > kMaxSide || picture.height > kMaxSide) {
            err << "zindle-tool read: " << paths[i] << " is " << picture.width << " x "
                << picture.height << " pixels; a game window is " << kMinGameWidth << " x "
                << kMinGameHeight << " to " << kMaxSide << " x " << kMaxSide << "\n";
            return kExitBadInput;
        }
    }

    // Built-ins unless a folder is named; what an earlier in-process run installed never
    // carries over.
    screen::ResetCalibration();
    if (!calibrationPath.empty()) {
        const screen::CalibrationLoad load = screen::LoadCalibration(calibrationPath);
        if (!load.folderFound) {
            err << "zindle-tool read: no calibration folder " << calibrationPath << "\n";
            return kExitBadInput;
        }
        for (const std::string& problem : load.problems) {
            err << "zindle-tool read: calibration: " << problem << "\n";
        }
    }
    if (!dumpPath.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dumpPath, ec);
        if (ec) {
            err << "zindle-tool read: cannot make " << dumpPath << ": " << ec.message() << "\n";
            return kExitBadInput;
        }
        recog::EnableGlyphDump(dumpPath);
    }
    struct ResetAtEnd {
        ~ResetAtEnd() {
            screen::ResetCalibration();
            recog::EnableGlyphDump({});
        }
    } resetAtEnd;

    const app::ReadResult result = app::ReadPictures(pictures);
    out << "state=" << result.state << "\n";
    out << "kind=" << result.kind << "\n";
    out << "anchor=" << result.anchor << "\n";
    out << "cards=" << result.cards << "\n";
    out << "bet=" << result.bet << "\n";
    out << "tokens=" << result.tokens << "\n";
    out << "picks=" << result.picks << "\n";
    return kExitOk;  // a picture without the game reads as anchor=0,0 and 23 dots
}

}  // namespace tool
