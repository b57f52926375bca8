/* A plain C11 host compiles against zarn.h alone and calls the library. */
#include <stdio.h>
#include <string.h>

#include "zarn.h"

static int printed;

static void count_print(void *data, int mode, const char *text) {
  (void)data;
  (void)mode;
  printed += (int)strlen(text);
}

int main(void) {
  Output_Interface sink = {NULL, count_print, NULL};
  Options *opts = Options_Create();
  void *p;
  Options_Default(opts);
  Output_SetInterface(&sink);
  Options_Set(opts, "major_iteration_limit 42");
  if (Options_GetInt(opts, "major_iteration_limit") != 42) return 1;
  if (common_options[0].value != 1e20) return 2;
  p = Memory_Allocate(16);
  Memory_Free(p);
  Output_Printf(OUTPUT_STATUS, "%d\n", 7);
  Output_Default();
  Options_Destroy(opts);
  return printed > 0 ? 0 : 3;
}
