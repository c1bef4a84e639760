#pragma once
// Connects the pieces that reach each other through hooks: the engine's calls up to the
// options, the broker directory, the existing-transactions grid and the matching; the
// posting's options, matching state and symbol file; and the start-up's own steps (the
// account index, the engine preparation, the shared account buffers). Hooks whose real
// side is a window not built yet keep their do-nothing defaults.
namespace mv {

// Sets every hook the program has a real implementation for. Runs once per process; later
// calls do nothing, so a test's fakes set afterwards stay in place.
void InstallProgramHooks();

} // namespace mv
