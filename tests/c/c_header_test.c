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

/* The vector families from C: a variadic call and a double-valued integer
   reduction cross the C calling convention. */
static int vectors(void) {
  DenseVector *a = DenseVector_Create(3), *b = DenseVector_Create(3), *d = DenseVector_Create(3);
  IDenseVector *m = IDenseVector_Create(3), *r = IDenseVector_Create(3);
  int ok = 1, index = 0;
  double value = 0.0;
  DenseVector_Series(a, 3, 1.0, 1.0);
  DenseVector_POnes(b, 3);
  DenseVector_Accumulate(d, a, b, b, b, b, NULL);
  ok = ok && DenseVector_Sum(d) == 18.0;
  DenseVector_Max(&value, &index, d);
  ok = ok && value == 7.0 && index == 3;
  ok = ok && Scalar_Add3_(1e16, 1.0, -1e16) == 1.0;
  IDenseVector_Series(m, 3, 7, -7);
  IDenseVector_SMod(r, m, 3);
  ok = ok && IDenseVector_Value_(r, 1) == 1 && IDenseVector_Value_(r, 3) == -1;
  ok = ok && IDenseVector_Sum2(m) == 98.0;
  DenseVector_Destroy(a);
  DenseVector_Destroy(b);
  DenseVector_Destroy(d);
  IDenseVector_Destroy(m);
  IDenseVector_Destroy(r);
  return ok;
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
  if (!vectors()) return 4;
  Options_Destroy(opts);
  return printed > 0 ? 0 : 3;
}
