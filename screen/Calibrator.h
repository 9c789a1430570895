#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "screen/CalibrationFiles.h"
#include "screen/GameScreen.h"
#include "image/CxImage.h"
#include "image/WindowCapture.h"

namespace screen {

/// What one capture of the game shows, as the user says it or a truth file records it.
struct CaptureTruth {
    struct Card {
        bool back = false;
        bool wild = false;
        bool wildW = false;  ///< the wild card's W picture (else its strip)
        int rank = 0;        ///< 2-14
        char suit = '?';     ///< C, S, H, D
        bool held = false;
        int style = 1;  ///< which of the game's two card faces (suit pictures) it shows
    };

    ScreenKind kind = ScreenKind::None;
    std::string phase;  ///< table: "bet", "draw", "pick" or "prompt"
    /// Whether the looks below (landmark, disc, held marker, prompt, card faces, hidden pick
    /// targets) are given. When not, they are worked out from the picture: what is drawn at
    /// each place the layout fixes, and for the looks with two pictures whether a cut matches
    /// the picture learnt first.
    bool looksGiven = true;
    /// Where the anchor is, when known (a truth file, the user's click); otherwise it is found
    /// from the table's colours.
    std::optional<platform::Point> anchor;
    long long tokens = -1;    ///< the token count shown; -1 when none is
    int bet = 0;              ///< the bet per line shown; 0 when none is
    std::vector<Card> cards;  ///< five, when the cards are shown
    std::string anchorLook;   ///< the landmark at the anchor: "157", "175", "996", "997", "998"
    bool disc = false;
    int heldLook = 1;
    int promptLook = 1;
    bool buttonShown = true;          ///< button screen: the yellow button is up
    std::vector<bool> hiddenTargets;  ///< pick board: 16 entries, true for a hidden target
};

/// The anchor of a table found without any template, from what the game's layout fixes: the
/// orange line over the bet box (its top-left pixel lies 8 pixels right of the anchor and 18
/// above it), confirmed as the reader confirms an anchor bar (dark panel beside, orange above).
/// Nothing when no such line is in the picture.
std::optional<platform::Point> FindAnchorByColours(const CxImage& picture);

/// The anchor of the button screen from a click near the top-left corner of its box (within
/// about ten pixels either way): the top-left of what is drawn there, against the colours
/// around it, plus the corner picture's offset from the anchor. Nothing when nothing but
/// ground is drawn near the click.
std::optional<platform::Point> ButtonScreenAnchorNear(const CxImage& picture,
                                                      platform::Point click);

/// What one capture showed and taught, as the calibrator worked it out or the truth gave it.
struct CaptureFindings {
    bool anchorFromColours = false;  ///< else given (a truth file, a click)
    std::string anchorLook;          ///< the landmark at the anchor; empty when none fits
    bool disc = false;
    int heldLook = 0;               ///< 1 or 2 for the first held card; 0 when none is held
    int promptLook = 0;             ///< 1 or 2; 0 when no prompt is shown
    std::vector<int> styles;        ///< card face (1 or 2) of each card; 0 for a back or wild card
    int hiddenTargets = 0;          ///< pick board: the hidden targets found
    std::vector<int> newTemplates;  ///< template ids this capture was the first to show
    std::map<int, int> newGlyphs;   ///< glyph set id: glyphs this capture was first to show
};

/// Learns the game's pictures and fonts from captures whose content is known: cuts every
/// template a capture shows at the place the reader searches for it, and cuts the glyphs of
/// the token count, the bet and the ranks with the reader's own binarisation and cutting,
/// labelled from the truth.
class Calibrator {
public:
    /// Adds a capture of the game window (window coordinates). False with
    /// `error` ("NAME: field: what") when the truth and the picture disagree: no anchor, a
    /// number of glyphs that is not the number of characters, a glyph that is already known
    /// as another character.
    bool AddCapture(const std::string& name, const WindowCapture& capture,
                    platform::WindowId window, const CaptureTruth& truth, std::string& error);

    /// The calibration made of the captures so far, with the given tolerances in every glyph
    /// set. Template ids and glyph sets no capture showed are left out (the built-ins stay).
    CalibrationSet Build(int runTolerance, int rowTolerance) const;

    /// Template ids no capture showed.
    std::vector<int> MissingTemplates() const;
    /// Glyph set ids no capture showed, and the characters each set shown lacks.
    std::vector<std::string> MissingGlyphs() const;

    /// The anchor used for each capture added, by name.
    const std::map<std::string, platform::Point>& Anchors() const { return anchors_; }
    /// What each capture added showed and taught, by name.
    const std::map<std::string, CaptureFindings>& Findings() const { return findings_; }
    /// The characters of the glyphs learnt for a glyph set, one per glyph (a character drawn
    /// in two shapes appears twice).
    std::vector<char> GlyphCharacters(int setId) const;

private:
    struct Glyph {
        std::vector<std::int32_t> signature;  ///< without its final -1
        char character = '.';
        std::string from;  ///< "capture: field"
    };
    bool AddGlyphs(int setId, const std::vector<std::vector<std::int32_t>>& signatures,
                   const std::string& text, const std::string& where, std::string& error);
    bool AddTemplate(int id, const CxImage& picture, platform::Point topLeft);
    /// Whether the picture at `topLeft` matches the template learnt for `id` within the
    /// reader's tolerance for such looks; false when none is learnt yet.
    bool MatchesLearnt(int id, const CxImage& picture, platform::Point topLeft) const;

    std::map<int, CxImage> templates_;
    std::map<int, std::vector<Glyph>> glyphs_;
    std::map<std::string, platform::Point> anchors_;
    std::map<std::string, CaptureFindings> findings_;
};

}  // namespace screen
