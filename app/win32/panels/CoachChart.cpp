#include "app/win32/panels/CoachChart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/win32/panels/PanelKit.h"

namespace app::win32 {

namespace {

constexpr const wchar_t* kClassName = L"ZindleCoachChart";
/// Divisions of each axis between its labelled ticks.
constexpr int kTicks = 5;
constexpr COLORREF kGridColour = RGB(0xdd, 0xdd, 0xdd);
constexpr COLORREF kAxisColour = RGB(0x60, 0x60, 0x60);
constexpr COLORREF kTextColour = RGB(0x20, 0x20, 0x20);

std::wstring Integer(double value) { return std::to_wstring(std::llround(value)); }

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TextAt(HDC dc, int x, int y, const std::wstring& text) {
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

/// `text` turned a quarter (900: reading upwards, 2700: downwards), centred on `centreY`.
void TurnedText(HDC dc, HFONT font, int escapement, int x, int centreY, const std::wstring& text) {
    LOGFONTW look{};
    ::GetObjectW(font, sizeof look, &look);
    look.lfEscapement = look.lfOrientation = escapement;
    const HFONT turned = ::CreateFontIndirectW(&look);
    if (turned == nullptr) {
        return;
    }
    const HGDIOBJ old = ::SelectObject(dc, turned);
    const int length = TextSize(dc, text).cx;
    TextAt(dc, x, escapement == 900 ? centreY + length / 2 : centreY - length / 2, text);
    ::SelectObject(dc, old);
    ::DeleteObject(turned);
}

/// A series' points in the plot's pixels.
std::vector<POINT> Mapped(const std::vector<CoachReport::Point>& points, const RECT& plot,
                          double handMin, double handMax, double valueMin, double valueMax) {
    std::vector<POINT> mapped;
    mapped.reserve(points.size());
    const double width = plot.right - plot.left;
    const double height = plot.bottom - plot.top;
    for (const CoachReport::Point& point : points) {
        const double x = plot.left + (point.hand - handMin) / (handMax - handMin) * width;
        const double y = plot.bottom - (point.value - valueMin) / (valueMax - valueMin) * height;
        mapped.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
    }
    return mapped;
}

void DrawSeries(HDC dc, const std::vector<POINT>& points, COLORREF colour, int width) {
    if (points.empty()) {
        return;
    }
    const HPEN pen = ::CreatePen(PS_SOLID, width, colour);
    const HGDIOBJ oldPen = ::SelectObject(dc, pen);
    if (points.size() == 1) {
        // One hand is a dot: a line needs two.
        const HBRUSH dot = ::CreateSolidBrush(colour);
        const HGDIOBJ oldBrush = ::SelectObject(dc, dot);
        ::Ellipse(dc, points[0].x - width * 2, points[0].y - width * 2, points[0].x + width * 2,
                  points[0].y + width * 2);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(dot);
    } else {
        ::Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

}  // namespace

CoachChart::CoachChart(HWND parent, int id, const CoachReport& report) : report_(report) {
    panel::RegisterPanelClass(kClassName, &CoachChart::Procedure, nullptr);
    window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

void CoachChart::SetLook(HFONT font, int dpi) {
    font_ = font;
    dpi_ = dpi;
    Refresh();
}

void CoachChart::Refresh() const {
    if (window_ != nullptr) {
        ::InvalidateRect(window_, nullptr, FALSE);
    }
}

LRESULT CALLBACK CoachChart::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* chart =
        reinterpret_cast<const CoachChart*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT painted = 0;
    if (chart != nullptr &&
        panel::HandlePaint(
            window, message, wParam, [chart](HDC dc) { chart->PaintBuffered(dc); }, painted)) {
        return painted;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void CoachChart::PaintBuffered(HDC dc) const {
    RECT client;
    ::GetClientRect(window_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const HDC buffer = ::CreateCompatibleDC(dc);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    if (buffer == nullptr || bitmap == nullptr) {
        // No memory for a buffer: drawn straight on, flickering rather than missing.
        if (buffer != nullptr) {
            ::DeleteDC(buffer);
        }
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
        Paint(dc, client, report_, font_, dpi_);
        return;
    }
    const HGDIOBJ old = ::SelectObject(buffer, bitmap);
    Paint(buffer, client, report_, font_, dpi_);
    ::BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
    ::SelectObject(buffer, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(buffer);
}

void CoachChart::Paint(HDC dc, const RECT& area, const CoachReport& report, HFONT font, int dpi) {
    const HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::FillRect(dc, &area, white);
    if (font == nullptr) {
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kTextColour);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight;
    const int gap = panel::Scaled(6, dpi);

    // Title, then the legend.
    const std::wstring title = L"Tokens and differing holds over the hands";
    TextAt(dc, area.left + (area.right - area.left - TextSize(dc, title).cx) / 2, area.top + gap,
           title);
    const std::wstring tokenName = L"tokens";
    const std::wstring rateName =
        L"differing holds, % of the last " + std::to_wstring(CoachReport::kRateWindow) + L" hands";
    const int swatch = panel::Scaled(14, dpi);
    const int legendWidth =
        2 * (swatch + gap) + TextSize(dc, tokenName).cx + 3 * gap + TextSize(dc, rateName).cx;
    int legendX = area.left + (area.right - area.left - legendWidth) / 2;
    const int legendY = area.top + gap + line + gap / 2;
    for (const auto& [name, colour] :
         {std::pair{tokenName, kTokenColour}, std::pair{rateName, kRateColour}}) {
        const RECT box{legendX, legendY + line / 2 - swatch / 4, legendX + swatch,
                       legendY + line / 2 + swatch / 4};
        const HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &box, brush);
        ::DeleteObject(brush);
        legendX += swatch + gap;
        TextAt(dc, legendX, legendY, name);
        legendX += TextSize(dc, name).cx + 3 * gap;
    }

    const CoachReport::Range hands = report.HandRange();
    const CoachReport::Range tokens = report.TokenRange();
    const std::wstring widestToken = std::max(Integer(tokens.min), Integer(tokens.max),
                                              [&](const std::wstring& a, const std::wstring& b) {
                                                  return TextSize(dc, a).cx < TextSize(dc, b).cx;
                                              });
    RECT plot;
    plot.left = area.left + gap + line + gap + TextSize(dc, widestToken).cx + gap;
    plot.right = area.right - gap - line - gap - TextSize(dc, L"100").cx - gap;
    plot.top = legendY + line + gap;
    plot.bottom = area.bottom - gap - line - gap / 2 - line - gap / 2;
    if (plot.right - plot.left < 10 || plot.bottom - plot.top < 10) {
        ::SelectObject(dc, oldFont);
        return;
    }

    // The grid and each axis' labels at its ticks.
    const HPEN grid = ::CreatePen(PS_SOLID, 1, kGridColour);
    const HGDIOBJ oldPen = ::SelectObject(dc, grid);
    const int plotWidth = plot.right - plot.left;
    const int plotHeight = plot.bottom - plot.top;
    for (int tick = 0; tick <= kTicks; ++tick) {
        const int x = plot.left + plotWidth * tick / kTicks;
        const int y = plot.bottom - plotHeight * tick / kTicks;
        ::MoveToEx(dc, x, plot.top, nullptr);
        ::LineTo(dc, x, plot.bottom);
        ::MoveToEx(dc, plot.left, y, nullptr);
        ::LineTo(dc, plot.right, y);

        const std::wstring hand =
            Integer(hands.min + (hands.max - hands.min) * tick / double{kTicks});
        TextAt(dc, x - TextSize(dc, hand).cx / 2, plot.bottom + gap / 2, hand);
        const std::wstring token =
            Integer(tokens.min + (tokens.max - tokens.min) * tick / double{kTicks});
        const SIZE tokenSize = TextSize(dc, token);
        TextAt(dc, plot.left - gap - tokenSize.cx, y - tokenSize.cy / 2, token);
        const std::wstring rate = std::to_wstring(100 * tick / kTicks);
        TextAt(dc, plot.right + gap, y - TextSize(dc, rate).cy / 2, rate);
    }
    const HPEN axis = ::CreatePen(PS_SOLID, 1, kAxisColour);
    ::SelectObject(dc, axis);
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(grid);
    ::DeleteObject(axis);

    // The axes' titles.
    const std::wstring handTitle = L"hand";
    TextAt(dc, plot.left + (plotWidth - TextSize(dc, handTitle).cx) / 2,
           plot.bottom + gap / 2 + line + gap / 2, handTitle);
    const int middle = plot.top + plotHeight / 2;
    TurnedText(dc, font, 900, area.left + gap, middle, L"tokens");
    TurnedText(dc, font, 2700, area.right - gap, middle, L"% differing");

    // The two series, kept inside the plot.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
    const int penWidth = std::max(1, panel::Scaled(2, dpi));
    DrawSeries(dc, Mapped(report.TokenPoints(), plot, hands.min, hands.max, tokens.min, tokens.max),
               kTokenColour, penWidth);
    DrawSeries(dc, Mapped(report.RatePoints(), plot, hands.min, hands.max, 0, 100), kRateColour,
               penWidth);
    ::RestoreDC(dc, saved);
    ::SelectObject(dc, oldFont);
}

}  // namespace app::win32
