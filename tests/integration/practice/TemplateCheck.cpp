// practice-template-check MANIFEST TEMPLATE_DIR
// Checks the reader's templates against practice-table screenshots: every template matches, at
// the tolerance the reader searches it with, exactly at the places the manifest expects and
// nowhere else in the frame. Manifest lines:
//   template ID TOLERANCE
//   frame PATH.png
//   expect ID LEFT TOP        (top-left corner of an expected occurrence in the last frame)
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PngReader.h"
#include "SpriteImage.h"

namespace {

constexpr int kMaxReportedPerTemplate = 5;

bool MatchesAt(const gen::SpriteImage& frame, const gen::SpriteImage& tpl, int left, int top,
               int tolerance) {
    for (int y = 0; y < tpl.height; ++y) {
        const std::uint8_t* f = frame.Pixel(left, top + y);
        const std::uint8_t* t = tpl.Pixel(0, y);
        for (int i = 0; i < tpl.width * 3; ++i) {
            if (std::abs(f[i] - t[i]) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

struct Frame {
    std::string path;
    std::set<std::pair<int, std::pair<int, int>>> expected;  // id, (left, top)
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: practice-template-check MANIFEST TEMPLATE_DIR\n";
        return 2;
    }
    std::ifstream manifest(argv[1]);
    if (!manifest) {
        std::cerr << argv[1] << ": cannot open\n";
        return 2;
    }
    std::map<int, int> tolerances;
    std::vector<Frame> frames;
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "template") {
            int id = 0;
            int tolerance = 0;
            fields >> id >> tolerance;
            tolerances[id] = tolerance;
        } else if (word == "frame") {
            frames.push_back({});
            fields >> frames.back().path;
        } else if (word == "expect" && !frames.empty()) {
            int id = 0;
            int left = 0;
            int top = 0;
            fields >> id >> left >> top;
            frames.back().expected.insert({id, {left, top}});
        }
    }
    std::map<int, gen::SpriteImage> templates;
    for (const auto& [id, tolerance] : tolerances) {
        std::string error;
        if (!gen::ReadBmp24(std::string(argv[2]) + "/" + std::to_string(id) + ".bmp",
                            templates[id], error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    int failures = 0;
    std::map<int, int> seen;
    for (const Frame& frame : frames) {
        gen::SpriteImage image;
        std::string error;
        if (!gen::ReadPng(frame.path, image, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        for (const auto& [id, tpl] : templates) {
            const int tolerance = tolerances[id];
            std::set<std::pair<int, int>> found;
            for (int top = 0; top + tpl.height <= image.height; ++top) {
                for (int left = 0; left + tpl.width <= image.width; ++left) {
                    if (MatchesAt(image, tpl, left, top, tolerance)) {
                        found.insert({left, top});
                    }
                }
            }
            int reported = 0;
            for (const auto& place : found) {
                if (frame.expected.count({id, place}) == 0 && reported++ < kMaxReportedPerTemplate) {
                    std::cerr << frame.path << ": template " << id << " (tolerance " << tolerance
                              << ") also matches at " << place.first << "," << place.second
                              << "\n";
                    ++failures;
                }
            }
            for (const auto& [expectedId, place] : frame.expected) {
                if (expectedId != id) {
                    continue;
                }
                if (found.count(place) == 0) {
                    std::cerr << frame.path << ": template " << id << " does not match at "
                              << place.first << "," << place.second << "\n";
                    ++failures;
                } else {
                    ++seen[id];
                }
            }
        }
    }
    for (const auto& [id, tolerance] : tolerances) {
        if (seen[id] == 0) {
            std::cerr << "template " << id << " occurs in no frame\n";
            ++failures;
        }
    }
    std::cout << frames.size() << " frames, " << templates.size() << " templates, " << failures
              << " failures\n";
    return failures == 0 ? 0 : 1;
}
