#pragma once
// The computer's clock. Everything that stamps a reading, names a daily file or offers today's
// date asks here, so that a test can set the time.
#include <QDateTime>

#include <chrono>

// The local time, with the zone's offset from UTC (a zone chosen anew shows within a second).
QDateTime clockNow();
QDate clockToday();
QTime clockTime();

// Test seam: from now on the clock reads `at` and then runs on from it as real time passes;
// an invalid QDateTime returns to the real clock.
void setClockNow(const QDateTime& at);
// Test seam: from now on the clock reads `at`, and each reading moves it on by `step` (by default
// it stands still), whatever real time passes: a test drives time instead of waiting on it.
void setClockSteps(const QDateTime& at, std::chrono::milliseconds step = {});
