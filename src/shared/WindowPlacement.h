#pragma once
// Window placement and the print preview's zoom, kept in the settings store. Geometry is
// stored in twips, as other installations expect.
#include <QString>

class QWidget;

// Restores WindowState, Width, Height, Top and Left from keyPath; writes what is missing.
void LoadFormSettings(const QString& keyPath, QWidget* window);
// Stores WindowState, and the size and position only while the window is normal.
void SaveFormSettings(const QString& keyPath, QWidget* window);

// While set, window placement and the preview zoom are read but never written: the display-only
// instance leaves the racer's own settings to the normal instance.
void keepWindowSettings(bool keep);

// "Scale" under "SOFTWARE\Borvenn\Main\ScreenSettings": 1 when missing, kept in 0.25 .. 4.
float LoadScale();
void SaveScale(float scale);
