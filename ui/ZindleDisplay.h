#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/HintFrames.h"
#include "config/Settings.h"
#include "platform/Geometry.h"
#include "ui/CTransBmp.h"

namespace ui {

/// The pictures of the game that the screen reader keeps and the display draws.
class DisplayPictures {
public:
    virtual ~DisplayPictures() = default;
    /// The rectangle of the game snapshot (inclusive, in the click point's coordinates);
    /// (0, 0, 0, 0) before the first capture.
    virtual platform::Rect GameSnapshotRect() const = 0;
    /// The game snapshot; empty before the first capture.
    virtual CTransBmp GameSnapshot() const = 0;
    /// The snapshot of element `id` (0..22); empty until the element was first seen.
    virtual CTransBmp ElementSnapshot(int id) const = 0;
};

/// The picture area at the top of the main window: over the skin's display panel it shows a
/// snapshot of the element the engine presses at once, or a thumbnail of the game, and a red
/// mark at the hinted click, blinking while "Always hint" is on. It draws no text.
class ZindleDisplay : public QWidget {
public:
    static constexpr int kHintPoints = 5;
    static constexpr int kElementCount = 23;
    static constexpr int kMaxThumbnailWidth = 210;
    static constexpr int kMaxThumbnailHeight = 160;
    static constexpr platform::Point kThumbnailOrigin{1, 6};
    static constexpr platform::Point kBackgroundOrigin{8, 11};
    static constexpr int kMarkOffset = 12;
    static constexpr int kBlinkLimit = 5;
    static constexpr platform::Point kNoPoint{-1, -1};

    /// `settings` is read for AlwaysHint at every paint and must outlive the display.
    explicit ZindleDisplay(const config::Settings& settings, QWidget* parent = nullptr);
    ~ZindleDisplay() override;

    /// Where the pictures come from; none draws no pictures.
    void SetPictures(const DisplayPictures* pictures) { pictures_ = pictures; }
    /// The engine click point (element id 22), read by SetMoves.
    void SetClickPointSource(std::function<platform::Point()> source) {
        clickPoint_ = std::move(source);
    }

    /// Stores the game state string and repaints.
    void SetState(const std::string& state);
    /// Turns the move's first id into hint point 0 (an empty move clears it) and repaints.
    void SetMoves(const std::vector<int>& moves);

    /// The whole paint, into any painter, for a display of `size`.
    void Paint(QPainter& dc, QSize size);

    /// Display position of element `id`'s picture; (-1, -1) outside 0..22.
    static platform::Point ElementPosition(int id);
    /// The thumbnail size of a game snapshot rectangle: its size, at most 210 x 160.
    static QSize ThumbnailSize(const platform::Rect& snapshotRect);
    /// Where a click point falls on the thumbnail of a snapshot rectangle.
    static platform::Point MapClickPoint(const platform::Rect& snapshotRect,
                                         platform::Point click);

    const std::string& State() const { return frames_.State(); }
    const std::array<platform::Point, kHintPoints>& HintPoints() const {
        return frames_.HintPoints();
    }
    bool BlinkPhase() const { return frames_.BlinkPhase(); }
    int PaintCount() const { return frames_.PaintCount(); }
    const CTransBmp& Mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const config::Settings& settings_;
    const DisplayPictures* pictures_ = nullptr;
    std::function<platform::Point()> clickPoint_;
    QImage background_;
    CTransBmp mark_;
    /// What each repaint draws: the state, the hint points and the blink.
    app::HintFrames frames_;
};

}  // namespace ui
