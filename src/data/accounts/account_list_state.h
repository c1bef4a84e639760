#pragma once
// The Select Account table is rebuilt lazily: settings slot 67 says what its next use must do
// (0 up to date, 1 rebuild, 3 extend it with the accounts added since).
namespace mv {

// The account list must be rebuilt (accounts changed).
void InvalidateActList();
// Accounts were added: extend the list unless a rebuild is pending.
void ActListChanged();

} // namespace mv
