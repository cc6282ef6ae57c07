// casefile: the game on the desktop (see `casefile --help`).
#include "desktop/program.h"

int main(int argc, char** argv) {
    return desktop::runProgram(argc, argv);
}
