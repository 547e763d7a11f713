#pragma once
// Where each kind of child window keeps its placement in the settings store: the one table the
// windows take their key from.
#include <QString>

// The key under which a kind of child window keeps its placement, by the window's name
// ("frmWindSpeed", "frmLog" ...); empty for a window that keeps none.
QString screenSettingsKey(const QString& windowName);
