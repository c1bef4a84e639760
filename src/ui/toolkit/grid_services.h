#pragma once
// The grid models' printing and spreadsheet files, installed through the toolkit.

namespace mv {

// Lets the grid models print themselves and write spreadsheet files through the toolkit.
// Idempotent; the helpers that need it call it themselves.
void InstallGridServices();

} // namespace mv
