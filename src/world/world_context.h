#pragma once
// The long-lived tables that the objects of every scene use: pictures, sounds, sprites, motion
// scripts, the sub-weapon table with its motion buffer, the motion scripts' random generator and
// the player status. One exists for the whole run, owned by the game context; scenes reach it
// through their world, objects through the world that owns them.
#include "resource/image_table.h"
#include "resource/sound/sound_table.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "sprite/sprite_table.h"
#include "world/motion_table.h"
#include "world/player_status.h"
#include "world/random.h"

namespace pendulum {

struct WorldContext {
  WorldContext() = default;
  // Sounds play through `output` instead of the process-wide output.
  explicit WorldContext(audio::AudioOutput& output) : sounds(output) {}
  WorldContext(const WorldContext&) = delete;
  WorldContext& operator=(const WorldContext&) = delete;

  ImageTable images;
  SoundTable sounds;
  SpriteTable sprites;
  MotionTable motions;
  resource::SubWeaponTable subWeapons;
  RandomGenerator random;
  PlayerStatus player{subWeapons, random};
};

}  // namespace pendulum
