#pragma once
// The main window's commands that open the race-log charts: miGraph, miGraphTS, miGraphET.
class ToolTable;

void registerRaceChartTools(ToolTable& tools);
