// kitcheck: the kit checker as a native command.
#include "kitcheck/KitCheck.h"

int main(int argc, char** argv) { return kitcheck::KitCheckMain(argc, argv); }
