// CommonWorkspace: lifecycle, growth of every member, groups on first use.
#include "linalg/vector_impl.hpp"
#include "linalg/workspace_impl.hpp"
#include "zarn_test.hpp"

namespace {

// The pool under test is one process-wide object reached through the global commonWorkspace, so a
// test that ends while still holding references would hand its sizes to the next test. The fixture
// prevents this by giving up every remaining reference on teardown, and a test may therefore end
// with the pool alive. Each test creates the pool at the dimension it needs, takes members through
// the accessors, changes the size and looks at the capacities again through the same pointers.
class PoolTest : public zarn_test::ZarnTest {
 protected:
  // One Destroy gives up one reference, and the pointer turns null only with the last, hence a
  // loop. The null test comes first because Destroy on a null pool is reported as an error.
  void TearDown() override {
    while (commonWorkspace != nullptr) CommonWorkspace_Destroy();
    ZarnTest::TearDown();
  }
};

// Two Create calls and one Reference make three holders, so the pool must outlive two Destroy
// calls and go with the third.
TEST_F(PoolTest, NestedHoldersShareOnePool) {
  CommonWorkspace_Create(0, 0);
  CommonWorkspace *first = commonWorkspace;
  ASSERT_NE(first, nullptr);
  // A dimension of 0 still gives a vector with room for one element.
  EXPECT_EQ(CommonWorkspace_DenseVector(1)->max_elements, 1);
  // Create on a live pool joins it and grows it: vector 1 goes from capacity 1 to 5 while the pool
  // keeps its address.
  CommonWorkspace_Create(5, 7);
  CommonWorkspace_Reference();
  EXPECT_EQ(commonWorkspace, first);
  EXPECT_EQ(CommonWorkspace_DenseVector(1)->max_elements, 5);
  CommonWorkspace_Destroy();
  CommonWorkspace_Destroy();
  EXPECT_EQ(commonWorkspace, first);
  CommonWorkspace_Destroy();
  EXPECT_EQ(commonWorkspace, nullptr);
}

// A number names one vector for the life of the pool, so two users of the same number share its
// contents.
TEST_F(PoolTest, SameNumberSameVectorFreshOnesAreEmpty) {
  CommonWorkspace_Create(4, 4);
  DenseVector *v = CommonWorkspace_DenseVector(3);
  EXPECT_EQ(v->elements, 0);
  EXPECT_EQ(CommonWorkspace_DenseVector(3), v);
  EXPECT_NE(CommonWorkspace_DenseVector(4), v);
  // 15 is the highest number accepted here; the Errors test shows 16 refused.
  EXPECT_EQ(CommonWorkspace_IDenseVector(15), CommonWorkspace_IDenseVector(15));
}

// The members whose capacity follows the dimension, for the growth table.
int vector_capacity() { return CommonWorkspace_DenseVector(2)->max_elements; }

// n and nnz are the sizes asked for; want_size and want_nnz are the capacities expected
// afterwards.
struct GrowthCase {
  const char *name;
  int n, nnz;
  int want_size, want_nnz;
};
// Every row starts from a pool of 10 and 50, and each size grows independently to the larger of
// old and asked. Asking for 5 and 5 leaves 10 and 50, since nothing shrinks.
const GrowthCase kGrowth[] = {
    {"entries only", 10, 500, 10, 500},
    {"dimension only", 300, 50, 300, 50},
    {"both", 300, 500, 300, 500},
    {"neither", 5, 5, 10, 50},
};

// Members are fetched before the growth and read through the same pointers after it, so growth has
// to happen inside the existing records.
TEST_F(PoolTest, GrowthReachesEveryMember) {
  for (const auto &c : kGrowth) {
    SCOPED_TRACE(c.name);
    CommonWorkspace_Create(10, 50);
    Evaluation *e = CommonWorkspace_Evaluation();
    SparseMatrix *m = CommonWorkspace_SparseMatrix();
    SparseMatrix *dphi = CommonWorkspace_DPhi();
    CommonWorkspace_Basis();
    DenseVector *g = CommonWorkspace_GMRES_G();
    DenseVector *ip = CommonWorkspace_OR_IP_APK();
    DenseVector *h = CommonWorkspace_Search_H();
    IDenseVector *cols = CommonWorkspace_COLS();
    // Brings vector 2 into being at the old size. Without this call it would first be made after
    // the growth, and the check below would say nothing about growing.
    vector_capacity();
    CommonWorkspace_Size(c.n, c.nnz);
    EXPECT_EQ(vector_capacity(), c.want_size);
    EXPECT_EQ(h->max_elements, c.want_size);
    EXPECT_EQ(cols->max_elements, c.want_size);
    EXPECT_EQ(Evaluation_GetMaxSize(e), c.want_size);
    EXPECT_EQ(Evaluation_GetMaxNNZ(e), c.want_nnz);
    EXPECT_EQ(SparseMatrix_GetMaxRows(m), c.want_size);
    EXPECT_EQ(SparseMatrix_GetMaxCols(m), c.want_size);
    EXPECT_EQ(SparseMatrix_GetMaxNNZ(m), c.want_nnz);
    EXPECT_EQ(SparseMatrix_GetMaxCols(dphi), c.want_size);
    EXPECT_EQ(SparseMatrix_GetMaxNNZ(dphi), c.want_nnz);
    // This vector has a floor of 200, the GMRES limit: dimension 10 leaves it at 200, dimension
    // 300 takes it to 300.
    EXPECT_EQ(g->max_elements, c.want_size > 200 ? c.want_size : 200);
    // This capacity does not follow the dimension and stays 10 even in the rows that grow to 300.
    EXPECT_EQ(ip->max_elements, 10);
    // The next row needs a new pool. Joining this one would keep a dimension of 300 and break the
    // row that expects 10.
    CommonWorkspace_Destroy();
  }
}

TEST_F(PoolTest, EntryGrowthKeepsVectorContents) {
  CommonWorkspace_Create(3, 3);
  DenseVector *v = CommonWorkspace_DenseVector(1);
  DenseVector_Values(v, 3, 2.5);
  // Only the entry count grows, from 3 to 100, and the vector must keep both its length and its
  // values.
  CommonWorkspace_Size(3, 100);
  EXPECT_EQ(v->elements, 3);
  EXPECT_EQ(v->array[2], 2.5);
}

// The first accessor call of a group creates its members at the current dimension, and later calls
// return the same pointers.
TEST_F(PoolTest, GroupsAreCreatedWholeOnFirstUse) {
  CommonWorkspace_Create(6, 6);
  IDenseVector *bu = CommonWorkspace_BU();
  EXPECT_EQ(bu->max_elements, 6);
  SparseMatrix *dphi = CommonWorkspace_DPhi();
  EXPECT_EQ(CommonWorkspace_DPhi(), dphi);
  EXPECT_EQ(CommonWorkspace_BU(), bu);
  DenseVector **orpk = CommonWorkspace_OR_PK();
  for (int i = 0; i < CommonWorkspace_OR_MAX(); ++i) EXPECT_EQ(orpk[i]->max_elements, 6);
  DenseVector **vect = CommonWorkspace_GMRES_VECT();
  // Going through this accessor fills all 200 slots, so the last one can be read at once;
  // gmres_vectors fills fewer.
  EXPECT_EQ(vect[199]->max_elements, 6);
  // Sized by the GMRES limit of 200, not by the dimension of 6.
  EXPECT_EQ(CommonWorkspace_GMRES_S()->max_elements, 200);
  EXPECT_EQ(CommonWorkspace_Chol_V()[9]->max_elements, 6);
  EXPECT_EQ(CommonWorkspace_RPert()->max_elements, 6);
  EXPECT_EQ(CommonWorkspace_AZK()->max_elements, 6);
  EXPECT_EQ(CommonWorkspace_Chol_MAX(), 10);
  EXPECT_EQ(CommonWorkspace_GMRES_MAX(), 200);
}

// GMRES takes only the basis vectors of its restart length; the rest of the
// 200 slots stay empty until asked for, and the pool's growth reaches the
// ones that exist.
TEST_F(PoolTest, GmresBasisVectorsAreMadeOnlyAsFarAsAsked) {
  CommonWorkspace_Create(6, 6);
  EXPECT_EQ(CommonWorkspace_GMRES_Z()->max_elements, 6);
  // Fills slots 0 to 2 and leaves the others null. The returned array is the pool's own, so v
  // stays usable through the calls below.
  DenseVector **v = zarn::gmres_vectors(3);
  EXPECT_EQ(v[2]->max_elements, 6);
  EXPECT_EQ(v[3], nullptr);
  EXPECT_EQ(v[199], nullptr);
  DenseVector *first = v[0];
  CommonWorkspace_Size(300, 6);
  EXPECT_EQ(v[0], first);
  EXPECT_EQ(v[0]->max_elements, 300);
  // Slots 0 to 2 are kept, and 3 and 4 are added at the current dimension of 300, not the 6 the
  // pool began with.
  zarn::gmres_vectors(5);
  EXPECT_EQ(v[4]->max_elements, 300);
  EXPECT_EQ(v[5], nullptr);
  EXPECT_EQ(CommonWorkspace_GMRES_VECT(), v);
  EXPECT_EQ(v[199]->max_elements, 300);
  // One more than the 200 slots.
  EXPECT_ZARN_ERROR(zarn::gmres_vectors(201), "CommonWorkspace", "GMRESAllocate",
                    "invalid argument");
}

// No pool exists at first, so the calls up to Create meet a null workspace. Accessors that belong
// to a group report the group's allocating step, such as BasisAllocate for RHS, not their own
// name.
TEST_F(PoolTest, Errors) {
  EXPECT_ZARN_ERROR(CommonWorkspace_Destroy(), "CommonWorkspace", "Destroy", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Reference(), "CommonWorkspace", "Reference", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Size(1, 1), "CommonWorkspace", "Size", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Evaluation(), "CommonWorkspace", "Evaluation", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Basis(), "CommonWorkspace", "Basis", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_DenseVector(1), "CommonWorkspace", "DenseVector", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_RHS(), "CommonWorkspace", "BasisAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_H(), "CommonWorkspace", "MeritAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_PK(), "CommonWorkspace", "IterativeAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_OR_PK(), "CommonWorkspace", "OrthoAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_GMRES_C(), "CommonWorkspace", "GMRESAllocate", "null workspace");
  EXPECT_ZARN_ERROR(zarn::gmres_vectors(1), "CommonWorkspace", "GMRESAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Chol_L(), "CommonWorkspace", "PrecondAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_CScale(), "CommonWorkspace", "ScaleAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Search_Z(), "CommonWorkspace", "SearchAllocate", "null workspace");
  EXPECT_ZARN_ERROR(CommonWorkspace_Create(-1, 0), "CommonWorkspace", "Create", "invalid argument");
  // The remaining cases need a live pool, so that the bad argument is the only thing wrong.
  CommonWorkspace_Create(2, 2);
  // Vector numbers start at 1.
  EXPECT_ZARN_ERROR(CommonWorkspace_DenseVector(0), "CommonWorkspace", "DenseVector", "invalid argument");
  EXPECT_ZARN_ERROR(CommonWorkspace_IDenseVector(16), "CommonWorkspace", "IDenseVector", "invalid argument");
  EXPECT_ZARN_ERROR(CommonWorkspace_Size(1, -1), "CommonWorkspace", "Size", "invalid argument");
}

}  // namespace
