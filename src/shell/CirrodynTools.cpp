#include "CirrodynTools.h"

#include "ShellTools.h"
#include "ToolTable.h"

// A subsystem with windows of its own adds its registration here.
void registerCirrodynTools(ToolTable& tools)
{
    registerShellTools(tools);
}
