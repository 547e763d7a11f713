/*
 * Places a marker for each run and each open trend window, in kMarked order, at the run's time of
 * day and at the run's value of that window's quantity, on the window's marker plot. The
 * correction factor has no grid column, so it is computed from the same run's Temp, ABP and VP
 * cells. Any exception inside the walk ends it, shows one message and returns false.
 */
#include "RunMarkers.h"

#include "TrendDesign.h"
#include "platform/MessageBox.h"
#include "racelog/RaceLogModel.h"
#include "shared/TextRules.h"

#include <optional>

namespace {
struct MarkedWindow {
    const char* window;
    int column; // the run's value; -1 for the correction factor
};
// The order in which each run is marked.
const MarkedWindow kMarked[] = {
    {"frmWindSpeed", LogCol::WS}, {"frmABP", LogCol::ABP}, {"frmRH", LogCol::RH},
    {"frmADR", LogCol::ADR},      {"frmCF", -1},           {"frmGR", LogCol::GR},
    {"frmVP", LogCol::VP},        {"frmAADA", LogCol::AA},
};

// Empty when the text is no number or when toSingle gives nothing.
std::optional<float> single(const QString& text)
{
    const auto value = numericValue(text);
    return value ? toSingle(*value) : std::nullopt;
}

// Thrown only to leave both loops at once when correctionFactor gives nothing.
struct NoCorrectionFactor {};
} // namespace

bool loadAnnotations(const WeatherViews& views, const QString& pageIdentifier, int runCount,
                     const RunCellText& cell)
{
    try {
        for (int run = 1; run <= runCount; ++run) {
            // The time of day alone places the marker on the time axis.
            const auto at = parseDateTime(cell(run, LogCol::Time));
            if (!at)
                continue;
            // The time fraction is narrowed to float before it is stored as a double, so x carries
            // only single precision.
            const double x = float(toDayFraction(at->time()));
            const QString caption = pageIdentifier + " " + QString::number(run);
            for (const MarkedWindow& marked : kMarked) {
                const TrendDesign* design = trendDesign(marked.window);
                TrendView* view = views.trend(design->trend);
                // A window with no view is not open, and its marker is skipped.
                if (!view)
                    continue;
                std::optional<float> y;
                if (marked.column >= 0) {
                    y = single(cell(run, marked.column));
                } else {
                    const auto temp = single(cell(run, LogCol::Temp));
                    const auto abp = single(cell(run, LogCol::ABP));
                    const auto vp = single(cell(run, LogCol::VP));
                    // If any of the three cells is no number, y stays empty and only this window
                    // is skipped, with no exception.
                    if (temp && abp && vp) {
                        y = correctionFactor(*abp, *temp, *vp);
                        if (!y)
                            throw NoCorrectionFactor();
                    }
                }
                if (y)
                    view->addAnnotation(design->markerPlot, caption, x, *y);
            }
        }
    } catch (...) {
        MsgBox("Unable to load all annotations!", vbCritical, "Cirrodyn - Annotations");
        return false;
    }
    return true;
}
