#include "resource/draw_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raw_picture.h"
#include "resource/image_table.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// The game's quicksort word for word, recursion included.
void literalSort(std::vector<DrawOrderItem>& a, long lo, long hi) {
  while (lo < hi) {
    const long mid = (lo + hi) / 2;
    const DrawOrderItem pivot = a[mid];
    a[mid] = a[lo];
    long i = lo;
    for (long j = lo + 1; j <= hi; ++j)
      if (a[j].key < pivot.key) {
        ++i;
        std::swap(a[i], a[j]);
      }
    a[lo] = a[i];
    a[i] = pivot;
    literalSort(a, lo, i - 1);
    lo = i + 1;
  }
}

std::vector<std::uint32_t> indices(const std::vector<DrawOrderItem>& a) {
  std::vector<std::uint32_t> out;
  for (const auto& x : a) out.push_back(x.index);
  return out;
}

TEST(DrawOrder, SortMatchesTheLiteralQuicksort) {
  std::mt19937 rng(4242);
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> stack;
  for (int round = 0; round < 4000; ++round) {
    const int n = static_cast<int>(rng() % (round < 3000 ? 40 : 700));
    // Few distinct keys (many ties), many distinct keys, or runs; with unsigned extremes.
    const int kind = static_cast<int>(rng() % 4);
    std::vector<DrawOrderItem> a;
    for (int i = 0; i < n; ++i) {
      std::uint32_t key;
      switch (kind) {
        case 0: key = rng() % 3; break;
        case 1: key = static_cast<std::uint32_t>(rng()); break;
        case 2: key = static_cast<std::uint32_t>(i / 7) * (rng() % 2 ? 1u : 0xFFFFFFFFu); break;
        default: key = (rng() % 5 == 0) ? 0xFFFFFFFFu : 256u * (rng() % 4); break;
      }
      a.push_back({key, static_cast<std::uint32_t>(i)});
    }
    std::vector<DrawOrderItem> want = a;
    literalSort(want, 0, static_cast<long>(want.size()) - 1);
    sortDrawOrder(a, stack);
    ASSERT_EQ(indices(a), indices(want)) << "round " << round << " n " << n << " kind " << kind;
    for (std::size_t i = 1; i < a.size(); ++i) ASSERT_LE(a[i - 1].key, a[i].key);
  }
}

TEST(DrawOrder, LongRunsOfEqualKeysSortQuickly) {
  // The procedure is quadratic on equal keys; the sort must give its order in linear time.
  std::vector<DrawOrderItem> a, want;
  for (std::uint32_t i = 0; i < 200000; ++i) a.push_back({i % 1000 == 0 ? 5u : 0u, i});
  want = a;
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> stack;
  sortDrawOrder(a, stack);
  std::vector<DrawOrderItem> small(want.begin(), want.begin() + 3000), smallSorted = small;
  literalSort(smallSorted, 0, 2999);
  sortDrawOrder(small, stack);
  EXPECT_EQ(indices(small), indices(smallSorted));
  for (std::size_t i = 1; i < a.size(); ++i) ASSERT_LE(a[i - 1].key, a[i].key);
}

TEST(DrawOrder, EqualKeysComeOutInTheProceduresOrder) {
  ImageTable images;
  DrawQueue q(images);
  // Two equal keys: the array is [B, A] (newest first); the step with pivot B leaves it, so B is
  // drawn first and A, the older request, ends on top.
  q.addPlain(0, 7, 0, 0);  // A
  q.addPlain(1, 7, 0, 0);  // B
  EXPECT_EQ(q.drawOrder(), (std::vector<std::uint32_t>{1, 0}));
  // Three: [C, B, A] → pivot B swaps with C → [B, C, A]: drawn B, C, A.
  q.addPlain(2, 7, 0, 0);  // C
  EXPECT_EQ(q.drawOrder(), (std::vector<std::uint32_t>{1, 2, 0}));
  q.clear();
  for (int i = 0; i < 5; ++i) q.addPlain(i, 0, 0, 0);
  // [4 3 2 1 0]: swap 0↔2 → [2 3 4 1 0]; lo 1: swap 1↔2 → [2 4 3 1 0]; lo 2: swap 2↔3 →
  // [2 4 1 3 0]; lo 3: mid 3 → unchanged.
  EXPECT_EQ(q.drawOrder(), (std::vector<std::uint32_t>{2, 4, 1, 3, 0}));
}

TEST(DrawOrder, KeysAreComparedUnsigned) {
  ImageTable images;
  DrawQueue q(images);
  q.addPlain(0, static_cast<std::uint32_t>(-1), 0, 0);  // a draw key of −1: on top of everything
  q.addPlain(1, 256, 0, 0);
  q.addPlain(2, 0, 0, 0);
  q.addPlain(3, 0x80000000u, 0, 0);
  EXPECT_EQ(q.drawOrder(), (std::vector<std::uint32_t>{2, 1, 3, 0}));
}

class DrawQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.setDecoder(testing::decodeRaw);
    std::string text = "#setimagemax:4;\r\n";
    for (int i = 0; i < 4; ++i) {
      text += "#setimage:Image\\q" + std::to_string(i) + ".eri;\r\n";
      folder.writeBytes("Image\\q" + std::to_string(i) + ".eri", testing::rawPicture(4, 4, colour(i)));
    }
    folder.writeText("Image\\DefineImage.txt", text);
    folder.writeText("DataD\\all.txt", "#loadimage:0;#loadimage:1;#loadimage:2;#loadimage:3;");
    table.loadDefinitions("Image\\DefineImage.txt");
    table.loadListNow("DataD\\all.txt");
  }
  static std::uint32_t colour(int i) { return 0xFF000000u | (0x40u << (6 * i)); }

  testing::TempGameFolder folder;
  ImageTable table;
};

TEST_F(DrawQueueTest, LargerKeyIsDrawnLaterAndCovers) {
  Picture target(8, 8, false, 0);
  DrawQueue q(table, &target);
  q.addPlain(1, 256, 0, 0);
  q.addPlain(2, 1, 2, 2);  // added later but drawn first
  q.flush();
  EXPECT_EQ(target.at(0, 0), colour(1));
  EXPECT_EQ(target.at(3, 3), colour(1));  // the overlap: key 256 on top
  EXPECT_EQ(target.at(5, 5), colour(2));
  EXPECT_TRUE(q.empty());
}

TEST_F(DrawQueueTest, OfEqualKeysTheOrderOfTheQuicksortDecidesWhatIsOnTop) {
  Picture target(4, 4, false, 0);
  DrawQueue q(table, &target);
  q.addPlain(0, 3, 0, 0);
  q.addPlain(1, 3, 0, 0);
  q.flush();
  EXPECT_EQ(target.at(0, 0), colour(0));  // drawn B, A: the first added is on top
  q.addPlain(0, 3, 0, 0);
  q.addPlain(1, 3, 0, 0);
  q.addPlain(2, 3, 0, 0);
  q.flush();
  EXPECT_EQ(target.at(0, 0), colour(0));  // drawn B, C, A
  q.addPlain(0, 9, 0, 0);
  q.addPlain(1, 9, 0, 0);
  q.addPlain(2, 9, 0, 0);
  q.addPlain(3, 9, 0, 0);
  // [3 2 1 0] → swap 0↔1 → [2 3 1 0]; lo 1: mid 2 → [2 1 3 0]; lo 2: mid 2: drawn 2, 1, 3, 0
  EXPECT_EQ(q.drawOrder(), (std::vector<std::uint32_t>{2, 1, 3, 0}));
  q.flush();
  EXPECT_EQ(target.at(0, 0), colour(0));
}

TEST_F(DrawQueueTest, FlushWithoutTargetDrawsNothingAndEmptiesTheQueue) {
  DrawQueue q(table);
  table.loadListNow("DataD\\none.txt");  // nothing resident: a draw would warn
  folder.sink().clear();
  q.addPlain(0, 0, 0, 0);
  q.flush();
  EXPECT_TRUE(q.empty());
  EXPECT_TRUE(folder.dialogs().empty());
}

TEST_F(DrawQueueTest, RequestKeepsEveryArgument) {
  DrawQueue q(table);
  const std::int32_t rect[4] = {1, 2, 3, 4};
  q.add(3, 0xFFFFFFF0u, -5, 6, 7, -8, rect, 99, 0x123456, 1.5, -2.5, 64.25, 0.75, 3.0);
  ASSERT_EQ(q.size(), 1u);
  const DrawRequest& r = q.requests()[0];
  EXPECT_EQ(r.image, 3);
  EXPECT_EQ(r.key, 0xFFFFFFF0u);
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.pivotX, 7);
  EXPECT_EQ(r.pivotY, -8);
  EXPECT_EQ(r.source, rect);
  EXPECT_EQ(r.transparency, 99);
  EXPECT_EQ(r.addColour, 0x123456u);
  EXPECT_EQ(r.mirrorV, 1.5);
  EXPECT_EQ(r.mirrorH, -2.5);
  EXPECT_EQ(r.angle, 64.25);
  EXPECT_EQ(r.scaleX, 0.75);
  EXPECT_EQ(r.scaleY, 3.0);
}

}  // namespace
}  // namespace pendulum
