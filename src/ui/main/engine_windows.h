#pragma once
// Sets the engine's hooks to the small windows of this folder (Enter Symbol, Set Closed
// Period) and to the progress window. The program calls it at start-up.
namespace mv {
void InstallEngineWindowHooks();
} // namespace mv
