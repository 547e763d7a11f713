#pragma once
// The message boxes a person answers: QMessageBox behind the logic's MsgBox.
#include "MessageBox.h"

class QDialog;

// Shows the box and returns the answer of the button chosen.
int showMessageBox(const MsgBoxCall& call);
// The window manager draws a title in a bold face between its buttons, where Qt sizes a dialog
// for its contents alone: a dialog as wide as its title needs, so that the title reads whole.
// Called once the dialog has its title.
void makeRoomForTitle(QDialog& dialog);
// Each program calls this at its start.
void installWidgetMessageBoxes();
