#pragma once

namespace app {

/// The application object: opens the X display, runs the main window as a modal dialog, and
/// ends the program when it closes.
class CBaseTemplateApp {
public:
    CBaseTemplateApp() = default;
    virtual ~CBaseTemplateApp() = default;

    /// The whole run: 0 when the main window closed normally, 1 when there is no X display.
    int Run(int argc, char** argv);
};

}  // namespace app
