// The Basis over a scripted LU layer: every inform code of the three
// routines and what the Basis makes of it.
#include <string>

#include "linalg/sparse_impl.hpp"
#include "runtime/options.hpp"
#include "scripted_lu.hpp"
#include "zarn_test.hpp"

namespace {

using scripted_lu::script;

// Every test starts from a reset script, because the script outlives a single test. The matrix is
// diagonal and its values play no part in the scripted routines; the inform codes steer each
// result.
class InformTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    scripted_lu::reset();
    A = SparseMatrix_Create(3, 3, 9);
    // Starts, rows and column numbers count from 1 while the arrays count from 0: column j holds
    // one entry, 2.0 in row j + 1, at position j.
    for (int j = 0; j < 3; ++j) {
      A->col->array[j] = j + 1;
      A->len->array[j] = 1;
      A->row->array[j] = j + 1;
      A->data->array[j] = 2.0;
    }
    zarn::set_shape(A, 3, 3, 3);
    cols = IDenseVector_Create(3);
    for (int k = 0; k < 3; ++k) cols->array[k] = k + 1;
    cols->elements = 3;
    x = DenseVector_Create(3);
    rhs = DenseVector_Create(3);
    DenseVector_POnes(rhs, 3);
    b = Basis_Create(3, 3, 3);
  }
  void TearDown() override {
    Basis_Destroy(b);
    DenseVector_Destroy(x);
    DenseVector_Destroy(rhs);
    IDenseVector_Destroy(cols);
    SparseMatrix_Destroy(A);
    ZarnTest::TearDown();
  }
  SparseMatrix *A;
  IDenseVector *cols;
  DenseVector *x, *rhs;
  Basis *b;
};

TEST_F(InformTest, SingularInformsGiveThree) {
  for (int inform : {1, -1, 2}) {
    SCOPED_TRACE(inform);
    sink.clear();
    script().factor_informs = {inform};
    script().singularities = 2;
    EXPECT_EQ(Basis_Factor(b, A, cols), 3);
    EXPECT_EQ(sink.status(), "Factorization: number of singularities 2(3)\n");
    EXPECT_TRUE(sink.log().empty());
  }
  // singularities is still 2 from the loop, since only the inform queue is refilled. With the
  // option on, the same sentence has to reach the log.
  common_options[zarn::kCommon_output_factorization_singularities].bvalue = 1;
  sink.clear();
  script().factor_informs = {1};
  Basis_Factor(b, A, cols);
  EXPECT_EQ(sink.log(), "Factorization: number of singularities 2(3)\n");
}

TEST_F(InformTest, TooLittleStorageGrowsTheBlockAndRetries) {
  // The first lu1fac call takes the 7, the second the 0. With minlen at 0 the script reports lena
  // + 1 as the minimum, one more than it was offered, so a block of the same length would not do.
  script().factor_informs = {7, 0};
  const int before = script().factor_calls;
  EXPECT_EQ(Basis_Factor(b, A, cols), 0);
  EXPECT_EQ(script().factor_calls - before, 2);
  EXPECT_NE(sink.status().find("Basis: Resize: refactorization: 1, storage allocated for basis: "),
            std::string::npos);
  EXPECT_GT(script().last_lena, 15);  // the first block held 15 entries
}

TEST_F(InformTest, RetryWithEnoughForTheMinimumRaisesLuroom) {
  // The layer asks for more (inform 7) while its minimum fits the rule's
  // need: the storage factor is raised by 0.1, up to 5.0.
  script().factor_informs = {7, 0};
  // A minimum of 2 beside 40 factor entries sets this path apart from the plain growth above:
  // luroom goes from 0.75 to 0.85.
  script().minlen = 2;
  script().factor_entries = 40;
  EXPECT_EQ(Basis_Factor(b, A, cols), 0);
  EXPECT_DOUBLE_EQ(common_options[zarn::kCommon_factorization_luroom].value, 0.85);
  EXPECT_NE(sink.status().find("Basis: Resize: factorization_luroom increase (0.75 -> 0.85)\n"),
            std::string::npos);
  // At the cap the retry still succeeds, but the factor must stay at exactly 5.0. The sink is
  // cleared first, or the earlier increase message would still be found.
  common_options[zarn::kCommon_factorization_luroom].value = 5.0;
  script().factor_informs = {7, 0};
  sink.clear();
  EXPECT_EQ(Basis_Factor(b, A, cols), 0);
  EXPECT_EQ(common_options[zarn::kCommon_factorization_luroom].value, 5.0);
  EXPECT_EQ(sink.status().find("luroom increase"), std::string::npos);
}

TEST_F(InformTest, TooLittleFixedStorageGivesFour) {
  // With a fixed size the 7 ends the attempt: a second lu1fac call would find the queue empty and
  // read inform 0.
  Basis_SetFixedNNZ(b, 1);
  script().factor_informs = {7};
  EXPECT_EQ(Basis_Factor(b, A, cols), 4);
  EXPECT_EQ(sink.log(), "Tried to increase factorization size.\n");
}

TEST_F(InformTest, ReplacementInforms) {
  script().factor_entries = 6;
  ASSERT_EQ(Basis_Factor(b, A, cols), 0);
  Basis_Solve(b, x, rhs);
  script().replace_informs = {0};
  EXPECT_EQ(Basis_Replace(b, A, cols, 1), 2);
  for (int inform : {1, -1, 2, 7}) {
    SCOPED_TRACE(inform);
    script().replace_informs = {inform};
    // The count is taken afresh each round: a declined update must lead to exactly one lu1fac
    // call, which reads 0 from the empty queue.
    const int calls = script().factor_calls;
    EXPECT_EQ(Basis_Replace(b, A, cols, 2), 1);  // declined: refactorised
    EXPECT_EQ(script().factor_calls, calls + 1);
  }
  // The update is declined and the factorisation that follows is singular. The scripted count is 0
  // here, so the 3 rests on the inform alone.
  script().replace_informs = {1};
  script().factor_informs = {1};
  EXPECT_EQ(Basis_Replace(b, A, cols, 3), 3);
}

TEST_F(InformTest, FatalInforms) {
  struct Case { int inform; const char *sentence; } factor[] = {
      {3, "Factorization: FactorStatus: error status: 3.\n"},
      {4, "Factorization: FactorStatus: error status: 4.\n"},
      {8, "Factorization: FactorStatus: error status: 8.\n"},
      {5, "Factorization: FactorStatus: unknown status: 5.\n"},
      {6, "Factorization: FactorStatus: unknown status: 6.\n"},
      {-2, "Factorization: FactorStatus: unknown status: -2.\n"},
  };
  for (const auto &c : factor) {
    SCOPED_TRACE(c.inform);
    EXPECT_ZARN_SENTENCE(
        {
          script().factor_informs = {c.inform};
          Basis_Factor(b, A, cols);
        },
        c.sentence);
    // Basis_Factor has to succeed here, reading 0 from an empty queue, so that the ending comes
    // from the replacement.
    EXPECT_ZARN_SENTENCE(
        {
          Basis_Factor(b, A, cols);
          script().replace_informs = {c.inform};
          Basis_Replace(b, A, cols, 1);
        },
        c.sentence);
  }
}

TEST_F(InformTest, FailedSolveReportsTheResidualAndEnds) {
  ASSERT_EQ(Basis_Factor(b, A, cols), 0);
  // The block runs in a child process, so its script changes do not reach the check after it. The
  // expected text is a regular expression, hence the escaped dots and stars; the residual 0.25
  // prints as 2.500000e-01.
  EXPECT_EXIT(
      {
        zarn_test::prepare_death();
        script().solve_informs = {1};
        script().residual = 0.25;
        Basis_Solve(b, x, rhs);
      },
      ::testing::ExitedWithCode(255),
      "Solve failed: residual: 2\\.500000e-01\n  \\*\\* SOLVER ERROR \\*\\*\n"
      "Factorization: SolveStatus: unknown status: 1\n");
  EXPECT_ZARN_SENTENCE(
      {
        script().solve_informs = {3};
        Basis_SolveT(b, x, rhs);
      },
      "Factorization: SolveStatus: unknown status: 3\n");
}

}  // namespace
