#include "screen/Calibrator.h"

#include <algorithm>
#include <set>

#include "recog/GlyphSignature.h"
#include "recog/TextRecog.h"
#include "screen/ReaderGeometry.h"
#include "screen/image/Capture.h"
#include "screen/image/TemplateSearch.h"

namespace screen {

namespace {

using platform::Point;
using platform::Rect;
using namespace geometry;

/// Where the orange line over the bet box starts, from the anchor, in the game's layout.
constexpr Point kOrangeLineFromAnchor{8, -18};
constexpr int kOrangeLineMinLength = 20;

/// The top-left corner of each template, from the anchor, where the game draws what the
/// template shows (the places the reader's searches are centred on).
constexpr Point kCornerAt{-7, -7};
constexpr Point kFrameCornerAt{-5, -5};
constexpr Point kBar1At{-3, -11};
constexpr Point kBar2At{-3, -12};
constexpr Point kBar3At{-3, -12};
constexpr Point kDiscAt{-234, -316};
constexpr Point kButtonScreenCornerAt{-11, -11};
constexpr Point kYellowButtonAt{160, 150};
constexpr Point kBetPerLineAt{39, -6};
constexpr Point kBetMaxAt{106, -5};
constexpr Point kLabelAt{182, 10};
constexpr Point kPromptAt{13, -71};
constexpr Point kPromptPaleAt{13, -72};
constexpr Point kBannerAt{-48, -72};
// From the card's left edge and the anchor's y.
constexpr Point kHeldAt{4, -52};
constexpr Point kWildAt{3, -140};

struct SuitPlace {
    int style;
    char suit;
    int templateId;
    Point at;  ///< from the card's left edge and the anchor's y
};
constexpr SuitPlace kSuitPlaces[] = {
    {1, 'D', kDiamond, {4, -114}}, {1, 'H', kHeart, {4, -115}},    {1, 'C', kClub, {5, -115}},
    {1, 'S', kSpade, {7, -115}},   {2, 'D', kDiamond2, {5, -114}}, {2, 'H', kHeart2, {6, -116}},
    {2, 'C', kClub2, {3, -114}},   {2, 'S', kSpade2, {7, -115}},
};

/// The pick targets' top-left corners from the anchor, in the board's order.
constexpr int kTargetColumns[4][4] = {
    {-270, -210, -150, -90}, {-1, 59, 119, 179}, {-266, -206, -146, -86}, {1, 61, 121, 181}};
constexpr int kTargetRows[4] = {-262, -262, -110, -110};

bool Within(const std::uint8_t* pixel, Colour colour, int tolerance) {
    return std::abs(pixel[0] - BlueOf(colour)) <= tolerance &&
           std::abs(pixel[1] - GreenOf(colour)) <= tolerance &&
           std::abs(pixel[2] - RedOf(colour)) <= tolerance;
}

int CountIn(const CxImage& picture, Colour colour, const Rect& rect, int tolerance) {
    CxImage part;
    return CropBitmap(picture, rect, part) ? CountColourInBitmap(part, colour, tolerance) : 0;
}

std::string RankText(int rank, std::size_t glyphs) {
    switch (rank) {
        case 10:
            return glyphs == 2 ? "10" : "T";
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        case 14:
            return "A";
        default:
            return std::string(1, static_cast<char>('0' + rank));
    }
}

}  // namespace

std::optional<Point> FindAnchorByColours(const CxImage& picture) {
    if (!picture.IsValid() || picture.HasPalette() || picture.BitsPerPixel() != 24) {
        return std::nullopt;
    }
    const int width = picture.Width();
    const int height = picture.Height();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.RowPointer(height - 1 - y);
        const std::uint8_t* above = y > 0 ? picture.RowPointer(height - y) : nullptr;
        int run = 0;
        for (int x = 0; x <= width; ++x) {
            const bool orange =
                x < width && Within(row + 3 * x, kBarOrange, kOrangeTolerance) &&
                (above == nullptr || !Within(above + 3 * x, kBarOrange, kOrangeTolerance));
            if (orange) {
                ++run;
                continue;
            }
            if (run >= kOrangeLineMinLength) {
                const Point anchor{x - run - kOrangeLineFromAnchor.x, y - kOrangeLineFromAnchor.y};
                const bool dark = CountIn(picture, kPanelDark, BarPanelRect(anchor),
                                          kDarkTolerance) >= kDarkMinPixels ||
                                  CountIn(picture, kBlack, BarPanelRect(anchor), kDarkTolerance) >=
                                      kDarkMinPixels;
                if (dark && CountIn(picture, kBarOrange, BarOrangeAboveRect(anchor),
                                    kOrangeTolerance) >= kOrangeMinPixels) {
                    return anchor;
                }
            }
            run = 0;
        }
    }
    return std::nullopt;
}

void Calibrator::AddTemplate(int id, const CxImage& picture, Point topLeft) {
    if (templates_.count(id) != 0) {
        return;  // the first capture that shows it
    }
    const CxImage* builtIn = BuiltInTemplate(id);
    CxImage cut;
    if (builtIn != nullptr && CropBitmap(picture,
                                         {topLeft.x, topLeft.y, topLeft.x + builtIn->Width() - 1,
                                          topLeft.y + builtIn->Height() - 1},
                                         cut)) {
        templates_.emplace(id, std::move(cut));
    }
}

bool Calibrator::AddGlyphs(int setId, const std::vector<std::vector<std::int32_t>>& signatures,
                           const std::string& text, const std::string& where, std::string& error) {
    if (signatures.size() != text.size()) {
        error =
            where + ": " + std::to_string(signatures.size()) + " glyphs cut for \"" + text + "\"";
        return false;
    }
    std::vector<Glyph>& known = glyphs_[setId];
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        const std::vector<std::int32_t>& signature = signatures[i];
        if (signature.size() < 3 || signature.back() != recog::kSignatureEnd) {
            error = where + ": glyph " + std::to_string(i + 1) + " of \"" + text +
                    "\" holds no pixel of the text colour";
            return false;
        }
        std::vector<std::int32_t> body(signature.begin(), signature.end() - 1);
        const auto same = std::find_if(known.begin(), known.end(),
                                       [&](const Glyph& glyph) { return glyph.signature == body; });
        if (same != known.end()) {
            if (same->character != text[i]) {
                error = where + ": glyph " + std::to_string(i + 1) + " of \"" + text +
                        "\" is the glyph of '" + same->character + "' in " + same->from;
                return false;
            }
            continue;
        }
        known.push_back({std::move(body), text[i], where});
    }
    return true;
}

bool Calibrator::AddCapture(const std::string& name, const WindowCapture& capture,
                            platform::WindowId window, const CaptureTruth& truth,
                            std::string& error) {
    const CxImage& picture = capture.Image();
    if (!picture.IsValid()) {
        error = name + ": picture: empty";
        return false;
    }
    std::optional<Point> found;
    if (truth.kind == ScreenKind::Table) {
        found = FindAnchorByColours(picture);
    }
    if (truth.anchor && found && *found != *truth.anchor) {
        error = name + ": anchor: the colours put it at " + std::to_string(found->x) + "," +
                std::to_string(found->y) + ", the truth at " + std::to_string(truth.anchor->x) +
                "," + std::to_string(truth.anchor->y);
        return false;
    }
    const std::optional<Point> anchor = truth.anchor ? truth.anchor : found;
    if (!anchor) {
        error = name + ": anchor: not found from the colours and not given";
        return false;
    }
    anchors_[name] = *anchor;
    const auto at = [&anchor](Point offset) {
        return Point{anchor->x + offset.x, anchor->y + offset.y};
    };

    if (truth.kind == ScreenKind::ButtonScreen) {
        AddTemplate(kButtonScreenCorner, picture, at(kButtonScreenCornerAt));
        if (truth.buttonShown) {
            AddTemplate(kYellowButton, picture, at(kYellowButtonAt));
        }
        return true;
    }
    if (truth.kind != ScreenKind::Table) {
        error = name + ": screen: neither the table nor the button screen";
        return false;
    }
    struct Look {
        const char* name;
        int id;
        Point at;
    };
    constexpr Look kLooks[] = {{"157", kTableCorner, kCornerAt},
                               {"175", kTableFrameCorner, kFrameCornerAt},
                               {"998", kAnchorBar1, kBar1At},
                               {"997", kAnchorBar2, kBar2At},
                               {"996", kAnchorBar3, kBar3At}};
    for (const Look& look : kLooks) {
        if (truth.anchorLook == look.name) {
            AddTemplate(look.id, picture, at(look.at));
        }
    }
    if (truth.disc) {
        AddTemplate(kTableDisc, picture, at(kDiscAt));
    }
    if (truth.phase == "bet") {
        AddTemplate(kBetPerLineStrip, picture, at(kBetPerLineAt));
        AddTemplate(kBetMaxStrip, picture, at(kBetMaxAt));
        AddTemplate(kDealLabel, picture, at(kLabelAt));
    } else if (truth.phase == "draw") {
        AddTemplate(kDrawLabel, picture, at(kLabelAt));
    } else if (truth.phase == "prompt") {
        AddTemplate(truth.promptLook == 2 ? kPromptEdgePale : kPromptEdge, picture,
                    at(truth.promptLook == 2 ? kPromptPaleAt : kPromptAt));
    } else if (truth.phase == "pick") {
        AddTemplate(kPickBanner, picture, at(kBannerAt));
    }
    for (std::size_t i = 0; i < truth.hiddenTargets.size() && i < 16; ++i) {
        if (truth.hiddenTargets[i]) {
            const std::size_t q = i / 4;
            AddTemplate(kPickTarget, picture, at({kTargetColumns[q][i % 4], kTargetRows[q]}));
            break;
        }
    }

    recog::TextRecog reader(capture);
    reader.Init(window, anchor->x, anchor->y, 0);
    if (truth.tokens >= 0) {
        const std::string text = std::to_string(truth.tokens);
        if (!AddGlyphs(kTokenDigits,
                       reader.GlyphSignatures(TokenRect(*anchor), kTokenText, kBlack,
                                              kTokenTolerance, 1, true),
                       text, name + ": tokens", error)) {
            return false;
        }
    }
    if (truth.bet > 0) {
        if (!AddGlyphs(
                kBetDigits,
                reader.GlyphSignatures(BetRect(*anchor), kBetText, kBlack, kBetTolerance, 1, true),
                std::to_string(truth.bet), name + ": bet", error)) {
            return false;
        }
    }
    for (std::size_t k = 0; k < truth.cards.size() && k < 5; ++k) {
        const CaptureTruth::Card& card = truth.cards[k];
        const int left = CardLeft(*anchor, static_cast<int>(k));
        const std::string where = name + ": card " + std::to_string(k + 1);
        if (card.back) {
            continue;
        }
        if (card.held) {
            AddTemplate(truth.heldLook == 2 ? kHeldMarkerPale : kHeldMarker, picture,
                        {left + kHeldAt.x, anchor->y + kHeldAt.y});
        }
        if (card.wild) {
            if (card.wildW) {
                AddTemplate(kWildMarker, picture, {left + kWildAt.x, anchor->y + kWildAt.y});
            }
            continue;
        }
        for (const SuitPlace& place : kSuitPlaces) {
            if (place.style == card.style && place.suit == card.suit) {
                AddTemplate(place.templateId, picture, {left + place.at.x, anchor->y + place.at.y});
            }
        }
        const bool red = card.suit == 'H' || card.suit == 'D';
        const auto signatures = reader.GlyphSignatures(RankRect(*anchor, static_cast<int>(k)),
                                                       red ? kRankRed : kRankBlack, kCardWhite,
                                                       kRankTolerance, 1, true);
        if (!AddGlyphs(kRankGlyphs, signatures, RankText(card.rank, signatures.size()),
                       where + " rank", error)) {
            return false;
        }
    }
    return true;
}

CalibrationSet Calibrator::Build(int runTolerance, int rowTolerance) const {
    CalibrationSet set;
    set.templates = templates_;
    for (const auto& [setId, glyphs] : glyphs_) {
        if (glyphs.empty()) {
            continue;
        }
        GlyphSetEntries entries = {setId, runTolerance, rowTolerance};
        for (const Glyph& glyph : glyphs) {
            entries.insert(entries.end(), glyph.signature.begin(), glyph.signature.end());
            entries.push_back(recog::CharacterCode(glyph.character).value_or(recog::kZeroCode));
        }
        entries.push_back(recog::kSectionEnd);
        set.glyphSets.push_back(std::move(entries));
    }
    return set;
}

std::vector<int> Calibrator::MissingTemplates() const {
    std::vector<int> missing;
    for (int id : CalibrationTemplateIds()) {
        if (templates_.count(id) == 0) {
            missing.push_back(id);
        }
    }
    return missing;
}

std::vector<std::string> Calibrator::MissingGlyphs() const {
    struct Wanted {
        int setId;
        const char* characters;
    };
    constexpr Wanted kWanted[] = {
        {kTokenDigits, "0123456789"}, {kRankGlyphs, "23456789TJQKA"}, {kBetDigits, "123"}};
    std::vector<std::string> missing;
    for (const Wanted& wanted : kWanted) {
        std::set<char> seen;
        if (const auto it = glyphs_.find(wanted.setId); it != glyphs_.end()) {
            for (const Glyph& glyph : it->second) {
                seen.insert(glyph.character);
            }
        }
        std::string lacking;
        for (const char* c = wanted.characters; *c != '\0'; ++c) {
            if (seen.count(*c) == 0) {
                lacking += *c;
            }
        }
        if (!lacking.empty()) {
            missing.push_back("set " + std::to_string(wanted.setId) + " lacks " + lacking);
        }
    }
    return missing;
}

}  // namespace screen
