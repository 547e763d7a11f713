#pragma once
// ET and throttle-stop prediction of a race log from its reference run, the performance factor
// and the change of the air since that run.
#include "RaceLogModel.h"

#include <QString>
#include <optional>
#include <vector>

// The text of the first numeric cell of row r among 1320, 1000, 660, 330 and 60 ft, unchanged;
// empty when none is numeric; nothing when row r lies outside the grid.
std::optional<QString> referenceRunET(const RaceLogModel& log, qint64 r);

struct PredictionResult {
    // The prediction lines to publish, in order: none when an input was not numeric at the
    // start, the ET piece alone, or the ET piece and then the complete line.
    std::vector<QString> published;
    // Set when the computation could not be made (a reference run outside the grid, an
    // overflow or invalid operation); the lines before the failure are still published.
    bool failed = false;
};

// The computation alone, from the texts of the log and the VP Variance option.
PredictionResult computePrediction(const RaceLogModel& log, bool deltaVP);

// One prediction line into sPrediction, sPagerMessage and the caption.
void publishPrediction(RaceLogModel& log, const QString& prediction);

// Renews the prediction, with the change of vapour pressure when bDeltaVP is set. A failure shows
// "Failed to make a valid prediction!" once: while that box is open, later failures of the same log
// are not reported again.
void updatePredictions(RaceLogModel& log, bool bDeltaVP);
