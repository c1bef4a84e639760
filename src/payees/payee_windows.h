#pragma once
// Installs the Automatic Entries window, the address record routines and the Info for Name
// & Address and Periodic Transactions windows behind the payee maintenance.
namespace mv {
void InstallPayeeWindows();
} // namespace mv
