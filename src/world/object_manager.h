#pragma once
// The pool of one object category in one scene: a fixed array of objects, a stack of free slot
// indices and the table of object types read from the category's object file. Objects are
// addressed by slot index (-1: none); nothing is allocated between reading files.
#include <cstdint>
#include <memory>
#include <string_view>

#include "world/game_object.h"
#include "world/object_type.h"

namespace pendulum {

// The eight categories, in the order of the scene's object file names.
enum class ObjectCategory : int { SC = 0, SB, EC, EB, MO, IT, EF, EA };
inline constexpr int kObjectCategoryCount = 8;
constexpr int categoryIndex(ObjectCategory c) { return static_cast<int>(c); }
// "SC", "SB", ... for a category.
std::string_view categoryName(ObjectCategory c);

// Category words the scenes hand to their managers.
std::uint32_t stageCategoryWord(ObjectCategory c);
std::uint32_t eventCategoryWord(ObjectCategory c);

class CObjectManager {
 public:
  CObjectManager() = default;
  ~CObjectManager();
  CObjectManager(const CObjectManager&) = delete;
  CObjectManager& operator=(const CObjectManager&) = delete;

  // Discards every object and type and makes a pool of `count` free objects.
  void InitializeList(std::int32_t count);
  // Takes the top free slot and resets its object; -1 when none is free.
  std::int32_t Allocate();
  // Creates an object of `type` at whole world pixels; returns its slot or -1.
  std::int32_t CreateObject(std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t angle,
                            std::int32_t channel);
  // The same, linked to `mother` (which counts one child more).
  std::int32_t CreateChild(CGameObject* mother, std::int32_t type, std::int32_t x, std::int32_t y,
                           std::int32_t angle, std::int32_t channel);
  // Runs the destructor block and ends the object; its slot is freed by Reap.
  void Kill(std::int32_t index);
  void UpdateVisibility();
  void UpdateAll();
  void BeginContacts();
  void EndTicks();
  void DrawAll();
  void KillDefeated();
  void Reap();
  void Shift(std::int32_t dx, std::int32_t dy);

  // Reads an object file: `setobjectmax`, `setpatternmax` and the type definitions.
  void readObjectFile(std::string_view path);
  // Sizes the type table (only when there is none yet) and sets the type count.
  void setPatternMax(std::int32_t count);

  // The object in `index`, or null outside the pool.
  CGameObject* object(std::int32_t index);
  const CGameObject* object(std::int32_t index) const;
  // The type `t`, or null outside the table.
  ObjectType* type(std::int32_t t);
  const ObjectType* type(std::int32_t t) const;

  std::int32_t count() const { return count_; }
  std::int32_t top() const { return top_; }
  std::int32_t typeCount() const { return typeCount_; }
  std::int32_t typeTableSize() const { return typeTableSize_; }
  // Objects in use or free, in slot order (count() of them).
  CGameObject* begin() { return objects_.get(); }
  CGameObject* end() { return objects_.get() + count_; }
  const CGameObject* begin() const { return objects_.get(); }
  const CGameObject* end() const { return objects_.get() + count_; }

  DrawQueue* drawQueue = nullptr;
  World* owner = nullptr;  // set by the world that holds the pool
  std::uint32_t categoryWord = 0;

 private:
  std::int32_t create(CGameObject* mother, std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t angle,
                      std::int32_t channel);
  // Frees the pool after clearing every link into it held elsewhere.
  void releasePool();

  std::unique_ptr<CGameObject[]> objects_;
  std::unique_ptr<std::int16_t[]> freeStack_;
  std::int16_t count_ = 0;
  std::int16_t top_ = -1;
  std::unique_ptr<ObjectType[]> types_;
  std::int16_t typeCount_ = 0;
  std::int32_t typeTableSize_ = 0;  // the real size of the table, whatever typeCount_ says
};

}  // namespace pendulum
