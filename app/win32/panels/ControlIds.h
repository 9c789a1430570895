#pragma once

// The child windows' ids of the Coach and calibration windows: what the windows' own code and
// programs that drive them (the tests) find each control by, with GetDlgItem.
namespace app::win32 {

// Ids 1 and 2 stay free: the dialog manager sends them for Enter and Escape.
enum CoachControlId : int {
    kCoachProblemId = 101,
    kCoachReturnsId,
    kCoachSessionId,
    kCoachAllTimeId,
    kCoachDifferingLabelId,
    kCoachDifferingId,
    kCoachChartId,
    kCoachExportId,
};

enum CalibrationControlId : int {
    kCalibrationInstructionId = 201,
    kCalibrationShowsLabelId,
    kCalibrationShowsId,
    kCalibrationTokensLabelId,
    kCalibrationTokensId,
    kCalibrationBetLabelId,
    kCalibrationBetId,
    kCalibrationCardsLabelId,
    kCalibrationCardsId,
    kCalibrationCaptureId,
    kCalibrationUndoId,
    kCalibrationPictureId,
    kCalibrationStatusId,
    kCalibrationMissingLabelId,
    kCalibrationMissingId,
    kCalibrationSaveId,
    kCalibrationResetId,
    kCalibrationRestoreId,
    kCalibrationCloseId,
};

}  // namespace app::win32
