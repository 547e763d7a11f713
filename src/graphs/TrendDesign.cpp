/*
 * Builds the table of the eight trend window designs once and finds a design by its window name.
 * Each entry pairs a window and its graph control with the plots it draws, their starting Y ranges
 * and colours, the starting time axis, where its placement is stored, and the Trend and menu tool
 * that belong to it. trendDesign returns a pointer into the table, which lasts for the rest of the
 * program.
 */
#include "TrendDesign.h"

#include "shared/PlacementKeys.h"

namespace {
// Yellow is the cursor colour of each plot that gives none of its own.
constexpr quint32 kYellow = 0xFFFF00, kRed = 0xFF0000, kGreen = 0x00FF00;

// The defaults leave a plot with no cursor item, as with the TEMP plot of frmRH.
TrendPlotDesign plot(const char* name, double lo, double hi, quint32 rgb, const char* item = "",
                     const char* itemCaption = "", quint32 cursorRgb = kYellow)
{
    return {name, lo, hi, rgb, item, itemCaption, cursorRgb};
}
} // namespace

const std::vector<TrendDesign>& trendDesigns()
{
    // In every entry the marker plot is the first plot's name. TEMP appears in both frmVP and
    // frmRH, with a red cursor only in frmVP; frmCF and frmADR share the graph name "Graph".
    static const std::vector<TrendDesign> designs = {
        {"frmWindSpeed",
         "Wind Speed",
         "windSpeed",
         {plot("WS", 1, 10, 0x1BFAEF, "miWSCursor", "WS Cursor")},
         0.3,
         1,
         screenSettingsKey(QStringLiteral("frmWindSpeed")),
         Trend::WindSpeed,
         "miWindSpeed",
         "WS"},
        {"frmVP",
         "Vapor Pressure",
         "graphVP",
         {plot("VP", 0, 1, 0x00CACA, "miVPCursor", "VP Cursor"),
          plot("TEMP", 0, 1, kRed, "miTempCursor", "Temp Cursor", kRed)},
         0.2,
         1,
         screenSettingsKey(QStringLiteral("frmVP")),
         Trend::VP,
         "miVaporPressure",
         "VP"},
        {"frmAADA",
         "Adjusted Altitude",
         "graphAA",
         {plot("AA", 1000, 2000, kYellow, "miAACursor", "AA Cursor"),
          plot("DA", 2000, 3000, kGreen, "miDACursor", "DA Cursor", kGreen)},
         0.2,
         1,
         screenSettingsKey(QStringLiteral("frmAADA")),
         Trend::AADA,
         "miAADA",
         "AA"},
        {"frmABP",
         "Absolute Barometric Pressure",
         "graphABP",
         {plot("ABP", 1, 10, 0xFF00FF, "miABPCursor", "ABP Cursor")},
         0.3,
         1,
         screenSettingsKey(QStringLiteral("frmABP")),
         Trend::ABP,
         "miABP",
         "ABP"},
        {"frmGR",
         "Grains per lb",
         "graphGR",
         {plot("GR", 1, 10, 0x00FFFF, "miGRCursor", "GR Cursor")},
         0.3,
         1,
         screenSettingsKey(QStringLiteral("frmGR")),
         Trend::GR,
         "miGR",
         "GR"},
        {"frmRH",
         "Relative Humidity",
         "graphRH",
         {plot("RH", 1, 10, kGreen, "miRHCursor", "RH Cursor"), plot("TEMP", 1, 10, kRed)},
         0.2,
         1,
         screenSettingsKey(QStringLiteral("frmRH")),
         Trend::RH,
         "miRH",
         "RH"},
        {"frmCF",
         "Correction Factor",
         "Graph",
         {plot("CF", 1, 10, 0xD926C7, "miCFCursor", "CF Cursor")},
         0.3,
         1,
         screenSettingsKey(QStringLiteral("frmCF")),
         Trend::CF,
         "miCF",
         "CF"},
        {"frmADR",
         "Air Density Ratio",
         "Graph",
         {plot("ADR", 1, 10, 0xFF0080, "miADRCursor", "ADR Cursor")},
         0.3,
         1,
         screenSettingsKey(QStringLiteral("frmADR")),
         Trend::ADR,
         "miADR",
         "ADR"},
    };
    return designs;
}

const TrendDesign* trendDesign(const QString& window)
{
    // Exact, case-sensitive match; the window names are all different, so at most one design
    // matches.
    for (const TrendDesign& d : trendDesigns())
        if (d.window == window)
            return &d;
    return nullptr;
}
