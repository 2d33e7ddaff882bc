#pragma once
// The game's state as JSON, written at exit with --state so that scripts and tests can
// check a run without a window. Every reference may be absent: it is written as null.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace pw {

// Read while the scene still stands, before the runtime shuts down.
nlohmann::json captureState(Runtime& rt);

// Whether the file can be written at the end, tried at the start without changing it: false
// with "<path>: <reason>" for a missing folder, a folder, a device that takes no bytes.
bool checkStateFile(const std::string& path, std::string& error);

// False with a one-line reason when the file cannot be written.
bool writeStateFile(const std::string& path, const nlohmann::json& state, std::string& error);

}  // namespace pw
