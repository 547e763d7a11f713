#pragma once
// A child window that the main window's Print and PDF Export commands reach: the trend windows,
// the wind rose and the previews. Any other active window answers that it does not support them.
class PrintableWindow {
public:
    virtual ~PrintableWindow() = default;
    virtual void PrintDocument() = 0;
    virtual void SaveAsPDF() = 0;
};
