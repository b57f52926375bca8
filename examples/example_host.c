/* A small host: sets up the options, reads an options file when one is
   named on the command line, and displays the settings. */
#include <stdio.h>

#include "zarn.h"

int main(int argc, char **argv) {
  Options *opts;
  Output_SetLog(stdout);
  Output_SetStatus(stdout);
  opts = Options_Create();
  Options_Default(opts);
  if (argc > 1) Options_Read(opts, argv[1]);
  Options_Display(opts);
  Options_Destroy(opts);
  return 0;
}
