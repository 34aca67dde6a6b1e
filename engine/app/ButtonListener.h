#pragma once

namespace Brisk {

// Callbacks of engine buttons. Every callback does nothing by default; a press
// with a click count forwards to the plain press.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void ButtonMouseEnter(int /*id*/) {}
    virtual void ButtonMouseLeave(int /*id*/) {}
    virtual void ButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
    virtual void ButtonPress(int id, int /*clickCount*/) { ButtonPress(id); }
    virtual void ButtonPress(int /*id*/) {}
    virtual void ButtonDepress(int /*id*/) {}
    virtual void ButtonDownTick(int /*id*/) {}
};

// Callbacks of engine dialogs: a button of a dialog was pressed or released.
class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void DialogButtonPress(int dialogId, int buttonId) = 0;
    virtual void DialogButtonDepress(int dialogId, int buttonId) = 0;
};

}  // namespace Brisk
