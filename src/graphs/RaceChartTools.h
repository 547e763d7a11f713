#pragma once
// The race-log chart windows as the main window's view tools show them (miGraph, miGraphTS,
// miGraphET): each maker creates, places and loads its window when it is not open.
#include <QString>
#include <functional>
#include <vector>

struct RaceLogList;
class QMdiArea;
class QWidget;

struct RaceChartWindow {
    QString name; // "frmGraph", "frmGraphTS", "frmGraphET"
    std::function<QWidget*(RaceLogList& raceLogs, QMdiArea* area)> make;
};
const std::vector<RaceChartWindow>& raceChartWindows();
