#pragma once

#include "app/PlayPorts.h"
#include "engine/Engine.h"

namespace app {

/// The engine as the play cycle sees it.
class EngineAdapter : public EnginePort {
public:
    explicit EngineAdapter(engine::Engine& engine) : engine_(engine) {}

    Move NextMove(const screen::GameStateString& state) override { return engine_.NextMove(state); }
    bool IsThinking() const override { return engine_.IsThinking(); }
    platform::Point ClickPoint() const override { return engine_.ClickPoint(); }

private:
    engine::Engine& engine_;
};

}  // namespace app
