// antscan: measures an antenna's radiation pattern with a TinySA analyser and writes a .PLP polar plot file.
#include "run/scanrun.h"

int main() { return antscan::scanrun(); }
