// The quobo executable.
#include "DesktopApp.h"

int main(int argc, char** argv) { return runQuobo(argc, argv); }
