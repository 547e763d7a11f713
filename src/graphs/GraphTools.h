#pragma once
// Registers the show commands of the weather chart windows with the main window's tools:
// miWindSpeed ... miCF, miWindPlot and miWindDirection.
class ToolTable;

void registerGraphTools(ToolTable& tools);
