/*
 * Passes the command line to mv::Main and returns its result as exit status.
 */
#include "app/startup/startup.h"

int main(int argc, char** argv) {
    return mv::Main(argc, argv);
}
