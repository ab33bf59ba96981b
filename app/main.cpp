/*
 * Passes the command line to app::runBroadside, whose result becomes the exit status.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return app::runBroadside(argc, argv); }
