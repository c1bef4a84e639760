/*
 * Installs the spreadsheet writer first and then grid printing, both in one call.
 */
#include "ui/toolkit/grid_services.h"

#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/grid_printing.h"

namespace mv {

void InstallGridServices() {
    InstallFlexExcelWriter();
    InstallGridPrinting();
}

} // namespace mv
