#pragma once

namespace app {

/// The application object: opens the X display, runs the main window as a modal dialog, and
/// ends the program when it closes.
class CBaseTemplateApp {
public:
    CBaseTemplateApp() = default;
    virtual ~CBaseTemplateApp() = default;

    /// The whole run: 0 when the main window closed normally or another companion already
    /// runs on the display (its window is brought to the front), 1 when there is no X
    /// display, 3 when the `--report` file could not be written.
    int Run(int argc, char** argv);
};

}  // namespace app
