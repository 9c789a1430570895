#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/PackedPicture.h"
#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "screen/CalibrationFiles.h"
#include "screen/Calibrator.h"

namespace app {

/// What the player types (or clicks) for one capture of the game window in the calibration
/// dialog. Only what a player can see and say: the rest (which landmark, which look of a
/// marker, which card face) is worked out from the picture.
struct TypedValues {
    screen::ScreenKind kind = screen::ScreenKind::Table;  ///< Table or ButtonScreen
    std::string phase;   ///< table: "bet", "draw", "pick" or "prompt"
    std::string tokens;  ///< the token count as shown ("12345678"); empty when none is shown
    std::string bet;     ///< the bet per line ("1" to "3"); empty when none is shown
    /// The five cards as shown, left to right: rank and suit ("QC 10D 6H QS 7H", case and
    /// "T" for ten accepted), "W" for a wild card, a trailing "*" on a card shown held.
    /// Empty when no cards are shown (pick board).
    std::string cards;
    /// Button screen: the point the player clicked on the box's top-left corner (window
    /// coordinates); the anchor is found near it.
    std::optional<platform::Point> corner;
};

/// The truth of a capture from typed values; false with `error` naming the field
/// ("cards: 4 cards, the table shows 5", "tokens: not a number").
bool TruthFromTyped(const TypedValues& typed, screen::CaptureTruth& truth, std::string& error);

/// The calibration being made in the dialog: the captures so far and what they taught.
/// Platform-free; the dialog does the capturing and the asking. Each capture is taught once,
/// when it is added; what it taught is the calibrator's cuts (pictures and glyphs), and the
/// capture itself is kept packed only for the read-back before a save.
class CalibrationSession {
public:
    /// Adds a capture of the game window (window coordinates) with what the player typed.
    /// False with `error` ("capture 3: cards: ..."), and nothing of this capture kept, when the
    /// typed values are malformed or disagree with the picture (no anchor, glyph counts).
    bool Add(const platform::Image24& picture, const TypedValues& typed, std::string& error);
    /// Forgets the last capture added (the player showed the wrong state) and what it taught.
    void RemoveLast();
    std::size_t Count() const;
    /// The bytes the captures are kept in, for the read-back.
    std::size_t KeptPictureBytes() const;
    /// One line per thing no capture showed yet, in the player's words ("the pick board's
    /// banner", "token digits 7 9", "card ranks: 36 of 42 shapes seen"). Empty when complete.
    std::vector<std::string> Missing() const;
    /// What the last capture added taught, for the dialog's status ("anchor 530,530 found by
    /// its colours; landmark: table corner; held marker; 5 ranks").
    std::string LastSummary() const;
    /// Builds the calibration the captures teach over `base` (the calibration saved so far, as
    /// MergeCalibration puts them together) and reads every capture back with it. True with
    /// `set`, the merged calibration, when every typed value is read back exactly; otherwise
    /// `disagreements` holds one line per capture and field ("capture 4: cards: read 4D KH 6S
    /// KC 2D, typed 4D KH* 6S KC 2D") and `set` is left empty. The calibration installed
    /// before is in force again afterwards. Main thread, between reader ticks.
    bool Finish(const screen::CalibrationSet& base, screen::CalibrationSet& set,
                std::vector<std::string>& disagreements) const;
    /// Finish over nothing saved: the built-ins.
    bool Finish(screen::CalibrationSet& set, std::vector<std::string>& disagreements) const;

private:
    struct Capture {
        PackedPicture picture;
        screen::CaptureTruth truth;  ///< from the typed values, with the anchor clicked
    };
    static std::string CaptureName(std::size_t index);
    std::string Summary(std::size_t index) const;
    /// Reads every capture with `set` installed; one line per capture and field that differs.
    std::vector<std::string> ReadBack(const screen::CalibrationSet& set) const;

    std::vector<Capture> captures_;
    screen::Calibrator calibrator_;
    /// The calibrator as it was before each capture was taught, for RemoveLast: its cuts and
    /// findings only, a few kilobytes each.
    std::vector<screen::Calibrator> before_;
    std::string lastSummary_;
};

}  // namespace app
