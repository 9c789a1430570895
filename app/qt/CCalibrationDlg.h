#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CalibrationSession.h"
#include "app/CalibrationWorkflow.h"
#include "platform/Desktop.h"
#include "screen/CalibrationFiles.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace app {

/// The calibration window drawn with Qt; what it asks and does is app::CalibrationWorkflow's.
/// Teaches the companion the live game's pictures and fonts from the player's own screen: it
/// asks for one state of the game after another (the button screen, the table before a deal,
/// the draw phase with a held card, a pick board, the prompt, then more tables until every
/// rank and digit was seen), captures the game window when the player presses Capture, takes
/// the values the player types (token count, bet, the five cards) and, for the button screen,
/// one click on the box's corner in the captured picture. Save keeps the calibration only when
/// it reads every capture back to the typed values, then puts it in force at once; what the
/// captures did not teach stays as saved before, and Restore puts back the folder as it was
/// before the last save or reset.
class CCalibrationDlg : public QDialog {
public:
    static constexpr const char* kTitle = "Calibrate for the live game";

    struct Services {
        platform::Desktop& desktop;
        /// The game window as the reader finds it; kNoWindow when there is none.
        std::function<platform::WindowId()> gameWindow;
        /// Where the calibration is saved (the folder the companion loads at start-up).
        std::filesystem::path folder;
        /// Called after a save or a reset with what is in force now (the folder reloaded).
        std::function<void(const screen::CalibrationLoad&)> inForce;
        /// Windows of the companion hidden while a capture is taken when they cover the game.
        std::vector<QWidget*> ownWindows;
        /// Rewritten with the dialog's places and state for a program that drives it as a
        /// player would (`zindle --layout FILE` gives FILE.calibration); empty: none.
        std::filesystem::path layoutFile;
    };

    explicit CCalibrationDlg(Services services, QWidget* parent = nullptr);
    ~CCalibrationDlg() override;

    /// The state the dialog asks for next, by index into the combo's entries.
    int AskedStep() const { return workflow_.Asked(); }
    const CalibrationSession& Session() const { return workflow_.Session(); }
    QString StatusText() const;
    /// Adds a captured picture with the values typed now, as Capture does once the picture
    /// is taken (the button screen waits for the click on the corner). Tests feed pictures
    /// through it.
    void TakePicture(const platform::Image24& picture);
    /// A click on the shown picture at a point of the picture as shown.
    void ClickPictureAt(QPoint shown);
    /// Save: false with the status saying why nothing was saved. What the captures do not
    /// teach stays as the folder had it.
    bool SaveCalibration();
    /// Restore the previous calibration: the folder as it was before the last save or reset,
    /// in force at once. False with the status saying why nothing changed.
    bool RestorePrevious();
    /// Where the dialog draws what a player presses, and its state, as the layout file holds
    /// it: "window W H", "picture LEFT TOP WIDTH HEIGHT SCALE_PER_MILLE", "captures N",
    /// "state NAME" (ready, capturing, corner, saved), "status TEXT".
    std::string Layout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCapture();
    void OnCaptureTick();
    void FinishCapture();
    void OnReset();
    CalibrationForm Form() const;
    /// Everything the workflow says: status, instruction, asked state, missing list, Restore.
    void ShowWorkflow();
    void ShowPicture(const platform::Image24& picture);
    void WriteLayout();
    void ScheduleLayout();

    Services services_;
    CalibrationWorkflow workflow_;

    QLabel* instruction_ = nullptr;
    QComboBox* shows_ = nullptr;
    QLineEdit* tokens_ = nullptr;
    QLineEdit* bet_ = nullptr;
    QLineEdit* cards_ = nullptr;
    QPushButton* capture_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* missing_ = nullptr;
    double scale_ = 1.0;
    /// The state asked for as last shown: the list follows it when it moves on.
    int shownAsked_ = 0;

    // The capture in progress: the timer of its grabs and the windows hidden for it.
    QTimer* captureTimer_ = nullptr;
    std::vector<QWidget*> hidden_;
    bool layoutPending_ = false;
};

}  // namespace app
