// Point record: life cycle, sizes, clone, the multiplier operations and the
// distances, and its whole-sentence errors.
#include <cmath>
#include <functional>

#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;

namespace {

// Checks the Point record, which carries three vectors of equal length: z and the multipliers w
// and v. Small helpers build a point, an MCP that serves only as a holder of bounds, and an
// evaluation that holds only function values; the tests then run one operation and compare the
// vectors entry by entry. Projection and the best multipliers follow the same pattern, in which w
// belongs to the lower bound and v to the upper one. The error table runs each bad call and
// compares the complete message, so rewording a message means changing the table as well.
class PointTest : public zarn_test::ZarnTest {};

using PT = sparse_test::Handle<Point, Point_Destroy>;

// Sets the length from z alone, so w and v must be at least as long as z, and p must have been
// created with enough capacity because Point_SetSize refuses to grow it.
void fill(Point *p, const Vec &z, const Vec &w, const Vec &v) {
  Point_SetSize(p, static_cast<int>(z.size()));
  for (size_t i = 0; i < z.size(); ++i) {
    Point_GetZ(p)->array[i] = z[i];
    Point_GetW(p)->array[i] = w[i];
    Point_GetV(p)->array[i] = v[i];
  }
}

// An MCP whose algorithm bounds are l and u.
MCPHandle bounds(const Vec &l, const Vec &u) {
  // The single entry is only a placeholder capacity, since the tests read nothing but bounds from
  // this record. The bounds are written straight into the algorithm view, without MCP_Start.
  MCPHandle mcp(MCP_Create(static_cast<int>(l.size()), 1));
  DenseVector_Clone(mcp->alg_l, sparse_test::vec(l), nullptr);
  DenseVector_Clone(mcp->alg_u, sparse_test::vec(u), nullptr);
  return mcp;
}

// Only the function values are filled in; the Jacobian stays empty, which suffices for the
// multiplier operations.
EV evaluation(const Vec &F) {
  EV e(Evaluation_Create(static_cast<int>(F.size()), 1));
  Evaluation_SetSize(e, static_cast<int>(F.size()));
  for (size_t i = 0; i < F.size(); ++i) e->f->array[i] = F[i];
  return e;
}

TEST_F(PointTest, SizesAndVectors) {
  PT p(Point_Create(2));
  EXPECT_EQ(Point_GetZ(p)->max_elements, 2);
  // Creation reserves capacity but leaves the length at 0, so a point needs Point_SetSize before
  // its entries count.
  EXPECT_EQ(Point_GetZ(p)->elements, 0);
  Point_SetSize(p, 2);
  for (DenseVector *v : {Point_GetZ(p), Point_GetW(p), Point_GetV(p)}) EXPECT_EQ(v->elements, 2);
  Point_Size(p, 1);  // never shrinks
  EXPECT_EQ(Point_GetW(p)->max_elements, 2);
  Point_Size(p, 5);
  Point_SetSize(p, 5);
  for (DenseVector *v : {Point_GetZ(p), Point_GetW(p), Point_GetV(p)}) {
    EXPECT_EQ(v->max_elements, 5);
    EXPECT_EQ(v->elements, 5);
  }
  EXPECT_EQ(Point_Reference(p), p.get());
  // Undoes the reference taken on the line above. Without it the handle's own release would leave
  // the count at 1 and leak the point.
  Point_Destroy(p);  // the handle holds the last reference
}

TEST_F(PointTest, CloneCopiesSizeAndVectors) {
  // The destination has capacity 4 and the source length 3; the clone must end with length 3,
  // which the whole-vector comparisons below check.
  PT src(Point_Create(3)), dest(Point_Create(4));
  fill(src, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  Point_Clone(dest, src);
  EXPECT_EQ(values(Point_GetZ(dest)), (Vec{1, 2, 3}));
  EXPECT_EQ(values(Point_GetW(dest)), (Vec{4, 5, 6}));
  EXPECT_EQ(values(Point_GetV(dest)), (Vec{7, 8, 9}));
  EXPECT_EQ(Point_Distance(dest, src), 0.0);
  Point_Clone(src, src);
  EXPECT_EQ(values(Point_GetZ(src)), (Vec{1, 2, 3}));
}

// One component before and after Point_Project, with l and u as its bounds.
struct ProjectCase {
  const char *name;
  double l, u, z, w, v;
  double z_after, w_after, v_after;
};

// z is clipped into [l, u]. Then w survives only where z is at or below l, v only where z is at or
// above u, and a surviving multiplier is raised to at least 0. With bounds 0 and 1, the point z =
// 2, w = 3, v = -1 becomes z = 1, w = 0 because z is not at l, and v = max(-1, 0) = 0. When l
// equals u both conditions hold, so both multipliers stay.
const ProjectCase kProject[] = {
    {"above u: clipped, w zeroed (z was above l), negative v zeroed", 0, 1, 2, 3, -1, 1, 0, 0},
    {"above u: v kept", 0, 1, 2, 3, 4, 1, 0, 4},
    {"below l: clipped, w kept, v zeroed", 0, 1, -1, 3, 4, 0, 3, 0},
    {"at l: w kept, v zeroed", 0, 1, 0, 3, 4, 0, 3, 0},
    {"at l: negative w zeroed", 0, 1, 0, -3, 4, 0, 0, 0},
    {"at u: v kept", 0, 1, 1, 3, 4, 1, 0, 4},
    {"inside: both zeroed", 0, 1, 0.5, 3, 4, 0.5, 0, 0},
    {"fixed: both kept", 2, 2, 2, 3, 4, 2, 3, 4},
};

TEST_F(PointTest, ProjectTable) {
  for (const auto &c : kProject) {
    SCOPED_TRACE(c.name);
    PT p(Point_Create(1));
    fill(p, {c.z}, {c.w}, {c.v});
    MCPHandle mcp = bounds({c.l}, {c.u});
    Point_Project(p, mcp);
    EXPECT_EQ(Point_GetZ(p)->array[0], c.z_after);
    EXPECT_EQ(Point_GetW(p)->array[0], c.w_after);
    EXPECT_EQ(Point_GetV(p)->array[0], c.v_after);
  }
}

// At the lower bound the best w is max(F, 0), at the upper bound the best v is max(-F, 0), and
// everything else is 0. The starting 9s make an entry that was never written stand out. The third
// component has z = u and F = -3, which gives v = 3.
TEST_F(PointTest, BestMultipliersFromThePointAndFromStatuses) {
  PT p(Point_Create(5));
  // z at l with F > 0, at l with F < 0, at u with F < 0, inside, at u with F > 0
  fill(p, {0, 0, 1, 0.5, 1}, {9, 9, 9, 9, 9}, {9, 9, 9, 9, 9});
  MCPHandle mcp = bounds({0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
  EV e = evaluation({2, -2, -3, 4, 5});
  Point_Best(p, mcp, e);
  EXPECT_EQ(values(Point_GetW(p)), (Vec{2, 0, 0, 0, 0}));
  EXPECT_EQ(values(Point_GetV(p)), (Vec{0, 0, 3, 0, 0}));
  EXPECT_EQ(values(Point_GetZ(p)), (Vec{0, 0, 1, 0.5, 1}));

  // The codes are arranged so that the expected w and v equal those of the first half: 3 stands
  // where z was at l, 4 where it was at u, and 1 where it was inside.
  IV basis = sparse_test::ivec({3, 3, 4, 1, 4});
  // z = 5 lies outside the bounds used above, so these results can only come from the codes and F.
  fill(p, {5, 5, 5, 5, 5}, {9, 9, 9, 9, 9}, {9, 9, 9, 9, 9});
  Point_BBest(p, nullptr, e, basis);  // the point is not consulted
  EXPECT_EQ(values(Point_GetW(p)), (Vec{2, 0, 0, 0, 0}));
  EXPECT_EQ(values(Point_GetV(p)), (Vec{0, 0, 3, 0, 0}));
}

// Point_Distance compares the combinations z - w + v, here (4, 1) and (0, 1), which leaves (4, 0)
// and the length 4. Point_ZDistance ignores the multipliers and measures (1, 2), hence the square
// root of 5.
TEST_F(PointTest, Distances) {
  PT p(Point_Create(2)), q(Point_Create(2));
  fill(p, {1, 2}, {0, 1}, {3, 0});  // z - w + v = (4, 1)
  fill(q, {0, 0}, {0, 0}, {0, 1});  // (0, 1)
  EXPECT_EQ(Point_Distance(p, q), 4.0);
  EXPECT_DOUBLE_EQ(Point_ZDistance(p, q), std::sqrt(5.0));
  EXPECT_EQ(Point_Distance(p, p), 0.0);
}

// A call that must fail and the exact text it must produce, final newline included.
struct PointDeath {
  const char *name;
  std::function<void()> run;
  const char *sentence;
};

// Null arguments and bad sizes are reported differently, and the message names the operation. The
// length mismatch in the last row is the exception: its sentence carries no operation name. The
// two-argument operations get the null once on the left and once on the right.
const PointDeath kPointDeaths[] = {
    {"create 0", [] { Point_Create(0); }, "Point: Create: invalid argument.\n"},
    {"destroy null", [] { Point_Destroy(nullptr); }, "Point: Destroy: null argument.\n"},
    {"reference null", [] { Point_Reference(nullptr); }, "Point: Reference: null argument.\n"},
    {"size null", [] { Point_Size(nullptr, 2); }, "Point: Size: null argument.\n"},
    {"size 0", [] { Point_Size(Point_Create(1), 0); }, "Point: Size: invalid argument.\n"},
    {"clone null", [] { Point_Clone(Point_Create(1), nullptr); },
     "Point: Clone: null argument.\n"},
    {"clone into a smaller point",
     [] {
       Point *src = Point_Create(3);
       // The length has to be set, because the clone is refused for what the source holds: 3
       // entries do not fit a capacity of 2.
       Point_SetSize(src, 3);
       Point_Clone(Point_Create(2), src);
     },
     "Point: Clone: dest too small.\n"},
    {"set size null", [] { Point_SetSize(nullptr, 1); }, "Point: SetSize: null argument.\n"},
    {"set size above the capacity", [] { Point_SetSize(Point_Create(2), 3); },
     "Point: SetSize: invalid argument.\n"},
    {"set size 0", [] { Point_SetSize(Point_Create(2), 0); },
     "Point: SetSize: invalid argument.\n"},
    {"get z null", [] { Point_GetZ(nullptr); }, "Point: GetZ: null argument.\n"},
    {"get w null", [] { Point_GetW(nullptr); }, "Point: GetW: null argument.\n"},
    {"get v null", [] { Point_GetV(nullptr); }, "Point: GetV: null argument.\n"},
    {"distance null", [] { Point_Distance(nullptr, Point_Create(1)); },
     "Point: Distance: null argument.\n"},
    {"z distance null", [] { Point_ZDistance(Point_Create(1), nullptr); },
     "Point: ZDistance: null argument.\n"},
    {"distance of sizes 3 and 4",
     [] {
       Point *p = Point_Create(3), *q = Point_Create(4);
       Point_SetSize(p, 3);
       Point_SetSize(q, 4);
       Point_Distance(p, q);
     },
     "Point: invalid argument.\n"},
};

TEST_F(PointTest, ErrorTable) {
  for (const auto &c : kPointDeaths) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_SENTENCE(c.run(), c.sentence);
  }
}

// The counterpart of the "set size above the capacity" row: the same length 3 is accepted once
// Point_Size has raised the capacity, so callers must grow first and set the length second.
TEST_F(PointTest, SetSizeSucceedsAfterGrowing) {
  PT p(Point_Create(2));
  Point_Size(p, 3);
  Point_SetSize(p, 3);
  EXPECT_EQ(Point_GetV(p)->elements, 3);
}

}  // namespace
