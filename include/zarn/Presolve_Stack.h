/* Zarn presolve undo stack: the reductions made to an MCP, newest on top. */
#ifndef ZARN_PRESOLVE_STACK_H
#define ZARN_PRESOLVE_STACK_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

/* One undo record, copied in and out by value. */
typedef struct Presolve_Element {
  double old_lower; /* the variable's bounds before the change */
  double old_upper;
  int other;        /* multiplier (kind 0), partner (2, 4) or causing row (1, 3) */
  int var;          /* model index of the changed variable */
  int pass;         /* presolve pass that made the change, from 1 */
  int kind;         /* 0 bounds + recompute other, 1 bounds, 2 duplicate row,
                       3 linear column, 4 duplicate linear columns */
} Presolve_Element;

typedef struct Presolve_Stack Presolve_Stack;

ZARN_API Presolve_Stack *Presolve_Stack_Create(void);
ZARN_API void Presolve_Stack_Destroy(Presolve_Stack *stack);
ZARN_API int Presolve_Stack_GetElements_(Presolve_Stack *stack);
ZARN_API void Presolve_Stack_Push(Presolve_Stack *stack, const Presolve_Element *element);
ZARN_API void Presolve_Stack_Pop(Presolve_Stack *stack, Presolve_Element *element);
ZARN_API void Presolve_Stack_Top(Presolve_Stack *stack, Presolve_Element *element);

ZARN_END_DECLS

#endif
