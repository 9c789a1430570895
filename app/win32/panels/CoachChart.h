#pragma once

#include <windows.h>

#include "app/CoachReport.h"

namespace app::win32 {

/// The Coach window's chart: the tokens after each hand (left axis) and the differing-hold
/// rate (right axis, 0 to 100 %) over the hands, from the points app::CoachReport keeps (at
/// most kMaxChartPoints a series, so a paint costs the same however long the history is).
/// Painted into an off-screen buffer, then copied to the screen in one piece.
class CoachChart final {
public:
    static constexpr COLORREF kTokenColour = RGB(0x20, 0x9f, 0xdf);
    static constexpr COLORREF kRateColour = RGB(0xe0, 0x7b, 0x20);

    /// A child control over `report`, which must outlive it.
    CoachChart(HWND parent, int id, const CoachReport& report);
    CoachChart(const CoachChart&) = delete;
    CoachChart& operator=(const CoachChart&) = delete;

    HWND Handle() const { return window_; }
    /// The font and DPI the chart's texts are drawn at.
    void SetLook(HFONT font, int dpi);
    /// Draws the chart again from the report.
    void Refresh() const;

    /// Draws the whole chart into `dc` over `area`.
    static void Paint(HDC dc, const RECT& area, const CoachReport& report, HFONT font, int dpi);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBuffered(HDC dc) const;

    const CoachReport& report_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
};

}  // namespace app::win32
