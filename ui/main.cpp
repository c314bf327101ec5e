/*
 * Passes the arguments to ProgramMain, whose result becomes the exit code.
 */
#include "ui/startup.h"

int main(int argc, char** argv) {
    return kenmei::ProgramMain(argc, argv);
}
