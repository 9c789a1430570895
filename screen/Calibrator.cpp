#include "screen/Calibrator.h"

#include <algorithm>
#include <set>

#include "recog/GlyphSignature.h"
#include "recog/TextRecog.h"
#include "screen/ReaderGeometry.h"
#include "image/Capture.h"
#include "image/TemplateSearch.h"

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

struct LandmarkLook {
    const char* name;
    int id;
    Point at;
};
constexpr LandmarkLook kLandmarkLooks[] = {{"157", kTableCorner, kCornerAt},
                                           {"175", kTableFrameCorner, kFrameCornerAt},
                                           {"998", kAnchorBar1, kBar1At},
                                           {"997", kAnchorBar2, kBar2At},
                                           {"996", kAnchorBar3, kBar3At}};

/// Where the landmark is looked for around the anchor, left of the bet box (which starts six
/// pixels right of and below the anchor) and between the orange line above and the bottom of
/// the tallest bar: the largest landmark, the table corner, ends seven pixels from the anchor.
constexpr int kLandmarkAreaLeft = -12;
constexpr int kLandmarkAreaRight = 7;
constexpr int kLandmarkAreaTop = -14;
constexpr int kLandmarkAreaBottom = 14;
constexpr Point kBetBoxFromAnchor{6, 6};
/// A pixel within this of a ground colour (per channel) is ground.
constexpr int kGroundTolerance = 6;
/// Ground colours kept at most: a ring of more colours than this is no plain ground.
constexpr std::size_t kMaxGroundColours = 16;
/// The reader matches suit pictures, held markers and prompts with this tolerance.
constexpr int kLookTolerance = 25;
/// Half the side of the area searched around a click on the button screen: a click up to ten
/// pixels from the box's corner leaves the area's top row and left column outside the box.
constexpr int kClickReach = 12;

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
};

std::optional<Bgr> PixelAt(const CxImage& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) {
        return std::nullopt;
    }
    const std::uint8_t* pixel = picture.RowPointer(picture.Height() - 1 - y) + 3 * x;
    return Bgr{pixel[0], pixel[1], pixel[2]};
}

bool Near(const Bgr& a, const Bgr& b) {
    return std::abs(a.blue - b.blue) <= kGroundTolerance &&
           std::abs(a.green - b.green) <= kGroundTolerance &&
           std::abs(a.red - b.red) <= kGroundTolerance;
}

/// The colours of the ground, taken from pixels known to lie outside what is looked for.
class Ground {
public:
    void Add(const CxImage& picture, int x, int y) {
        const std::optional<Bgr> pixel = PixelAt(picture, x, y);
        if (!pixel || IsGround(*pixel) || colours_.size() >= kMaxGroundColours) {
            return;
        }
        colours_.push_back(*pixel);
    }
    bool IsGround(const Bgr& pixel) const {
        return std::any_of(colours_.begin(), colours_.end(),
                           [&pixel](const Bgr& colour) { return Near(colour, pixel); });
    }
    bool Empty() const { return colours_.empty(); }

private:
    std::vector<Bgr> colours_;
};

/// Inclusive bounds of the pixels drawn over the ground.
struct Extent {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool Empty() const { return right < left; }
    void Add(int x, int y) {
        if (Empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    bool Within(const Extent& other) const {
        return left >= other.left && right <= other.right && top >= other.top &&
               bottom <= other.bottom;
    }
    bool operator==(const Extent&) const = default;
};

Extent PlaceOf(int id, Point at) {
    const CxImage* builtIn = BuiltInTemplate(id);
    if (builtIn == nullptr) {
        return {};
    }
    return {at.x, at.y, at.x + builtIn->Width() - 1, at.y + builtIn->Height() - 1};
}

/// The landmark drawn at the anchor, from the extent of what differs from the panel around
/// it: the look whose place is exactly that extent, else the smallest place holding it when
/// the places holding it nest. Nothing when nothing is drawn or no look fits.
const LandmarkLook* LandmarkAt(const CxImage& picture, Point anchor) {
    const auto excluded = [](int dx, int dy) {
        return dx >= kBetBoxFromAnchor.x && dy >= kBetBoxFromAnchor.y;
    };
    Ground ground;
    for (int dx = kLandmarkAreaLeft; dx <= kLandmarkAreaRight; ++dx) {
        for (int dy : {kLandmarkAreaTop, kLandmarkAreaBottom}) {
            if (!excluded(dx, dy)) {
                ground.Add(picture, anchor.x + dx, anchor.y + dy);
            }
        }
    }
    for (int dy = kLandmarkAreaTop; dy <= kLandmarkAreaBottom; ++dy) {
        ground.Add(picture, anchor.x + kLandmarkAreaLeft, anchor.y + dy);
    }
    if (ground.Empty()) {
        return nullptr;
    }
    Extent drawn;
    for (int dy = kLandmarkAreaTop + 1; dy < kLandmarkAreaBottom; ++dy) {
        for (int dx = kLandmarkAreaLeft + 1; dx <= kLandmarkAreaRight; ++dx) {
            const std::optional<Bgr> pixel = PixelAt(picture, anchor.x + dx, anchor.y + dy);
            if (pixel && !excluded(dx, dy) && !ground.IsGround(*pixel)) {
                drawn.Add(dx, dy);
            }
        }
    }
    if (drawn.Empty()) {
        return nullptr;
    }
    std::vector<std::pair<const LandmarkLook*, Extent>> holding;
    for (const LandmarkLook& look : kLandmarkLooks) {
        const Extent place = PlaceOf(look.id, look.at);
        if (place == drawn) {
            return &look;
        }
        if (!place.Empty() && drawn.Within(place)) {
            holding.emplace_back(&look, place);
        }
    }
    const auto smallest = std::min_element(holding.begin(), holding.end(), [](auto& a, auto& b) {
        return (a.second.right - a.second.left + 1) * (a.second.bottom - a.second.top + 1) <
               (b.second.right - b.second.left + 1) * (b.second.bottom - b.second.top + 1);
    });
    if (smallest == holding.end()) {
        return nullptr;
    }
    for (const auto& [look, place] : holding) {
        if (!smallest->second.Within(place)) {
            return nullptr;  // two places hold it and neither holds the other
        }
    }
    return smallest->first;
}

/// Whether anything is drawn at a place: a quarter of its pixels or more differ from the
/// ground in a ring around it, far enough out to miss a border the game draws around the
/// part the reader matches (the disc's picture is drawn two pixels larger on every side).
bool DrawnAt(const CxImage& picture, const Extent& place) {
    if (place.Empty()) {
        return false;
    }
    constexpr int kRing = 6;
    Ground ground;
    for (int x = place.left - kRing; x <= place.right + kRing; ++x) {
        ground.Add(picture, x, place.top - kRing);
        ground.Add(picture, x, place.bottom + kRing);
    }
    for (int y = place.top - kRing; y <= place.bottom + kRing; ++y) {
        ground.Add(picture, place.left - kRing, y);
        ground.Add(picture, place.right + kRing, y);
    }
    if (ground.Empty()) {
        return false;
    }
    int drawn = 0;
    for (int y = place.top; y <= place.bottom; ++y) {
        for (int x = place.left; x <= place.right; ++x) {
            const std::optional<Bgr> pixel = PixelAt(picture, x, y);
            drawn += pixel && !ground.IsGround(*pixel) ? 1 : 0;
        }
    }
    const int area = (place.right - place.left + 1) * (place.bottom - place.top + 1);
    return 4 * drawn >= area;
}

bool SamePixels(const CxImage& a, const CxImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int row = 0; row < a.Height(); ++row) {
        if (!std::equal(a.RowPointer(row), a.RowPointer(row) + 3 * a.Width(), b.RowPointer(row))) {
            return false;
        }
    }
    return true;
}

/// The pick board's hidden targets: the largest group of two or more places whose cuts are
/// equal pixel for pixel (revealed targets each show their own prize). Empty when no two are.
std::vector<bool> HiddenTargetsAt(const CxImage& picture, Point anchor) {
    std::vector<CxImage> cuts(16);
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t q = i / 4;
        const Extent place =
            PlaceOf(kPickTarget, {anchor.x + kTargetColumns[q][i % 4], anchor.y + kTargetRows[q]});
        if (place.Empty() ||
            !CropBitmap(picture, {place.left, place.top, place.right, place.bottom}, cuts[i])) {
            return {};
        }
    }
    std::vector<bool> best;
    std::size_t bestCount = 1;
    for (std::size_t i = 0; i < 16; ++i) {
        std::vector<bool> group(16, false);
        std::size_t count = 0;
        for (std::size_t j = 0; j < 16; ++j) {
            if (SamePixels(cuts[i], cuts[j])) {
                group[j] = true;
                ++count;
            }
        }
        if (count > bestCount) {
            best = std::move(group);
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

std::optional<Point> ButtonScreenAnchorNear(const CxImage& picture, Point click) {
    if (!picture.IsValid() || picture.HasPalette() || picture.BitsPerPixel() != 24) {
        return std::nullopt;
    }
    const CxImage* corner = BuiltInTemplate(kButtonScreenCorner);
    if (corner == nullptr) {
        return std::nullopt;
    }
    // The area reaches past the whole corner picture right of and below the farthest corner
    // a click may be near: a rounded corner draws its top and left edges only away from it.
    const int left = std::max(click.x - kClickReach, 0);
    const int top = std::max(click.y - kClickReach, 0);
    const int right = std::min(click.x + kClickReach + corner->Width(), picture.Width() - 1);
    const int bottom = std::min(click.y + kClickReach + corner->Height(), picture.Height() - 1);
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    // The box lies right of and below its corner, so the area's top row and left column,
    // farther from the click than the corner may be, show only what is around the box.
    Ground ground;
    for (int x = left; x <= right; ++x) {
        ground.Add(picture, x, top);
    }
    for (int y = top; y <= bottom; ++y) {
        ground.Add(picture, left, y);
    }
    Extent drawn;
    for (int y = top + 1; y <= bottom; ++y) {
        for (int x = left + 1; x <= right; ++x) {
            const std::optional<Bgr> pixel = PixelAt(picture, x, y);
            if (pixel && !ground.IsGround(*pixel)) {
                drawn.Add(x, y);
            }
        }
    }
    if (drawn.Empty()) {
        return std::nullopt;
    }
    return Point{drawn.left - kButtonScreenCornerAt.x, drawn.top - kButtonScreenCornerAt.y};
}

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

bool Calibrator::AddTemplate(int id, const CxImage& picture, Point topLeft) {
    if (templates_.count(id) != 0) {
        return false;  // the first capture that shows it
    }
    const CxImage* builtIn = BuiltInTemplate(id);
    CxImage cut;
    if (builtIn != nullptr && CropBitmap(picture,
                                         {topLeft.x, topLeft.y, topLeft.x + builtIn->Width() - 1,
                                          topLeft.y + builtIn->Height() - 1},
                                         cut)) {
        templates_.emplace(id, std::move(cut));
        return true;
    }
    return false;
}

bool Calibrator::MatchesLearnt(int id, const CxImage& picture, Point topLeft) const {
    const auto learnt = templates_.find(id);
    if (learnt == templates_.end()) {
        return false;
    }
    const CxImage& templ = learnt->second;
    CxImage cut;
    if (!CropBitmap(
            picture,
            {topLeft.x, topLeft.y, topLeft.x + templ.Width() - 1, topLeft.y + templ.Height() - 1},
            cut)) {
        return false;
    }
    ScopedMatcherTolerance tolerance(kLookTolerance);
    Point at{};
    return MatchTemplate(cut, templ, at);
}

std::vector<char> Calibrator::GlyphCharacters(int setId) const {
    std::vector<char> characters;
    if (const auto it = glyphs_.find(setId); it != glyphs_.end()) {
        for (const Glyph& glyph : it->second) {
            characters.push_back(glyph.character);
        }
    }
    return characters;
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
    CaptureFindings findings;
    findings.anchorFromColours = !truth.anchor.has_value();
    const auto learn = [&](int id, Point topLeft) {
        if (AddTemplate(id, picture, topLeft)) {
            findings.newTemplates.push_back(id);
        }
    };

    if (truth.kind == ScreenKind::ButtonScreen) {
        learn(kButtonScreenCorner, at(kButtonScreenCornerAt));
        if (truth.buttonShown) {
            learn(kYellowButton, at(kYellowButtonAt));
        }
        findings_[name] = std::move(findings);
        return true;
    }
    if (truth.kind != ScreenKind::Table) {
        error = name + ": screen: neither the table nor the button screen";
        return false;
    }
    const LandmarkLook* landmark = nullptr;
    if (truth.looksGiven) {
        for (const LandmarkLook& look : kLandmarkLooks) {
            if (truth.anchorLook == look.name) {
                landmark = &look;
            }
        }
        findings.disc = truth.disc;
    } else {
        landmark = LandmarkAt(picture, *anchor);
        findings.disc = DrawnAt(picture, PlaceOf(kTableDisc, at(kDiscAt)));
    }
    if (landmark != nullptr) {
        findings.anchorLook = landmark->name;
        learn(landmark->id, at(landmark->at));
    }
    if (findings.disc) {
        learn(kTableDisc, at(kDiscAt));
    }
    if (truth.phase == "bet") {
        learn(kBetPerLineStrip, at(kBetPerLineAt));
        learn(kBetMaxStrip, at(kBetMaxAt));
        learn(kDealLabel, at(kLabelAt));
    } else if (truth.phase == "draw") {
        learn(kDrawLabel, at(kLabelAt));
    } else if (truth.phase == "prompt") {
        // The first prompt seen is the game's usual one; one that the reader would not take
        // for it is the pale one.
        findings.promptLook = truth.promptLook;
        if (!truth.looksGiven) {
            findings.promptLook = templates_.count(kPromptEdge) == 0 ||
                                          MatchesLearnt(kPromptEdge, picture, at(kPromptAt))
                                      ? 1
                                      : 2;
        }
        learn(findings.promptLook == 2 ? kPromptEdgePale : kPromptEdge,
              at(findings.promptLook == 2 ? kPromptPaleAt : kPromptAt));
    } else if (truth.phase == "pick") {
        learn(kPickBanner, at(kBannerAt));
    }
    std::vector<bool> hidden = truth.hiddenTargets;
    if (!truth.looksGiven) {
        hidden = truth.phase == "pick" ? HiddenTargetsAt(picture, *anchor) : std::vector<bool>{};
    }
    findings.hiddenTargets = static_cast<int>(std::count(hidden.begin(), hidden.end(), true));
    for (std::size_t i = 0; i < hidden.size() && i < 16; ++i) {
        if (hidden[i]) {
            const std::size_t q = i / 4;
            learn(kPickTarget, at({kTargetColumns[q][i % 4], kTargetRows[q]}));
            break;
        }
    }

    std::map<int, std::size_t> glyphsBefore;
    for (const auto& [setId, glyphs] : glyphs_) {
        glyphsBefore[setId] = glyphs.size();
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
        const auto onCard = [&](Point offset) {
            return Point{left + offset.x, anchor->y + offset.y};
        };
        findings.styles.push_back(0);
        if (card.back) {
            continue;
        }
        if (card.held) {
            // The first held marker seen is the usual one; one the reader would not take for
            // it is the pale one.
            int look = truth.heldLook;
            if (!truth.looksGiven) {
                look = templates_.count(kHeldMarker) == 0 ||
                               MatchesLearnt(kHeldMarker, picture, onCard(kHeldAt))
                           ? 1
                           : 2;
            }
            if (findings.heldLook == 0) {
                findings.heldLook = look;
            }
            learn(look == 2 ? kHeldMarkerPale : kHeldMarker, onCard(kHeldAt));
        }
        if (card.wild) {
            if (card.wildW) {
                learn(kWildMarker, onCard(kWildAt));
            }
            continue;
        }
        const auto placeOf = [&card](int style) -> const SuitPlace* {
            for (const SuitPlace& place : kSuitPlaces) {
                if (place.style == style && place.suit == card.suit) {
                    return &place;
                }
            }
            return nullptr;
        };
        int style = card.style;
        if (!truth.looksGiven) {
            // The first face a suit is seen on is the first face; a suit picture the reader
            // would not take for it is the second face's.
            const SuitPlace* first = placeOf(1);
            style = first == nullptr || templates_.count(first->templateId) == 0 ||
                            MatchesLearnt(first->templateId, picture, onCard(first->at))
                        ? 1
                        : 2;
        }
        findings.styles.back() = style;
        if (const SuitPlace* place = placeOf(style)) {
            learn(place->templateId, onCard(place->at));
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
    for (const auto& [setId, glyphs] : glyphs_) {
        const std::size_t added = glyphs.size() - glyphsBefore[setId];
        if (added > 0) {
            findings.newGlyphs[setId] = static_cast<int>(added);
        }
    }
    findings_[name] = std::move(findings);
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
