#pragma once
// The tools of subsystem 1's windows: exit, the weather panel, the port settings and the pages.
class ToolTable;

void registerShellTools(ToolTable& tools);
