// DenseVector: the C family over the shared vector implementation.
#include "linalg/vector_impl.hpp"

using zarn::VecTraits;

extern "C" {

DenseVector *DenseVector_Create(int n) { return zarn::vec_create<DenseVector>(n); }
DenseVector *DenseVector_Reference(DenseVector *v) { return zarn::vec_reference(v); }
void DenseVector_Destroy(DenseVector *v) { zarn::vec_destroy(v); }
DenseVector *DenseVector_Size(DenseVector *v, int n) { return zarn::vec_size(v, n); }
DenseVector *DenseVector_Clone(DenseVector *dest, DenseVector *src, IDenseVector *mask) {
  return zarn::vec_clone(dest, src, mask);
}

int DenseVector_GetMaxElements_(DenseVector *v) { return zarn::vec_get_max_elements(v); }
int DenseVector_GetElements_(DenseVector *v) { return zarn::vec_get_elements(v); }
DenseVector *DenseVector_SetElements_(DenseVector *v, int n) { return zarn::vec_set_elements(v, n); }
double *DenseVector_Array_(DenseVector *v) { return zarn::vec_array(v); }
double DenseVector_Value_(DenseVector *v, int i) { return zarn::vec_value(v, i); }
DenseVector *DenseVector_ReplaceElement_(DenseVector *v, int i, double s) {
  return zarn::vec_replace_element(v, i, s);
}

void DenseVector_Display(DenseVector *v, const char *format, int mode) {
  zarn::vec_display(v, format, mode, "Display", false);
}
void DenseVector_DisplayDense(DenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<DenseVector>::dense_format, mode, "Display", false);
}
void DenseVector_DisplaySparse(DenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<DenseVector>::dense_format, mode, "DisplaySparse", true);
}

}  // extern "C"
