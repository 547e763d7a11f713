#pragma once
// Run completion: the full-distance ET of a run that has a time at the intermediate mark but
// not at the finish, from the reference run, the change of adjusted altitude and the
// performance factor.
#include "RaceLogModel.h"

#include <QString>

struct RunCompletionPlan {
    enum class Outcome { Stopped, Failed, Ready };
    Outcome outcome = Outcome::Stopped;
    bool quarterMile = false; // 1000 ft to 1320 ft, else 330 ft to 660 ft
    qint32 referenceRun = 0;
    qint32 currentRun = 0;
    int finishColumn = 0;
    double shouldBe = 0;
    QString shouldBeText;  // "###.0000"
    QString oldFinishText; // the run's finish cell before completion
    QString question;      // the text of the question box
};

// The computation and the question, from the log's texts; nothing is changed.
RunCompletionPlan planRunCompletion(const RaceLogModel& log, qint64 currentRun);

// The answer Yes: the note appended to txtNotes and the finish cell written.
void applyRunCompletion(RaceLogModel& log, const RunCompletionPlan& plan);

// The "Run Complete..." command on the current run: asks, and completes on Yes. A failure shows
// "Unable to run complete this run!". True when the run was completed.
bool runComplete(RaceLogModel& log);
