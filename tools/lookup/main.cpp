/*
 * Starts the lookup tool: run gets argc and argv, and its result becomes the exit status.
 */
#include "tools/lookup/lookup.h"

int main(int argc, char** argv) { return lookup::run(argc, argv); }
