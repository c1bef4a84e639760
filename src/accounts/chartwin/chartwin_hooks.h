#pragma once
// The start-up's part for the chart-selection window: the engine's chart-selection hooks.
namespace mv {

void InstallChartSelectionHooks();

} // namespace mv
