// main.cpp — the charting program QV6.
#include "shell/program/qv6_program.h"

int main(int argc, char** argv) { return RunQV6(argc, argv); }
