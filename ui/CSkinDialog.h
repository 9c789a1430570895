#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRect>
#include <array>
#include <string>

#include "platform/Geometry.h"
#include "ui/CBitmapBtn.h"

class QVBoxLayout;

namespace ui {

/// A dialog drawn entirely from one picture, its skin: the skin is the background of the
/// client area, five short text lines are drawn at fixed places on it, and four bitmap
/// buttons sit on it. While collapsed only the skin from the collapse offset down is shown.
///
/// The client area is a child surface below the dialog's menu bar (if any), so its size is
/// the skin's whatever the menu takes; the buttons and other controls are its children.
class CSkinDialog : public QDialog {
public:
    static constexpr int kTextSlots = 5;

    CSkinDialog(int skinBitmapId, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    /// The text rectangles (left, top, right, bottom; right and bottom outside) for a client
    /// area of width w and height h: the status line, the clock, "Games", "Best", "Tokens".
    static std::array<platform::Rect, kTextSlots> TextRects(int w, int h);

    /// Stores the text of slot 0..4 and, with `invalidate`, repaints that slot's rectangle.
    /// False, and nothing changes, for a slot above 4.
    bool SetText(unsigned slot, const std::string& text, bool invalidate = true);
    const std::string& Text(unsigned slot) const { return texts_.at(slot); }
    const std::array<platform::Rect, kTextSlots>& TextRectangles() const { return textRects_; }

    /// Running: the AutoPlay button's Stop look, Show Hint and Play Hint disabled. Not
    /// running: its Autoplay look, Play Hint enabled, Show Hint enabled while expanded.
    /// Repaints the whole window.
    virtual void SetAutoPlayLook(bool running);
    /// The Collapse button's Collapse look when expanded, its Expand look otherwise.
    virtual void SetCollapseLook(bool expanded);

    /// The surface the skin is drawn on: the client area.
    QWidget* Client() const;
    /// Changes the client area's size; the dialog follows it.
    void ResizeClient(int width, int height);
    bool IsExpanded() const { return expanded_; }
    int CollapseOffset() const { return collapseOffset_; }

    /// Draws the skin and the five texts as the client's paint does.
    void PaintClient(QPainter& painter);
    /// Recomputes the text rectangles from the client size; a zero height changes nothing.
    void OnClientResize(int width, int height);

protected:
    /// Expanded true, the client rectangle, the four buttons' looks. Call once the buttons
    /// exist in their places.
    void InitSkinDialog();
    void SetExpanded(bool expanded) { expanded_ = expanded; }
    void SetCollapseOffset(int offset) { collapseOffset_ = offset; }
    QVBoxLayout* Layout() const { return layout_; }

    CBitmapBtn autoPlayButton_;
    CBitmapBtn playHintButton_;
    CBitmapBtn showHintButton_;
    CBitmapBtn collapseButton_;

private:
    class SkinSurface;

    QVBoxLayout* layout_ = nullptr;
    SkinSurface* client_ = nullptr;
    QFont textFont_;
    bool fontMade_ = false;
    std::array<std::string, kTextSlots> texts_;
    std::array<platform::Rect, kTextSlots> textRects_{};
    QImage skin_;
    bool expanded_ = true;
    int collapseOffset_ = 0;
};

/// A left-top-right-bottom rectangle (right and bottom outside) as a QRect.
inline QRect ToQRect(const platform::Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace ui
