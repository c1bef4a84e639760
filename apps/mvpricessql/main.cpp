/*
 * Passes the command line to mv::PriceMain and returns its result as exit status.
 */
#include "app/startup/price_startup.h"

int main(int argc, char** argv) {
    return mv::PriceMain(argc, argv);
}
