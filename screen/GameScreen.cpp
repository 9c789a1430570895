#include "screen/GameScreen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "input/WindowPoints.h"
#include "input/WindowPlacement.h"
#include "screen/ReaderGeometry.h"
#include "screen/WindowDiscovery.h"
#include "image/Capture.h"
#include "image/TemplateSearch.h"

namespace screen {

namespace {

using platform::Point;
using platform::Rect;

/// Browsers that take Control+0 as "reset zoom", matched without regard to case against both
/// parts of WM_CLASS: first the Windows class names, then the X11 names of the same browsers
/// (Firefox's instance is "Navigator", its class "firefox" or "Firefox-esr").
constexpr std::string_view kZoomResetClasses[] = {
    "IEFrame", "Chrome_WidgetWin_1", "MozillaWindowClass", "chromium",       "google-chrome",
    "firefox", "firefox-esr",        "navigator",          "microsoft-edge",
};
constexpr std::string_view kEdgeFrameClass = "ApplicationFrameWindow";

constexpr Rect kUnusedElement{0, 10, 0, 10};

using namespace geometry;

constexpr Colour kWildGreen = MakeColour(38, 119, 5);
constexpr int kWildGreenTolerance = 5;
constexpr int kWildGreenMinPixels = 5;

constexpr Point kDiscToAnchor{222, 307};

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lowered;
}

/// Whether a class or instance name, read up to kMaxClassChars, names a browser of the list.
bool IsZoomResetBrowser(std::string name) {
    if (name.size() > kMaxClassChars) {
        name.resize(kMaxClassChars);
    }
    const std::string lowered = Lowered(name);
    for (std::string_view fragment : kZoomResetClasses) {
        if (lowered.find(Lowered(fragment)) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

GameScreen::GameScreen(Dependencies deps)
    : desktop_(deps.desktop),
      clock_(deps.clock),
      mouse_(deps.mouse),
      settings_(deps.settings),
      playState_(deps.playState),
      readings_(deps.readings),
      engineClickPoint_(std::move(deps.engineClickPoint)),
      random_(std::move(deps.random)),
      capture_(deps.desktop),
      textReader_(capture_) {
    elements_.fill(kUnusedElement);
}

// --- game window (discovery) ---------------------------------------------------------------

bool GameScreen::FindGameWindow() {
    gameWindow_ = platform::kNoWindow;
    const platform::WindowId desktopWindow = desktop_.DesktopWindow();
    if (rememberedWindow_ != platform::kNoWindow && desktop_.IsWindow(rememberedWindow_) &&
        desktop_.IsVisible(rememberedWindow_) && !desktop_.IsMinimised(rememberedWindow_) &&
        rememberedWindow_ != desktopWindow) {
        gameWindow_ = rememberedWindow_;
        return true;
    }
    const bool haveAnchor = anchor_.x != 0 || anchor_.y != 0;
    for (platform::WindowId candidate : CandidateWindows(desktop_)) {
        if (candidate == playState_.mainWindow || candidate == desktopWindow ||
            gameWindow_ != platform::kNoWindow) {
            continue;
        }
        gameWindow_ = candidate;
        if (haveAnchor && rememberedWindow_ == platform::kNoWindow) {
            // The anchor's screen point must really belong to this window, not to one that
            // covers it.
            const Point onScreen = input::WindowToScreen(desktop_, candidate, anchor_);
            const platform::WindowId hit =
                input::TopLevelAncestor(desktop_, desktop_.WindowAt(onScreen));
            if (hit == candidate) {
                rememberedWindow_ = candidate;
            }
        }
        if (haveAnchor && rememberedWindow_ != candidate) {
            rememberedWindow_ = platform::kNoWindow;
            gameWindow_ = platform::kNoWindow;
            return false;
        }
    }
    return gameWindow_ != platform::kNoWindow;
}

bool GameScreen::IsGameForeground() const {
    return IsAreaLocated() && desktop_.Foreground() == gameWindow_;
}

void GameScreen::BringGameToFront() {
    if (gameWindow_ != platform::kNoWindow) {
        desktop_.BringToFront(gameWindow_);
    }
}

// --- game area (location) ------------------------------------------------------------------

Rect GameScreen::SearchRect(int phase, int width, int height, Point lastFound) {
    const int halfW = width / 2;
    const int halfH = height / 2;
    switch (phase) {
        case 1: return {0, 0, halfW, halfH};
        case 2: return {halfW, 0, width, halfH};
        case 3: return {0, halfH, halfW, height};
        case 4: return {halfW, halfH, width, height};
        case 5: return {halfW - 30, 0, halfW + 30, height};
        case 6: return {0, halfH - 30, width, halfH + 30};
        default:
            return {lastFound.x - 25, lastFound.y - 25, lastFound.x + 25, lastFound.y + 25};
    }
}

bool GameScreen::LocateGameArea() {
    if (mouse_.IsMouseButtonDown(false)) {
        return locked_;  // the user is using the mouse: nothing is captured or scanned
    }
    if (!FindGameWindow()) {
        locked_ = false;
        anchor_ = {};
        return false;
    }
    const auto outer = desktop_.OuterRect(gameWindow_);
    if (!outer) {
        // Gone between the choice and now: the next tick chooses again.
        gameWindow_ = platform::kNoWindow;
        locked_ = false;
        anchor_ = {};
        return false;
    }
    if (outer->Width() != previousRect_.Width() || outer->Height() != previousRect_.Height()) {
        locked_ = false;  // a resize moves the layout; a plain move does not
    }
    previousRect_ = *outer;

    if (!zoomStampTaken_) {
        zoomStampTaken_ = true;
        zoomStampMs_ = clock_.TickCountMs();
    }
    if (gameWindow_ != lastWindowSeen_) {
        locked_ = false;
        if (gameWindow_ != platform::kNoWindow) {
            zoomResetPending_ = true;
            zoomStampMs_ = clock_.TickCountMs();
        }
    }
    ResetZoomIfDue();
    lastWindowSeen_ = gameWindow_;

    scanPhase_ += 1;
    if (scanPhase_ >= 7) {
        scanPhase_ = 1;
    }
    if (locked_) {
        scanPhase_ = 7;
    }
    const Rect searchRect = SearchRect(scanPhase_, outer->Width(), outer->Height(), lastFound_);

    RefreshWindowCapture(capture_, gameWindow_);
    if (LocateInRect(searchRect, outer->Width())) {
        SetMatcherTolerance(0);
        locked_ = true;
        return true;
    }
    anchor_ = {};
    locked_ = false;
    SetMatcherTolerance(0);
    return false;
}

ScreenKind ScreenKindAfterBar(ScreenKind previous) {
    return previous == ScreenKind::ButtonScreen ? ScreenKind::Table : previous;
}

bool GameScreen::LocateInRect(const Rect& searchRect, int windowWidth) {
    SetMatcherTolerance(35);
    leftThird_ = false;
    for (int bar : {kAnchorBar1, kAnchorBar2, kAnchorBar3}) {
        Point found{};
        if (FindTemplate(capture_, gameWindow_, bar, found, searchRect)) {
            lastFound_ = found;
            if (ConfirmAnchorBar(found)) {
                leftThird_ = found.x < windowWidth / 3;
                landmark_ = {bar, 35, found, true};
                anchor_ = found;
                SetElementRects();
                screenKind_ = ScreenKindAfterBar(screenKind_);
                return true;
            }
            break;
        }
    }

    SetMatcherTolerance(25);
    struct Landmark {
        int templateId;
        ScreenKind kind;
        Point toAnchor;
    };
    constexpr Landmark kLandmarks[] = {
        {kTableCorner, ScreenKind::Table, {0, 0}},
        {kTableFrameCorner, ScreenKind::Table, {0, 0}},
        {kButtonScreenCorner, ScreenKind::ButtonScreen, {0, 0}},
        {kTableDisc, ScreenKind::Table, kDiscToAnchor},
    };
    for (const Landmark& landmark : kLandmarks) {
        Point found{};
        if (FindTemplate(capture_, gameWindow_, landmark.templateId, found, searchRect)) {
            lastFound_ = found;
            landmark_ = {landmark.templateId, 25, found, true};
            anchor_ = {found.x + landmark.toAnchor.x, found.y + landmark.toAnchor.y};
            SetElementRects();
            screenKind_ = landmark.kind;
            return true;
        }
    }
    return false;
}

bool GameScreen::ConfirmAnchorBar(Point p) {
    const Rect panel = BarPanelRect(p);
    const bool dark =
        CountColour(capture_, gameWindow_, kPanelDark, panel, kDarkTolerance) >= kDarkMinPixels ||
        CountColour(capture_, gameWindow_, kBlack, panel, kDarkTolerance) >= kDarkMinPixels;
    if (!dark) {
        return false;
    }
    const Rect below = BarOrangeBelowRect(p);
    const Rect above = BarOrangeAboveRect(p);
    return CountColour(capture_, gameWindow_, kBarOrange, below, kOrangeTolerance) >=
               kOrangeMinPixels ||
           CountColour(capture_, gameWindow_, kBarOrange, above, kOrangeTolerance) >=
               kOrangeMinPixels;
}

void GameScreen::ResetZoomIfDue() {
    if (!zoomResetPending_ || desktop_.Foreground() != gameWindow_ ||
        clock_.TickCountMs() - zoomStampMs_ < kZoomResetDelayMs) {
        return;
    }
    zoomResetPending_ = false;
    std::string className = desktop_.ClassName(gameWindow_);
    if (className.size() > kMaxClassChars) {
        className.resize(kMaxClassChars);
    }
    const bool browser = IsZoomResetBrowser(className) ||
                         IsZoomResetBrowser(desktop_.InstanceName(gameWindow_)) ||
                         (className.find(kEdgeFrameClass) != std::string::npos &&
                          FindChildByTitle(desktop_, gameWindow_, {"Microsoft Edge"}, {}, false) !=
                              platform::kNoWindow);
    if (browser) {
        desktop_.SendKey(platform::Key::Control, true);
        desktop_.SendKey(platform::Key::Digit0, true);
        desktop_.SendKey(platform::Key::Digit0, false);
        desktop_.SendKey(platform::Key::Control, false);
    }
}

void GameScreen::SetElementRects() {
    elements_.fill(kUnusedElement);
    const int x = anchor_.x;
    const int y = anchor_.y;
    Element(SpareButton) = {x - 130, y + 324, x - 84, y + 365};
    Element(DialogButton) = {x + 90, y + 117, x + 310, y + 209};
    Element(PromptButton) = {x - 102, y - 179, x + 146, y + 37};
    Element(PlayAgain) = {x - 130, y + 324, x - 84, y + 365};
    Element(DealButton) = {x + 174, y - 5, x + 254, y + 47};
    Element(DrawButton) = {x + 174, y - 5, x + 254, y + 47};
    Element(BetMaxButton) = {x + 106, y - 5, x + 160, y + 45};
    Element(BetPerLineButton) = {x + 39, y - 6, x + 95, y + 48};
    Element(PickPhaseBanner) = {x - 49, y - 80, x + 6, y - 50};
    readings_.anchor = anchor_;
    readings_.dealDrawPoint = input::RectCentre(Element(DealButton));
    readings_.betMaxPoint = input::RectCentre(Element(BetMaxButton));
    readings_.betPerLinePoint = input::RectCentre(Element(BetPerLineButton));
}

// --- reading -------------------------------------------------------------------------------

int GameScreen::NextQuadrant() {
    return (random_ ? random_() : 0) % 4 + 1;
}

GameStateString GameScreen::ReadGameState() {
    if (pickQuadrant_ == 0) {
        pickQuadrant_ = NextQuadrant();
    }
    if (!LocateGameArea()) {
        return GameStateString();
    }
    state_.EnsureCreated();
    if (mouse_.IsMouseButtonDown(false)) {
        return state_.Copy();
    }
    const int x = anchor_.x;
    const int y = anchor_.y;
    // Keep our own window off the token counter, the cards and every click target, so it
    // never hides what must be read nor takes a click meant for the game.
    if (playState_.mainWindow != platform::kNoWindow) {
        input::KeepWindowOffTargets(desktop_, playState_.mainWindow, gameWindow_, KeepOffRects());
    }
    DetectElements(state_);
    const GameStateString state = state_.Copy();
    if (screenKind_ == ScreenKind::Table) {
        if (state.IsShown(PickPhaseBanner)) {
            CollectPickTargets(PickQuadrantRect(pickQuadrant_, anchor_));
            CaptureGameSnapshot({x - 285, y - 271, x + 245, y - 81});
        } else {
            readings_.pickTargets.clear();
            pickQuadrant_ = NextQuadrant();
            ReadCards();
            readings_.betPerLine = ReadBetPerLine();
            CaptureGameSnapshot({x - 180, y - 152, x + 258, y + 49});
        }
    }
    SnapshotElements(state);
    return state;
}

bool GameScreen::Detect(int templateId, int tolerance, const Rect& rect, Point* found) {
    SetMatcherTolerance(tolerance);
    Point point{};
    const bool shown = FindTemplate(capture_, gameWindow_, templateId, point, rect);
    SetMatcherTolerance(0);
    if (shown && found != nullptr) {
        *found = point;
    }
    return shown;
}

bool GameScreen::DetectTarget(int id, int templateId, int tolerance, const Rect& rect,
                              Point* found) {
    Point point{};
    const bool shown = Detect(templateId, tolerance, rect, &point);
    if (shown) {
        sightings_.at(static_cast<std::size_t>(id)) = {templateId, tolerance, point, true};
        if (found != nullptr) {
            *found = point;
        }
    }
    return shown;
}

void GameScreen::DetectElements(PersistentGameState& state) {
    sightings_.fill({});
    if (screenKind_ == ScreenKind::ButtonScreen) {
        Point p{};
        const bool shown = DetectTarget(DialogButton, kYellowButton, 25, Element(DialogButton), &p);
        if (shown) {
            Element(DialogButton) = {p.x - 20, p.y - 13, p.x + 101, p.y + 12};
            Element(SpareButton) = Element(DialogButton);
            sightings_.at(SpareButton) = sightings_.at(DialogButton);
        }
        state.Set(DialogButton, shown);
        return;
    }
    if (screenKind_ != ScreenKind::Table) {
        return;
    }
    state.Set(PickPhaseBanner, Detect(kPickBanner, 25, Element(PickPhaseBanner)));
    state.Set(DealButton, DetectTarget(DealButton, kDealLabel, 35, Element(DealButton)));
    state.Set(DrawButton, DetectTarget(DrawButton, kDrawLabel, 35, Element(DrawButton)));
    state.Set(BetMaxButton, DetectTarget(BetMaxButton, kBetMaxStrip, 25, Element(BetMaxButton)));
    state.Set(BetPerLineButton,
              DetectTarget(BetPerLineButton, kBetPerLineStrip, 25, Element(BetPerLineButton)));
    Point p{};
    bool prompt = DetectTarget(PromptButton, kPromptEdge, 25, Element(PromptButton), &p);
    if (prompt) {
        Element(PromptButton) = {p.x - 23, p.y - 3, p.x + 22, p.y + 27};
    } else {
        prompt = DetectTarget(PromptButton, kPromptEdgePale, 25, Element(PromptButton));
    }
    state.Set(PromptButton, prompt);
    state.Set(PlayAgain, state.Copy().IsShown(BetMaxButton));
    sightings_.at(PlayAgain) = sightings_.at(BetMaxButton);
}

void GameScreen::ReadCards() {
    readings_.screenHand.clear();
    const int y = anchor_.y;
    for (int k = 0; k < 5; ++k) {
        const int left = anchor_.x - 178 + kCardSpacing * k;
        engine::card card;
        const Rect rankRect{left, y - 144, left + 22, y - 119};
        card.rank = ReadRank(rankRect, kRankBlack);
        if (card.rank == 0) {
            card.rank = ReadRank(rankRect, kRankRed);
        }
        if (card.rank == 0) {
            card.wild = Detect(kWildMarker, 75, rankRect);
        }
        if (!card.wild) {
            card.wild = CountColour(capture_, gameWindow_, kWildGreen,
                                    {left + 25, y - 144, left + 47, y - 69},
                                    kWildGreenTolerance) >= kWildGreenMinPixels;
        }
        card.x = left + 5;
        card.y = y - 139;
        SetMatcherTolerance(25);
        card.suit = ReadSuit({left, y - 118, left + 21, y - 97});
        card.held = ReadHeld({left + 3, y - 55, left + 62, y - 30});
        SetMatcherTolerance(0);
        readings_.screenHand.push_back(card);
    }
}

int GameScreen::ReadRank(const Rect& rect, Colour textColour) {
    textReader_.Init(gameWindow_, anchor_.x, anchor_.y, kRankGlyphs);
    // The dump mode, when a debug option turned it on, keeps the glyphs no table knows.
    const std::string text = textReader_.ReadText(rect, textColour, kCardWhite,
                                                  !recog::GlyphDumpFolder().empty(), 5, 1, true);
    const int number = recog::TextToInt(text);
    if (number != 0) {
        return number;
    }
    switch (text.empty() ? '\0' : text[0]) {
        case 'K': return engine::kKing;
        case 'Q': return engine::kQueen;
        case 'J': return engine::kJack;
        case 'T': return 10;
        case 'A': return engine::kAce;
        default: return 0;
    }
}

int GameScreen::ReadSuit(const Rect& rect) {
    struct SuitTemplate {
        int templateId;
        int suit;
    };
    constexpr SuitTemplate kSuits[] = {
        {kDiamond, engine::kDiamonds}, {kHeart, engine::kHearts},  {kSpade, engine::kSpades},
        {kClub, engine::kClubs},       {kDiamond2, engine::kDiamonds}, {kHeart2, engine::kHearts},
        {kSpade2, engine::kSpades},    {kClub2, engine::kClubs},
    };
    for (const SuitTemplate& suit : kSuits) {
        Point found{};
        if (FindTemplate(capture_, gameWindow_, suit.templateId, found, rect)) {
            return suit.suit;
        }
    }
    return engine::kSuitUnknown;
}

bool GameScreen::ReadHeld(const Rect& rect) {
    Point found{};
    return FindTemplate(capture_, gameWindow_, kHeldMarker, found, rect) ||
           FindTemplate(capture_, gameWindow_, kHeldMarkerPale, found, rect);
}

int GameScreen::ReadNumber(int glyphSet, const Rect& rect, Colour textColour, Colour backColour,
                           int tolerance) {
    textReader_.Init(gameWindow_, anchor_.x, anchor_.y, glyphSet);
    return recog::TextToInt(textReader_.ReadText(
        rect, textColour, backColour, !recog::GlyphDumpFolder().empty(), tolerance, 1, true));
}

int GameScreen::ReadBetPerLine() {
    const int x = anchor_.x;
    const int y = anchor_.y;
    return ReadNumber(kBetDigits, BetRect({x, y}), kBetText, kBlack, kBetTolerance);
}

int GameScreen::ReadTokens() {
    if (!IsAreaLocated()) {
        return 0;
    }
    const int x = anchor_.x;
    const int y = anchor_.y;
    return ReadNumber(kTokenDigits, TokenRect({x, y}), kTokenText, kBlack, kTokenTolerance);
}

Rect GameScreen::PickQuadrantRect(int quadrant, Point anchor) {
    const int x = anchor.x;
    const int y = anchor.y;
    switch (quadrant) {
        case 1: return {x - 286, y - 278, x - 28, y - 227};
        case 2: return {x - 17, y - 279, x + 242, y - 230};
        case 3: return {x - 282, y - 126, x - 26, y - 80};
        default: return {x - 15, y - 126, x + 244, y - 81};
    }
}

void GameScreen::CollectPickTargets(const Rect& rect) {
    readings_.pickTargets.clear();
    CxImage bitmap;
    if (!CaptureRect(capture_, gameWindow_, rect, bitmap)) {
        return;
    }
    SetMatcherTolerance(0);
    Point p{};
    while (static_cast<int>(readings_.pickTargets.size()) < kMaxPickTargets &&
           FindTemplateInBitmap(bitmap, kPickTarget, p)) {
        readings_.pickTargets.push_back({rect.left + p.x, rect.top + p.y});
        // A green ring around the centre: this occurrence no longer matches.
        DrawFrameOnBitmap(bitmap, {p.x - 1, p.y - 1, p.x + 1, p.y + 1});
    }
}

void GameScreen::CaptureGameSnapshot(const Rect& rect) {
    Snapshot snapshot;
    snapshot.rect = rect;
    if (CaptureRect(capture_, gameWindow_, rect, snapshot.image)) {
        snapshot.serial = ++snapshotSerial_;
        gameSnapshot_ = std::move(snapshot);
    }
}

void GameScreen::SnapshotElements(const GameStateString& state) {
    for (int id = 0; id < kElementCount; ++id) {
        auto& slot = elementSnapshots_.at(static_cast<std::size_t>(id));
        if (slot || !state.IsShown(static_cast<std::size_t>(id))) {
            continue;
        }
        CxImage picture;
        if (CaptureRect(capture_, gameWindow_, Element(id), picture)) {
            slot = std::move(picture);
        }
    }
}

// --- clicking ------------------------------------------------------------------------------

std::vector<Rect> GameScreen::KeepOffRects() const {
    if (!IsAreaLocated()) {
        return {};
    }
    const int x = anchor_.x;
    const int y = anchor_.y;
    std::vector<Rect> rects = {
        {x + 344, y - 370, x + 441, y - 339},                         // token counter
        {x - 178, y - 144, x - 178 + 4 * kCardSpacing + 62, y - 30},  // cards and held marks
        PickQuadrantRect(1, anchor_), PickQuadrantRect(2, anchor_),
        PickQuadrantRect(3, anchor_), PickQuadrantRect(4, anchor_),
    };
    for (int id : {SpareButton, DialogButton, PromptButton, PlayAgain, DealButton, DrawButton,
                   BetMaxButton, BetPerLineButton, PickPhaseBanner}) {
        rects.push_back(ElementRect(id));
    }
    return rects;
}

bool GameScreen::StillThere(const Sighting& sighting) const {
    const CxImage* templ = LoadTemplate(sighting.templateId);
    const Rect& outer = capture_.OuterRect();
    if (templ == nullptr || !sighting.seen) {
        return false;
    }
    // Exactly the template's own rectangle, so the match can only be where it was read.
    const int left = outer.left + sighting.found.x - templ->Width() / 2;
    const int top = outer.top + sighting.found.y - templ->Height() / 2;
    CxImage fresh;
    if (!CaptureWindowRect(desktop_, capture_.Window(),
                           {left, top, left + templ->Width() - 1, top + templ->Height() - 1},
                           fresh)) {
        return false;
    }
    ScopedMatcherTolerance tolerance(sighting.tolerance);
    Point at{};
    return MatchTemplate(fresh, *templ, at);
}

bool GameScreen::LooksAsRead(const Rect& windowRect) const {
    CxImage then;
    if (!CropBitmap(capture_.Image(), windowRect, then)) {
        return false;
    }
    const Rect& outer = capture_.OuterRect();
    CxImage now;
    if (!CaptureWindowRect(desktop_, capture_.Window(),
                           {outer.left + windowRect.left, outer.top + windowRect.top,
                            outer.left + windowRect.right, outer.top + windowRect.bottom},
                           now) ||
        now.Width() != then.Width() || now.Height() != then.Height()) {
        return false;
    }
    for (int y = 0; y < now.Height(); ++y) {
        for (int x = 0; x < now.Width(); ++x) {
            const auto a = now.PixelColor(x, y);
            const auto b = then.PixelColor(x, y);
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) {
                return false;
            }
        }
    }
    return true;
}

bool GameScreen::CardUnderIsRead(const Rect& windowRect) const {
    const std::size_t count = std::min<std::size_t>(readings_.screenHand.size(), 5);
    for (std::size_t k = 0; k < count; ++k) {
        const int left = anchor_.x - 178 + kCardSpacing * static_cast<int>(k);
        const Rect card{left - 3, anchor_.y - 149, left + 64, anchor_.y - 30};
        if (windowRect.left >= card.left && windowRect.right <= card.right &&
            windowRect.top >= card.top && windowRect.bottom <= card.bottom) {
            const engine::card& seen = readings_.screenHand[k];
            return seen.wild ||
                   (seen.rank != engine::kRankUnknown && seen.suit != engine::kSuitUnknown);
        }
    }
    return true;
}

input::ClickRefusal GameScreen::LookAgain(const Rect& windowRect) const {
    if (!StillThere(landmark_)) {
        return input::ClickRefusal::LandmarkLost;
    }
    // The element the click falls on (the whole clicked rectangle inside it) must still show
    // what was detected there: a dialog or banner drawn over it since the reading takes the
    // click.
    bool onSighting = false;
    for (int id = 0; id < kElementCount; ++id) {
        const Sighting& sighting = sightings_.at(static_cast<std::size_t>(id));
        const Rect& element = ElementRect(id);
        if (sighting.seen && windowRect.left >= element.left && windowRect.right <= element.right &&
            windowRect.top >= element.top && windowRect.bottom <= element.bottom) {
            if (!StillThere(sighting)) {
                return input::ClickRefusal::TargetChanged;
            }
            onSighting = true;
        }
    }
    // A point no template was found at (a card, a pick target) must still show the pixels
    // it was read from, for the same reason; a card must also have been read in full by the
    // latest reading, since the decision may rest on an earlier one. In the pick phase the
    // board hides the cards and the point is a pick target, whatever card lies beneath.
    // Cards and pick targets lie on the table only: a reading of the button screen leaves
    // the table's last readings (and the decision made from them) behind, and none of them
    // may be clicked on the screen now shown.
    if (!onSighting && screenKind_ != ScreenKind::Table) {
        return input::ClickRefusal::TargetChanged;
    }
    const bool pickPhase = !readings_.pickTargets.empty();
    if (!onSighting &&
        (!LooksAsRead(windowRect) || (!pickPhase && !CardUnderIsRead(windowRect)))) {
        return input::ClickRefusal::TargetChanged;
    }
    return input::ClickRefusal::Passed;
}

Rect GameScreen::EchoRegion(const Rect& clicked) const {
    const auto inside = [&clicked](const Rect& r) {
        return clicked.left >= r.left && clicked.right <= r.right && clicked.top >= r.top &&
               clicked.bottom <= r.bottom;
    };
    const int x = anchor_.x;
    const int y = anchor_.y;
    for (int id : {DialogButton, PromptButton, DealButton, BetMaxButton, SpareButton}) {
        if (inside(ElementRect(id))) {
            return ElementRect(id);
        }
    }
    if (inside(ElementRect(BetPerLineButton))) {
        // The button itself may not change; the bet it steps does.
        const Rect& button = ElementRect(BetPerLineButton);
        return {std::min(button.left, x + 8), std::min(button.top, y + 8), button.right,
                std::max(button.bottom, y + 33)};
    }
    for (int k = 0; k < 5; ++k) {
        const int left = x - 178 + kCardSpacing * k;
        const Rect card{left - 3, y - 149, left + 64, y - 30};  // the card and its held mark
        if (inside(card)) {
            return card;
        }
    }
    constexpr int kAround = 30;  // a pick target and its surroundings
    return {clicked.left - kAround, clicked.top - kAround, clicked.right + kAround,
            clicked.bottom + kAround};
}

bool GameScreen::AwaitingClickEcho() {
    if (!echo_.pending) {
        return false;
    }
    // A browser paints a little after it takes a click, more so on a busy machine: a frame
    // read in between still shows the button just pressed, and pressing it again would land
    // on whatever the game has put there since.
    // Only the clicked part of the game counts: a window or popup that comes or goes
    // elsewhere over the game is no sign that the game took the click.
    CxImage now;
    const auto bytes = [](const CxImage& image) {
        return static_cast<std::size_t>(image.Stride()) * static_cast<std::size_t>(image.Height());
    };
    const bool same = echo_.window == gameWindow_ &&
                      CropBitmap(capture_.Image(), echo_.region, now) &&
                      echo_.baseline.IsValid() && now.Width() == echo_.baseline.Width() &&
                      now.Height() == echo_.baseline.Height() &&
                      bytes(now) == bytes(echo_.baseline) &&
                      std::equal(now.Bits(), now.Bits() + bytes(now), echo_.baseline.Bits());
    if (same && clock_.TickCountMs() - echo_.sinceMs < kClickEchoWaitMs) {
        return true;
    }
    echo_.pending = false;
    echo_.baseline.Destroy();
    return false;
}

input::ClickBasis GameScreen::ClickBasisFor(const Rect& windowRect) const {
    input::ClickBasis basis;
    // The window the frame was captured of, with its rectangle at that moment: the gate
    // compares both with the window as it is when the button goes down.
    basis.window = capture_.Window() == gameWindow_ ? gameWindow_ : platform::kNoWindow;
    basis.outerRect = capture_.OuterRect();
    basis.confirm = [this, windowRect] { return LookAgain(windowRect); };
    return basis;
}

bool GameScreen::PlayClickTargets(const std::vector<int>& move) {
    // A held button (any of the three) is the click gate's first refusal, so it is counted
    // with the others.
    if (!IsAreaLocated() || move.empty() || AwaitingClickEcho()) {
        return true;
    }
    const std::size_t count = move.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int id = move[i];
        if (!playState_.autoPlay) {
            return true;
        }
        if (id == PlayAgain && !settings_.AlwaysPlayAgain && !playState_.singleMove) {
            return true;
        }
        if (!IsGameForeground()) {
            return true;
        }
        Rect target{};
        bool valid = id >= 0 && id < kElementCount;
        if (id == kEngineClickPoint) {
            const Point p = engineClickPoint_ ? engineClickPoint_() : Point{-1, -1};
            target = {p.x - 3, p.y - 3, p.x + 3, p.y + 3};
        } else if (valid) {
            target = Element(id);
        }
        // Only clicks wholly inside the game window are sent.
        if (valid && input::IsPointInWindow(desktop_, gameWindow_, target.left, target.top) &&
            input::IsPointInWindow(desktop_, gameWindow_, target.right, target.bottom)) {
            const input::ClickRefusal refusal = mouse_.ClickInRect(
                ClickBasisFor(target), target, platform::MouseButton::Left, input::ClickOptions{});
            if (refusal != input::ClickRefusal::Passed) {
                // The rest of the move was worked out from what this click should have done.
                return true;
            }
            echo_.region = EchoRegion(target);
            if (CropBitmap(capture_.Image(), echo_.region, echo_.baseline)) {
                echo_.pending = true;
                echo_.window = gameWindow_;
                echo_.sinceMs = clock_.TickCountMs();
            }
        }
        if (i + 1 < count) {
            mouse_.WaitResponsive(static_cast<unsigned>(settings_.PlaySpeed) * 301u);
        }
    }
    return true;
}

}  // namespace screen
