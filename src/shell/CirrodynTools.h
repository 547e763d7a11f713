#pragma once
// Every subsystem's tools in the one table the main window dispatches from.
class ToolTable;

void registerCirrodynTools(ToolTable& tools);
