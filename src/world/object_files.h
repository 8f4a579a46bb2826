#pragma once
// Reading a world's object setting file: the eight `setobjm_*` commands name each category's
// object file, then every category's manager is set up with the event-scene category words and
// reads its file, and the camera is set to the 640 x 480 screen.
#include <span>
#include <string_view>

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of object files and of object setting files.
std::span<const script::CommandSpec> objectFileKeywords();
std::span<const script::CommandSpec> objectSettingKeywords();

class World;

// The event-scene loader operation; paths are CP932 data paths.
void readObjectSettingFile(World& world, std::string_view path);

}  // namespace pendulum
