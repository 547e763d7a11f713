#pragma once
// Every subsystem's tools in the one table the main window dispatches from.
class ToolTable;

void registerCirrodynTools(ToolTable& tools);

class frmMain;
// What the main window asks of the subsystems' windows beyond its tools: the race log window
// for a file to open, the viewer for a race log's sheets.
void connectCirrodynWindows(frmMain& window);
