// IDenseVector: the C family over the shared vector implementation.
#include "linalg/vector_impl.hpp"

using zarn::VecTraits;

extern "C" {

IDenseVector *IDenseVector_Create(int n) { return zarn::vec_create<IDenseVector>(n); }
IDenseVector *IDenseVector_Reference(IDenseVector *v) { return zarn::vec_reference(v); }
void IDenseVector_Destroy(IDenseVector *v) { zarn::vec_destroy(v); }
IDenseVector *IDenseVector_Size(IDenseVector *v, int n) { return zarn::vec_size(v, n); }
IDenseVector *IDenseVector_Clone(IDenseVector *dest, IDenseVector *src, IDenseVector *mask) {
  return zarn::vec_clone(dest, src, mask);
}

int IDenseVector_GetMaxElements_(IDenseVector *v) { return zarn::vec_get_max_elements(v); }
int IDenseVector_GetElements_(IDenseVector *v) { return zarn::vec_get_elements(v); }
IDenseVector *IDenseVector_SetElements_(IDenseVector *v, int n) { return zarn::vec_set_elements(v, n); }
int *IDenseVector_Array_(IDenseVector *v) { return zarn::vec_array(v); }
int IDenseVector_Value_(IDenseVector *v, int i) { return zarn::vec_value(v, i); }
IDenseVector *IDenseVector_ReplaceElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_replace_element(v, i, s);
}

void IDenseVector_Display(IDenseVector *v, const char *format, int mode) {
  zarn::vec_display(v, format, mode, "Display", false);
}
void IDenseVector_DisplayDense(IDenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<IDenseVector>::dense_format, mode, "Display", false);
}
void IDenseVector_DisplaySparse(IDenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<IDenseVector>::dense_format, mode, "DisplaySparse", true);
}

}  // extern "C"
