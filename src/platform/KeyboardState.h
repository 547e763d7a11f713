#pragma once
// The lock states the status bar shows. Caps Lock and Num Lock come from the keyboard's lights
// where the system shows them; Insert has no light, so the program keeps its state itself,
// toggled by each press of the Insert key.
#include <functional>

struct KeyboardLocks {
    bool insert = false;
    bool caps = false;
    bool num = false;
    bool operator==(const KeyboardLocks&) const = default;
};

KeyboardLocks keyboardLocks();
// The Insert key was pressed.
void toggleInsertMode();
// Tests set what the keyboard shows; nullptr goes back to the keyboard.
void setKeyboardLocksReader(std::function<KeyboardLocks()> reader);
