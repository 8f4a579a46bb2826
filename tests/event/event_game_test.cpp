// Headless runs of a small game whose start scene is an event scene: the per-update trace of its
// effect objects, and screenshots of the message window.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "event/event_rig.h"
#include "frontend/run.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;

// Scene 1901 starts the game. Its script creates two effects, types its message, and after 5
// updates slides the second effect right by one pixel on each of 4 updates; it ends 10 updates
// later.
// Type 0 (motion 0): sets velocity (256, 0) once, then counts its runs in R0.
// Type 1 (motion 1): falls 2 pixels per update for 5 updates, counting in R1, then moves left.
void writeGame(testing::TempGameFolder& g) {
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1901;\r\n");
  testing::writeEventSetting(g, "DataC\\01_Setting.txt", "Object\\Obj_EF.txt");
  g.writeText("Object\\Obj_EF.txt", testing::objectFile(8, 2, "#setbase:0,0,-1,0;\r\n#setbase:1,1,-1,0;\r\n"));
  g.writeText("Motion\\DefineMotion.txt",
              "#setmotionmax:2;\r\n#setmotion:Motion\\drift.txt;\r\n#setmotion:Motion\\fall.txt;\r\n");
  g.writeText("Motion\\drift.txt",
              "#setcellmaxauto:;\r\n"  // 0
              "#setvelocity:256,0;\r\n"  // 1
              "#flag:0;\r\n"  // 2
              "#addregister:0,1;\r\n"  // 3
              "#stop:;\r\n"  // 4
              "#jumptoflag:0;\r\n");  // 5
  g.writeText("Motion\\fall.txt",
              "#setcellmaxauto:;\r\n"  // 0
              "#setvelocity:512,128;\r\n"  // 1
              "#flag:0;\r\n"  // 2
              "#stop:;\r\n"  // 3
              "#addregister:1,1;\r\n"  // 4
              "#jumpcheckreglow:1,5,0;\r\n"  // 5
              "#setvelocity:256,256;\r\n"  // 6
              "#flag:1;\r\n"  // 7
              "#stop:;\r\n"  // 8
              "#jumptoflag:1;\r\n");  // 9
  g.writeText("DataC\\01_Script.txt",
              "// 二つの効果\r\n"
              "#setobjectmax:2;\r\n"
              "#objectcreate:0,0,100,200;\r\n"
              "#objectcreate:1,1,400,100;\r\n"
              "#message:テスト;\r\n"
              "#waittime:5;\r\n"
              "#objectmoveslow:1,3,256,0;\r\n"
              "#waittime:10;\r\n"
              "#endscript:;\r\n");
}

struct Effect {
  int slot, type, x, y, vx, vy, motion, ip;
  std::vector<int> r;
};

std::string json(const Effect& e) {
  std::string s = "{\"cat\":\"EF\",\"slot\":" + std::to_string(e.slot) + ",\"type\":" + std::to_string(e.type) +
                  ",\"x\":" + std::to_string(e.x) + ",\"y\":" + std::to_string(e.y) + ",\"vx\":" + std::to_string(e.vx) +
                  ",\"vy\":" + std::to_string(e.vy) + ",\"angle\":0,\"life\":1,\"motion\":" + std::to_string(e.motion) +
                  ",\"ip\":" + std::to_string(e.ip) + ",\"r\":[";
  for (std::size_t i = 0; i < 12; ++i) s += (i ? "," : "") + std::to_string(i < e.r.size() ? e.r[i] : 0);
  return s + "]}";
}

// What the two motion scripts and the script's slow move make of the effects after the event
// scene's update k (1-18). Effects run their scripts from the update after their creation.
std::string expectedObjects(int k) {
  const int runs = k - 1;
  const Effect drift{0, 0, 100 + runs, 200, runs >= 1 ? 256 : 0, 0, 0, runs >= 1 ? 5 : 0, {runs}};
  const int slid = std::clamp(k - 6, 0, 4);  // the slow move acts on updates 7-10
  Effect fall{1, 1, 400 + slid, 100, 0, 0, 1, 0, {0, 0}};
  if (runs >= 1 && runs <= 5) {
    fall.y = 100 + 2 * runs;
    fall.vy = 512;
    fall.ip = 4;
    fall.r[1] = runs - 1;
  } else if (runs > 5) {
    fall.x -= runs - 5;
    fall.y = 110;
    fall.vx = -256;
    fall.ip = 9;
    fall.r[1] = 5;
  }
  return "[" + json(drift) + "," + json(fall) + "]";
}

std::vector<std::string> readLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

fs::path outputPath(const testing::TempGameFolder& g, const std::string& name) {
  return g.root().parent_path() / (g.root().filename().string() + "-" + name);
}

TEST(EventGame, TraceFollowsTheMotionScriptsOfTheEffectsUpdateByUpdate) {
  testing::TempGameFolder g;
  writeGame(g);
  const fs::path trace = outputPath(g, "trace.jsonl");
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = 60;
  o.traceFile = trace.string();
  ASSERT_EQ(runHeadless(o), 0);
  const std::vector<std::string> lines = readLines(trace);
  fs::remove(trace);

  // Update 1 initialises the scene, updates 2-19 are its updates 1-18, and its update 19 ends
  // the game: nothing is queued after it.
  ASSERT_EQ(lines.size(), 20u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int tick = static_cast<int>(i) + 1;
    SCOPED_TRACE("tick " + std::to_string(tick));
    const std::string& line = lines[i];
    const std::string scene = tick == 20 ? "-1" : "1901";
    EXPECT_EQ(line.rfind("{\"tick\":" + std::to_string(tick) + ",\"scene\":" + scene + ",", 0), 0u) << line;
    const std::size_t at = line.find("\"objects\":");
    const std::size_t stack = line.rfind(",\"stack\":");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(stack, std::string::npos);
    const std::string objects = line.substr(at + 10, stack - at - 10);
    EXPECT_EQ(line.substr(stack), tick == 20 ? ",\"stack\":[]}" : ",\"stack\":[1901]}");
    const std::string want = tick == 1 || tick == 20 ? "[]" : expectedObjects(tick - 1);
    EXPECT_EQ(objects, want);
  }
}

struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 3 bytes per pixel
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

Rgb readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

struct Lit {
  int count = 0, white = 0;
  int left = 640, right = -1, top = 480, bottom = -1;
};

Lit litPixels(const Rgb& picture) {
  Lit l;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.at(x, y);
      if (c == 0) continue;
      ++l.count;
      if (c == 0xFFFFFFu) ++l.white;
      l.left = std::min(l.left, x);
      l.right = std::max(l.right, x);
      l.top = std::min(l.top, y);
      l.bottom = std::max(l.bottom, y);
    }
  return l;
}

TEST(EventGame, ScreenshotsShowTheMessageTypedInWhiteFromTheBoxCorner) {
  testing::TempGameFolder g;
  writeGame(g);
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = 16;
  // The message is written on the scene's update 1 (the run's update 2), so the frame after 3
  // updates shows no character, after 4 one, and after 15 all three.
  const std::vector<int> ticks{3, 4, 15};
  for (int t : ticks) o.screenshots.emplace_back(t, outputPath(g, "shot" + std::to_string(t) + ".png").string());
  ASSERT_EQ(runHeadless(o), 0);
  std::vector<Lit> lit;
  for (int t : ticks) {
    const fs::path p = outputPath(g, "shot" + std::to_string(t) + ".png");
    const Rgb shot = readPng(p);
    fs::remove(p);
    ASSERT_EQ(shot.width, 640) << p;
    ASSERT_EQ(shot.height, 480);
    lit.push_back(litPixels(shot));
  }
  EXPECT_EQ(lit[0].count, 0);

  for (const Lit& l : {lit[1], lit[2]}) {
    EXPECT_GT(l.white, 10);
    EXPECT_GE(l.left, 40);
    EXPECT_LT(l.left, 40 + 8);
    EXPECT_GE(l.top, 380);
    EXPECT_LT(l.bottom, 380 + 28);
  }
  EXPECT_LT(lit[1].right, 40 + 26);  // one full-width character
  EXPECT_GE(lit[2].right, 40 + 48);  // the third character stands past two advances
  EXPECT_LT(lit[2].right, 40 + 80);
  EXPECT_GT(lit[2].white, lit[1].white);
}

}  // namespace
}  // namespace pendulum
