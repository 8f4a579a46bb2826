// pendulum-check: reports every problem of a game folder as FILE:LINE: message.
//
//   pendulum-check [DIR] [--json]
//
// DIR defaults to the current folder. Exit status 0 when nothing is found, 1 when anything is,
// 2 on a usage error.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "pendulum-check/game_check.h"

int main(int argc, char** argv) {
  std::filesystem::path dir = ".";
  bool json = false;
  bool haveDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: pendulum-check [DIR] [--json]\n";
      return 0;
    } else if (!a.starts_with("--") && !haveDir) {
      dir = a;
      haveDir = true;
    } else {
      std::cerr << "usage: pendulum-check [DIR] [--json]\n";
      return 2;
    }
  }
  if (!std::filesystem::is_directory(dir)) {
    std::cerr << "pendulum-check: " << dir.string() << " is not a folder\n";
    return 2;
  }
  const auto findings = pendulum::check::checkGameFolder(dir);
  if (json) {
    std::cout << pendulum::check::findingsJson(findings);
  } else {
    for (const auto& f : findings) std::cout << pendulum::check::formatFinding(f) << "\n";
  }
  return findings.empty() ? 0 : 1;
}
