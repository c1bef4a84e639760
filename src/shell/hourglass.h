#pragma once
// The hourglass pointer during long work.
namespace mv {

void HourglassOn();
void HourglassOff();
// Turns the hourglass off and on again at most once a second, so a long loop keeps it drawn.
void HourglassRefresh();

} // namespace mv
