#include "platform/dialog_flood.h"

#include <gtest/gtest.h>

#include <string>

namespace pendulum {
namespace {

Dialog fromFile(const std::string& path, int line) {
  Dialog d{path + "  " + std::to_string(line) + "行目", "文法エラー", DialogIcon::Error};
  d.sourcePath = path;
  d.sourceLine = static_cast<std::uint32_t>(line);
  return d;
}

// A file of many bad statements gives a few boxes; the rest are counted in one box at the flush.
TEST(FloodLimitedDialogSink, GivesAFewBoxesPerFileAndCountsTheRest) {
  RecordingDialogSink boxes(false);
  FloodLimitedDialogSink sink(boxes);
  for (int i = 0; i < 10000; ++i) sink.show(fromFile("Object\\Obj_EC.txt", i));
  sink.show(fromFile("Sprite\\a.txt", 1));  // another file still gets its box
  ASSERT_EQ(boxes.dialogs().size(), FloodLimitedDialogSink::kBoxesPerFile + 1u);
  EXPECT_EQ(boxes.dialogs()[0].text, "Object\\Obj_EC.txt  0行目");
  EXPECT_EQ(boxes.dialogs()[3].sourcePath, "Sprite\\a.txt");

  sink.flush();
  ASSERT_EQ(boxes.dialogs().size(), FloodLimitedDialogSink::kBoxesPerFile + 2u);
  const Dialog count = boxes.dialogs().back();
  EXPECT_EQ(count.text, "9997 more messages were written to standard error\nObject\\Obj_EC.txt: 9997");
  sink.flush();  // nothing held back since: no box
  EXPECT_EQ(boxes.dialogs().size(), FloodLimitedDialogSink::kBoxesPerFile + 2u);

  // The file stays muted; its later messages are counted again at the next flush.
  sink.show(fromFile("Object\\Obj_EC.txt", 1));
  sink.flush();
  EXPECT_EQ(boxes.dialogs().back().text, "1 more messages were written to standard error\nObject\\Obj_EC.txt: 1");
}

// Messages of many different files (or with no file) are limited per burst between two flushes.
TEST(FloodLimitedDialogSink, LimitsBoxesBetweenTwoFlushes) {
  RecordingDialogSink boxes(false);
  FloodLimitedDialogSink sink(boxes);
  for (int i = 0; i < 500; ++i) sink.show(Dialog{"Sprite\\s" + std::to_string(i) + ".txtを開けませんでした。", "エラー"});
  EXPECT_EQ(boxes.dialogs().size(), static_cast<std::size_t>(FloodLimitedDialogSink::kBoxesPerBurst));
  sink.flush();
  EXPECT_EQ(boxes.dialogs().back().text, "490 more messages were written to standard error");
  // After the flush a new message is shown again.
  sink.show(Dialog{"other", "エラー"});
  EXPECT_EQ(boxes.dialogs().back().text, "other");
}

}  // namespace
}  // namespace pendulum
