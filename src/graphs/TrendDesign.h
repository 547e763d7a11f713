#pragma once
// The eight trend windows are one design; this table holds what differs between them.
#include "WeatherWindows.h"

#include <QString>
#include <QtGlobal>
#include <vector>

struct TrendPlotDesign {
    QString name;          // plot, Y axis and cursor name
    double yMin, yMax;     // the Y axis range before data arrives
    quint32 rgb;           // 0xRRGGBB
    QString cursorItem;    // "miVPCursor"; empty when the plot has no cursor
    QString cursorCaption; // "VP Cursor"
    quint32 cursorRgb;
};

struct TrendDesign {
    QString window;                     // "frmWindSpeed"
    QString caption;                    // design caption, also the chart title of print and PDF
    QString graph;                      // the graph control's name
    std::vector<TrendPlotDesign> plots; // the first takes points charted on the graph as a whole
    double xMin, xMax;                  // the time axis before data arrives
    QString placementKey;
    Trend trend;      // its view and open flag in the state
    QString showTool; // the main window's tool that shows it
    // Run marker: the plot it belongs to.
    QString markerPlot;
};

// The eight, in the order of the View menu's trend tools.
const std::vector<TrendDesign>& trendDesigns();
// By window name ("frmCF"); nullptr when there is none.
const TrendDesign* trendDesign(const QString& window);
