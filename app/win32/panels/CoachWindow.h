#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CompanionView.h"
#include "coach/HandHistory.h"

struct HWND__;

namespace app::win32 {

/// The Coach window drawn with GDI: what app::CoachReport says, laid out as on every front end
/// (the two returns over the whole game, this session's and all time's hands, what the
/// player's holds cost, the last differing hands, the two charts), and Export. Modeless, owned
/// by the main window; it never reads the history itself.
class CoachWindow final : public CoachWindowPort {
public:
    static constexpr const char* kTitle = "Coach";
    /// Writes the history as CSV to `file`, then calls `done` on the window's thread with the
    /// error or an empty string. It may return before it is done.
    using Exporter = std::function<void(const std::filesystem::path& file,
                                        std::function<void(const std::string& error)> done)>;

    CoachWindow(HWND__* owner, std::int64_t sessionStart, Exporter exporter);
    ~CoachWindow() override;
    CoachWindow(const CoachWindow&) = delete;
    CoachWindow& operator=(const CoachWindow&) = delete;

    /// Shows and raises the window, made the first time (and again after the user closed it).
    void Show();
    /// Whether the window is on screen now.
    bool IsOpen() const;
    /// The window; nullptr before the first Show.
    HWND__* Handle() const;

    void SetHands(const std::vector<coach::HandRecord>& hands) override;
    void AddHand(const coach::HandRecord& hand) override;
    void SetProblem(const std::string& problem) override;
    void SetGameReturns(const std::string& returns) override;

private:
    struct State;
    State* state_;
};

}  // namespace app::win32
