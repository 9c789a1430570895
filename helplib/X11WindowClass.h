#pragma once

#include <QWindow>

namespace helplib {

/// Sets WM_CLASS (instance and class) of one of our own windows on X11. Qt gives every window
/// the application's class; the bug-report dialog needs one of its own so that the program
/// can tell it is open. Does nothing on other platforms. True when the property was set.
bool SetX11WindowClass(WId window, const char* instance, const char* className);

}  // namespace helplib
