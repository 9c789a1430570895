// gen-templates SPRITE_DIR TEMPLATE_LIST OUT_DIR
// Cuts every template of the screen reader out of the practice table's sprites, so reader and
// game agree pixel for pixel. Each line of the list: id sprite left top width height tolerance.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "SpriteImage.h"

namespace {

constexpr int kExpectedTemplates = 27;

int Fail(const std::string& message) {
    std::cerr << "gen-templates: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen-templates SPRITE_DIR TEMPLATE_LIST OUT_DIR\n";
        return 2;
    }
    const std::string spriteDir = argv[1];
    const std::string outDir = argv[3];
    std::ifstream list(argv[2]);
    if (!list) {
        return Fail(std::string(argv[2]) + ": cannot open");
    }
    std::set<int> ids;
    std::string line;
    int lineNumber = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int id = 0;
        std::string sprite;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int tolerance = 0;
        if (!(fields >> id >> sprite >> left >> top >> width >> height >> tolerance) ||
            sprite.find('/') != std::string::npos || sprite.find('.') != std::string::npos) {
            return Fail("line " + std::to_string(lineNumber) + ": expected id sprite left top "
                        "width height tolerance");
        }
        if (!ids.insert(id).second) {
            return Fail("template " + std::to_string(id) + " is listed twice");
        }
        gen::SpriteImage image;
        std::string error;
        if (!gen::ReadBmp24(spriteDir + "/" + sprite + ".bmp", image, error)) {
            return Fail(error);
        }
        gen::SpriteImage part;
        if (!gen::Crop(image, left, top, width, height, part)) {
            return Fail("template " + std::to_string(id) + " does not lie inside " + sprite);
        }
        if (!gen::WriteFile(outDir + "/" + std::to_string(id) + ".bmp", gen::EncodeBmp24(part),
                            error)) {
            return Fail(error);
        }
    }
    if (static_cast<int>(ids.size()) != kExpectedTemplates) {
        return Fail("expected " + std::to_string(kExpectedTemplates) + " templates, got " +
                    std::to_string(ids.size()));
    }
    return 0;
}
