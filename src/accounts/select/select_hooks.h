#pragma once
// Connects the account selection to the layers below it: the engine's account requests
// (finding a typed account, the Select Account list, the class chooser, the account names
// and the list's state) and the posting's report of new accounts. The start-up calls it.
namespace mv {

void InstallAccountSelectionHooks();

} // namespace mv
