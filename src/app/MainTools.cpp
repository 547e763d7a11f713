/*
 * Lays out the main window's menus, pop-up bands and tool bar as static tables, each built once on
 * its first call and handed out by const reference for the rest of the program. The tables link to
 * each other through names. A tool's dropDown names the pop-up band it opens, as miBackgroundColor
 * names tbColor. A tool bar entry with no caption stands for the menu tool of that name.
 * popupBands derives the Color band from colorTools. allToolNames walks all the tables to list
 * each tool once.
 */
#include "app/MainTools.h"

#include <algorithm>

// The tables stand as laid out by hand, one tool a line.
// clang-format off
namespace {
// A null name is what isSeparator tests, and allToolNames skips it. Every separator in the tables
// is a copy of this one entry.
const ToolEntry kSeparator{nullptr};
}

const std::vector<BandEntry>& menuBands()
{
    // Entries fill the fields in declaration order: name, caption, description, toolTip, shortcut,
    // dropDown, checkable. miSaveAll has both hints, so its tooltip differs from its status tip.
    // An empty tooltip lets the one description serve for both.
    static const std::vector<BandEntry> bands = {
        {"miFile", "&File", {
            {"miNewRaceLog", "&New Race Log", "Create New Race Log", "", "", "RaceLogType"},
            {"miOpenRaceLog", "&Open Race Log...", "Open Existing Race Log", "", "Ctrl+O"},
            {"miClose", "&Close", "Close Active Window"},
            kSeparator,
            {"miSave", "Sa&ve", "Save Active Race Log", "", "Ctrl+S"},
            {"miSaveAs", "Sav&e As...", "Save Race Log As..."},
            {"miSaveAll", "Save All", "Save All Open Log Files...", "Save All Open Race Log Files..."},
            kSeparator,
            {"miPrint", "Print...", "Print Active Window", "", "Ctrl+P"},
            {"miPDFExport", "PDF Export...", "Export Active Window to Adobe Acrobat PDF file"},
            {"miExcelExport", "Excel Export...", "Export Active Race Log to Microsoft's Excel"},
            kSeparator,
            {"miExit", "E&xit", "Exit Software"},
        }},
        {"miView", "&View", {
            {"miLoadLoggedWeather", "Load Logged Weather...", "Load Logged Weather to Graphs"},
            {"miClearViews", "Clear Views", "Clear all Graph Data"},
            kSeparator,
            {"miWindPlot", "Wind Plot", "Wind Rose Plot"},
            {"miWindDirection", "Wind Direction...", "Wind Direction"},
            {"miWindSpeed", "Wind Speed...", "Wind Speed"},
            {"miVaporPressure", "Vapor Pressure...", "Vapor Pressure", "Vapor Pressure vs. Temperature"},
            {"miAADA", "Adjusted Altitude...", "Adjusted Altitude / Density Altitude"},
            {"miWeather", "Weather...", "Large Weather Variable Display"},
            {"miRH", "Relative Humidity..."},
            {"miABP", "Absolute Barometric Pressure..."},
            {"miGR", "Grains per lb..."},
            {"miADR", "Air Density Ratio..."},
            {"miCF", "Correction Factor..."},
            kSeparator,
            {"miGraph", "Graph...", "Trend Finder"},
            {"miGraphTS", "TS Graph...", "Throttle Stop Ratio", "Predict Throttle Stop Ratio [TSR] using graph"},
            {"miGraphET", "ET Graph...", "Performance Factor", "Predict Performance Factor"},
        }},
        {"miTools", "&Tools", {
            {"miConfiguration", "Configuration...", "Set Program Configuration Defaults"},
            {"miRaceLogOptions", "Race Log Options...", "", "", "", "miRaceLog"},
            kSeparator,
            {"miCalculator", "Calculator...", "Launch Calculator"},
            {"miBackgroundColor", "Background Color", "Set Background Color", "", "", "tbColor"},
            {"miRefresh", "Refresh", "Refresh Screen"},
        }},
        {"miPluvex", "&Pluvex", {
            {"miSetDateTime", "Set Date / Time...", "Set Pluvex Date and Time"},
            kSeparator,
            {"miProperties", "Properties...", "(Serial) / (TCP/IP) Port Properties"},
        }},
        {"miReports", "Reports", {
            {"miIncrementalTimes", "Slipcard Incremental Times..."},
        }},
        {"miWindow", "&Window", {
            {"miTileHorizontally", "Tile &Horizontally", "Tile Windows Horizontally"},
            {"miTileVertically", "Tile &Vertically", "Tile Windows Vertically"},
            {"miCascade", "&Cascade", "Cascade Windows"},
            kSeparator,
            {"miCloseAll", "Close All", "Close All Open Windows"},
            {"miWindowList", "Window List", "Open Window Listing"},
        }},
        {"miHelp", "&Help", {
            {"miHelpContents", "Help Contents...", "Online Help", "Context Sensitive Help", "F1"},
            kSeparator,
            {"miAbout", "&About Borvenn...", "About Borvenn (Ferrand & Lobb Motorsports)",
             "About Borvenn (Ferrand & Lobb Motorsports)"},
        }},
    };
    // The reference stays valid for the whole program, since the vector is a function-local
    // static.
    return bands;
}

const std::vector<ColorTool>& colorTools()
{
    // Order matters: popupBands gives each colour the caption at the same index in its own caption
    // list.
    static const std::vector<ColorTool> colors = {
        {"miBlack", 0, 0, 0},        {"miGray50", 128, 128, 128}, {"miDarkRed", 128, 0, 0},
        {"miDarkYellow", 128, 128, 0}, {"miYellow", 255, 255, 0}, {"miGreen", 0, 128, 0},
        {"miTeal", 0, 128, 128},     {"miDarkBlue", 0, 0, 128},   {"miVioliet", 128, 0, 128},
        {"miWhite", 255, 255, 255},  {"miGray25", 192, 192, 192}, {"miRed", 192, 0, 0},
        {"miBrightGreen", 0, 255, 0}, {"miTurquoise", 0, 255, 255}, {"miBlue", 0, 0, 192},
        {"miPink", 192, 0, 192},
    };
    return colors;
}

const std::vector<BandEntry>& popupBands()
{
    // The immediately invoked lambda runs once, so the Color band is built a single time.
    static const std::vector<BandEntry> bands = [] {
        std::vector<BandEntry> list = {
            {"miRaceLog", "Race Log Options", {
                {"miSelectColumns", "Select Log Columns...", "Select default viewable log columns"},
                kSeparator,
                {"miAutomaticUpdates", "Automatic Updates", "Automatic Weather Updates / Calculations",
                 "", "", "", true},
                {"miDeltaVP", "VP Variance", "VP variance", "Show VP variance from reference run", "", "",
                 true},
            }},
        };
        // The band runs: No Fill, a separator, the sixteen colours, a separator, More Colors.
        BandEntry color{"tbColor", "Color", {
            {"miNoFill", "No Fill", "Desktop Background Color"},
            kSeparator,
        }};
        // This list must stay as long as colorTools() and in its order, since each colour reads
        // the caption at its index through i.
        static const char* const kCaptions[] = {
            "Black", "Gray 50%", "Dark Red", "Dark Yellow", "Yellow", "Green", "Teal", "Dark Blue",
            "Violiet", "White", "Gray 25%", "Red", "Green", "Turquoise", "Blue", "Pink",
        };
        int i = 0;
        for (const ColorTool& c : colorTools()) {
            const char* caption = kCaptions[i++];
            // "Green" appears twice, at index 5 for miGreen and at index 12 for miBrightGreen. So
            // index 12 keeps the caption "Green" but gets the hint "Bright Green" to tell the two
            // apart.
            const char* hint = QLatin1String(c.name) == QLatin1String("miBrightGreen") ? "Bright Green" : caption;
            // No tooltip is given, so the one hint serves as status tip and tooltip.
            color.tools.push_back({c.name, caption, hint});
        }
        color.tools.push_back(kSeparator);
        color.tools.push_back({"miMoreColors", "More Colors...", "Additional Colors..."});
        // Pushed after the Race Log Options band, the bands come in the order miRaceLog, tbColor.
        list.push_back(color);
        return list;
    }();
    return bands;
}

const BandEntry& toolBarBand()
{
    // Entries with a name alone, like miWindPlot, take the menu tool's own settings. btnPredict,
    // btnSendPage and btnSend appear only on the tool bar.
    static const BandEntry band{"tbMain", "Main", {
        {"miNewRaceLog", "&New Race Log", "Create New Race Log", "New Race Log", "", "RaceLogType"},
        {"miOpenRaceLog", "&Open Race Log...", "Open Existing Race Log", "Open Race Log"},
        {"miSave", "Sa&ve", "Save Active Race Log", "Save Race Log"},
        {"miSaveAll", "Save All", "Save All Race Log Files", "Save all open log files..."},
        kSeparator,
        {"btnPredict", "Predict", "Force Prediction for All Race Logs", "Predict all open Race Logs"},
        {"btnSendPage", "Page", "Force Page", "Send default page"},
        kSeparator,
        // As in the View menu: the same tools.
        {"miWindPlot"}, {"miWindDirection"}, {"miWindSpeed"}, {"miVaporPressure"}, {"miAADA"},
        {"miWeather"},
        {"miRH", "Relative Humidity...", "Relative Humidity"},
        {"miABP", "Absolute Barometric Pressure...", "Absolute Barometric Pressure"},
        {"miGR", "Grains per lb...", "Grains per lb."},
        {"miADR", "Air Density Ratio...", "Air Density Ratio"},
        {"miCF", "Correction Factor...", "Correction Factor"},
        kSeparator,
        {"txtPageMessage", "Pager Message", "Custom Page Message", "Custom message to pager"},
        {"btnSend", "Send", "Send Custom Page", "Send custom message to pager"},
    }};
    return band;
}

QString toolBarLabel(const QString& toolName)
{
    static const std::pair<const char*, const char*> kLabels[] = {
        {"miNewRaceLog", "New"},        {"miOpenRaceLog", "Open"},      {"miWindPlot", "Rose"},
        {"miWindDirection", "WD"},      {"miWindSpeed", "WS"}, {"miVaporPressure", "VP"},
        {"miAADA", "AA/DA"},            {"miWeather", "Weather"},       {"miRH", "RH"},
        {"miABP", "ABP"},               {"miGR", "GR"},                 {"miADR", "ADR"},
        {"miCF", "CF"},
    };
    // A linear scan over the thirteen pairs. A name not listed returns an empty QString, which
    // tells the caller to show the caption.
    for (const auto& [name, label] : kLabels)
        if (toolName == QLatin1String(name))
            return QString::fromLatin1(label);
    return QString();
}

const std::vector<ViewTool>& viewTools()
{
    // Each tool here appears in the View menu, and its command shows the named window.
    static const std::vector<ViewTool> tools = {
        {"miWeather", "frmWeather"},   {"miWindPlot", "frmRosePlot"},
        {"miWindSpeed", "frmWindSpeed"}, {"miWindDirection", "frmWindDirection"},
        {"miVaporPressure", "frmVP"},  {"miAADA", "frmAADA"},
        {"miABP", "frmABP"},           {"miGR", "frmGR"},
        {"miRH", "frmRH"},             {"miADR", "frmADR"},
        {"miCF", "frmCF"},             {"miGraph", "frmGraph"},
        {"miGraphTS", "frmGraphTS"},   {"miGraphET", "frmGraphET"},
    };
    return tools;
}

std::vector<QString> allToolNames()
{
    // Built afresh on every call and not cached, unlike the tables.
    std::vector<QString> names;
    auto add = [&names](const BandEntry& band) {
        for (const ToolEntry& t : band.tools) {
            // txtPageMessage is the tool bar's text box, not a command, so it gets no tool name.
            if (t.isSeparator() || QLatin1String(t.name) == QLatin1String("txtPageMessage"))
                continue;
            const QString name = QString::fromLatin1(t.name);
            // The first appearance wins. miNewRaceLog is listed from the File menu, and its later
            // tool bar entry is skipped.
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    };
    // Menus come first, then pop-up bands, then the tool bar. Tool bar-only names such as btnSend
    // therefore land at the end.
    for (const BandEntry& band : menuBands())
        add(band);
    for (const BandEntry& band : popupBands())
        add(band);
    add(toolBarBand());
    return names;
}
// clang-format on
