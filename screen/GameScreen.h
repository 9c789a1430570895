#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "screen/PlayState.h"
#include "config/Settings.h"
#include "engine/ScreenReadings.h"
#include "input/ClickGate.h"
#include "input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "recog/TextRecog.h"
#include "gamestate/GameStateString.h"
#include "image/CxImage.h"
#include "image/WindowCapture.h"

namespace screen {

/// Template resource ids of the game's landmarks, buttons, suits and markers.
enum TemplateId : int {
    kTableCorner = 157,
    kBetPerLineStrip = 166,
    kBetMaxStrip = 167,
    kDrawLabel = 168,
    kDealLabel = 169,
    kDiamond = 170,
    kHeart = 171,
    kClub = 172,
    kSpade = 173,
    kHeldMarker = 174,
    kTableFrameCorner = 175,
    kPromptEdge = 176,
    kPromptEdgePale = 177,
    kHeldMarkerPale = 178,
    kWildMarker = 179,
    kPickBanner = 180,
    kPickTarget = 181,
    kDiamond2 = 182,
    kHeart2 = 183,
    kClub2 = 184,
    kSpade2 = 185,
    kTableDisc = 186,
    kButtonScreenCorner = 994,
    kYellowButton = 995,
    kAnchorBar3 = 996,
    kAnchorBar2 = 997,
    kAnchorBar1 = 998,
};

/// Glyph sets of the game's fonts.
enum GlyphSet : int { kTokenDigits = 2001, kRankGlyphs = 2002, kBetDigits = 2003 };

/// Which kind of screen the anchor search last recognised.
enum class ScreenKind : int { None = 0, ButtonScreen = 1, Table = 3 };

/// The screen kind after a location by a confirmed anchor bar. A bar keeps the kind it finds,
/// except the button screen's: the bar's confirmation is the table's dark panel and orange
/// line, which the button screen never shows, so a bar right after the button screen (the
/// game may show the first table with nothing but a bar) can only be a table. Keeping the
/// button screen's kind there would leave the reader blind to a table it has found.
ScreenKind ScreenKindAfterBar(ScreenKind previous);

/// A picture of part of the game kept for the hint display, with its rectangle (window
/// coordinates, inclusive).
struct Snapshot {
    platform::Rect rect;
    CxImage image;
    /// Counts the snapshots taken: a drawing made from one stays good while this is the same.
    std::uint64_t serial = 0;
};

/// The screen reader: chooses the game window, finds the game area by its landmarks, reads
/// the elements, cards and numbers every tick into the game state string and the engine's
/// readings, and clicks element rectangles into the game window. Main thread only.
///
/// Rectangles of the element table are window coordinates (pixels from the game window's
/// outer top-left corner), inclusive on all four sides.
class GameScreen {
public:
    struct Dependencies {
        platform::Desktop& desktop;
        platform::Clock& clock;
        input::Mouse& mouse;
        const config::Settings& settings;
        /// Read live: the click executor checks autoPlay/singleMove before every click.
        const screen::PlayState& playState;
        /// Filled every tick: screen hand, bet per line, pick targets, button centres.
        engine::ScreenReadings& readings;
        /// The engine click point (element id 22), read at the moment of the click.
        std::function<platform::Point()> engineClickPoint;
        /// Non-negative pseudo-random ints for the pick quadrant.
        std::function<int()> random;
    };

    explicit GameScreen(Dependencies dependencies);
    virtual ~GameScreen() = default;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // --- game window and area --------------------------------------------------------------
    /// Chooses the game window: the remembered one while usable, else the topmost candidate
    /// (verified against the anchor once there is one).
    bool FindGameWindow();
    /// The per-tick search for the game area; whether the area is located.
    bool LocateGameArea();
    /// Lays out the element table and the button centres from the anchor.
    void SetElementRects();
    bool HasGameWindow() const { return gameWindow_ != platform::kNoWindow; }
    bool IsAreaLocated() const { return HasGameWindow() && anchor_.x != 0 && anchor_.y != 0; }
    bool IsGameForeground() const;
    void BringGameToFront();

    // --- reading -----------------------------------------------------------------------------
    /// The game state string of this tick; never fails (23 dots when the game is lost).
    GameStateString ReadGameState();
    /// The token count the game shows (negative when it reads so; 0 when nothing is read).
    int ReadTokens();

    // --- clicking ----------------------------------------------------------------------------
    /// Clicks the element ids in order, pausing PlaySpeed x 301 ms between them while
    /// pumping messages; stops when AutoPlay ends, the game leaves the foreground or the
    /// click gate refuses a click (the next tick reads afresh). True.
    bool PlayClickTargets(const std::vector<int>& move);
    /// What a click into the game rests on: the game window as captured for this tick's
    /// reading, and a fresh look that the landmark, and the element the point falls on, are
    /// still where they were read. `windowRect` is the rectangle about to be clicked.
    input::ClickBasis ClickBasisFor(const platform::Rect& windowRect) const;
    /// The rectangles the companion's own window must stay off: the token counter, the
    /// cards, the pick board and every click target of the located area (window
    /// coordinates, inclusive). Empty while the area is not located.
    std::vector<platform::Rect> KeepOffRects() const;

    // --- what other parts read ---------------------------------------------------------------
    platform::WindowId GameWindow() const { return gameWindow_; }
    platform::Point Anchor() const { return anchor_; }
    ScreenKind Kind() const { return screenKind_; }
    bool IsLeftThird() const { return leftThird_; }
    bool IsZoomResetPending() const { return zoomResetPending_; }
    bool IsLocked() const { return locked_; }
    int ScanPhase() const { return scanPhase_; }
    const platform::Rect& ElementRect(int id) const { return elements_.at(static_cast<std::size_t>(id)); }
    const std::optional<Snapshot>& GameSnapshot() const { return gameSnapshot_; }
    const std::optional<CxImage>& ElementSnapshot(int id) const {
        return elementSnapshots_.at(static_cast<std::size_t>(id));
    }
    int PickQuadrant() const { return pickQuadrant_; }
    const WindowCapture& Capture() const { return capture_; }

    /// The search rectangle of a scan phase (1-6 quarter and band scan, 7 locked) for a
    /// window of width w and height h; `lastFound` is used by phase 7.
    static platform::Rect SearchRect(int phase, int width, int height, platform::Point lastFound);
    /// The rectangle of pick quadrant 1-4 around an anchor.
    static platform::Rect PickQuadrantRect(int quadrant, platform::Point anchor);

    static constexpr std::uint32_t kZoomResetDelayMs = 3000;
    /// After a click, the next one waits until the clicked part of the game shows a change
    /// from the frame the click was decided on, or this long (a click the game never took is
    /// made again).
    static constexpr std::uint32_t kClickEchoWaitMs = 2000;
    static constexpr int kElementCount = 23;
    static constexpr int kCardSpacing = 72;
    /// Bound of the pick-target loop; each pass removes one occurrence, so this is never hit
    /// on a real screen.
    static constexpr int kMaxPickTargets = 64;

private:
    /// One detector's match: the template, its tolerance and where it matched (the centre,
    /// window coordinates). Looked at again, on a fresh capture, right before a click.
    struct Sighting {
        int templateId = 0;
        int tolerance = 0;
        platform::Point found{};
        bool seen = false;
    };
    /// Whether a fresh capture of the template's own rectangle at the sighting still matches.
    bool StillThere(const Sighting& sighting) const;
    input::ClickRefusal LookAgain(const platform::Rect& windowRect) const;
    /// Whether the screen shows, inside `windowRect`, exactly what the frame of this reading
    /// showed there.
    bool LooksAsRead(const platform::Rect& windowRect) const;
    /// Whether the latest reading made out the card `windowRect` lies on (its rank and suit,
    /// or its wild mark); true when it lies on no card or no cards were read.
    bool CardUnderIsRead(const platform::Rect& windowRect) const;
    /// Where a click into `clicked` shows its effect: the element or card it falls on (and the
    /// bet it steps), else the neighbourhood of the point. Window coordinates, inclusive.
    platform::Rect EchoRegion(const platform::Rect& clicked) const;
    /// Whether the last click is still waiting for the game to show its effect.
    bool AwaitingClickEcho();

    bool LocateInRect(const platform::Rect& searchRect, int windowWidth);
    bool ConfirmAnchorBar(platform::Point bar);
    void ResetZoomIfDue();
    bool Detect(int templateId, int tolerance, const platform::Rect& rect,
                platform::Point* found = nullptr);
    /// Detect for a click target: the match is remembered as the element's sighting.
    bool DetectTarget(int id, int templateId, int tolerance, const platform::Rect& rect,
                      platform::Point* found = nullptr);
    void DetectElements(PersistentGameState& state);
    void ReadCards();
    int ReadRank(const platform::Rect& rect, Colour textColour);
    int ReadSuit(const platform::Rect& rect);
    bool ReadHeld(const platform::Rect& rect);
    int ReadBetPerLine();
    int ReadNumber(int glyphSet, const platform::Rect& rect, Colour textColour,
                   Colour backColour, int tolerance);
    void CollectPickTargets(const platform::Rect& rect);
    void CaptureGameSnapshot(const platform::Rect& rect);
    void SnapshotElements(const GameStateString& state);
    platform::Rect& Element(int id) { return elements_.at(static_cast<std::size_t>(id)); }
    int NextQuadrant();

    platform::Desktop& desktop_;
    platform::Clock& clock_;
    input::Mouse& mouse_;
    const config::Settings& settings_;
    const screen::PlayState& playState_;
    engine::ScreenReadings& readings_;
    std::function<platform::Point()> engineClickPoint_;
    std::function<int()> random_;

    WindowCapture capture_;
    recog::TextRecog textReader_;

    platform::WindowId gameWindow_ = platform::kNoWindow;
    platform::Point anchor_{};
    std::array<platform::Rect, kElementCount> elements_{};

    // Area search state.
    platform::WindowId rememberedWindow_ = platform::kNoWindow;
    platform::Point lastFound_{};
    bool locked_ = false;
    int scanPhase_ = 0;
    platform::Rect previousRect_{};
    platform::WindowId lastWindowSeen_ = platform::kNoWindow;
    bool zoomResetPending_ = false;
    std::uint32_t zoomStampMs_ = 0;
    bool zoomStampTaken_ = false;
    ScreenKind screenKind_ = ScreenKind::None;
    bool leftThird_ = false;
    Sighting landmark_;
    std::array<Sighting, kElementCount> sightings_{};

    // The frame the last click was decided on, until a later frame differs from it.
    struct ClickEcho {
        bool pending = false;
        platform::WindowId window = platform::kNoWindow;
        std::uint32_t sinceMs = 0;
        platform::Rect region{};
        CxImage baseline;
    };
    ClickEcho echo_;

    // Reading state.
    PersistentGameState state_;
    int pickQuadrant_ = 0;
    std::optional<Snapshot> gameSnapshot_;
    std::uint64_t snapshotSerial_ = 0;
    std::array<std::optional<CxImage>, kElementCount> elementSnapshots_{};
};

}  // namespace screen
