#pragma once
// The layout of the main window's bars as data: menus, pop-up bands, tool bar. The window
// builds its widgets from these tables; every tool keeps its name as its objectName.
#include <QString>
#include <vector>

struct ToolEntry {
    const char* name; // nullptr for a separator
    const char* caption = "";
    const char* description = ""; // the first hint: status tip
    const char* toolTip = "";     // the second hint; empty when the one hint serves for both
    const char* shortcut = "";
    const char* dropDown = ""; // the pop-up band the tool drops down
    bool checkable = false;
    bool isSeparator() const { return name == nullptr; }
};

struct BandEntry {
    const char* name; // miFile, miRaceLog, tbMain ...
    const char* caption;
    std::vector<ToolEntry> tools;
};

// The menus of the menu bar, in order.
const std::vector<BandEntry>& menuBands();
// The pop-up bands "Race Log Options" (miRaceLog) and "Color" (tbColor).
const std::vector<BandEntry>& popupBands();
// The tool bar tbMain; the entry named txtPageMessage is the custom page text box, and an entry
// without a caption is the menu's tool of that name.
const BandEntry& toolBarBand();

// The short label a tool shows on the tool bar, where its caption would be too long; empty
// for the caption itself.
QString toolBarLabel(const QString& toolName);

// The sixteen fixed background colours: tool name and (red, green, blue).
struct ColorTool {
    const char* name;
    int red, green, blue;
};
const std::vector<ColorTool>& colorTools();

// The tools whose command shows a child window, and the window each shows.
struct ViewTool {
    const char* tool;
    const char* window;
};
const std::vector<ViewTool>& viewTools();

// Every tool name of the bars, each once, in the order the tables list them.
std::vector<QString> allToolNames();
