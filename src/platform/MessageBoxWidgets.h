#pragma once
// The message boxes a person answers: QMessageBox behind the logic's MsgBox.
#include "MessageBox.h"

// Shows the box and returns the answer of the button chosen.
int showMessageBox(const MsgBoxCall& call);
// Each program calls this at its start.
void installWidgetMessageBoxes();
