/*
 * Manages the life of pooled objects, from a free slot through creation, ticking and death back to
 * a free slot. InitializeList builds the pool and its stack of free slots; creation pops a slot,
 * copies the type's fields into the object and runs its constructor block. Two flags carry the
 * state: Kill clears `alive`, while `inUse` holds the slot until Reap pushes it back, so a dead
 * object with living children keeps its place. UpdateVisibility has to run before UpdateAll and
 * DrawAll, which choose objects by the flags it sets.
 */
#include "world/object_manager.h"

#include <functional>
#include <new>

#include "world/motion_vm.h"
#include "platform/dialog.h"
#include "world/player_status.h"
#include "world/world.h"
#include "util/arith.h"

namespace pendulum {

namespace {
// Slot indices and the object count are stored as 16-bit signed numbers, and this is the largest
// they hold.
constexpr std::int32_t kMaxPool = 32767;

// Indexed by categoryIndex, so the order must match ObjectCategory. The low 16 bits are zero
// because `create` puts the type number there.
constexpr std::uint32_t kStageWords[kObjectCategoryCount] = {0x220000, 0x210000, 0x420000, 0x410000,
                                                             0x40000,  0x100000, 0x80000,  0x410000};
// Differs from the stage words in the last entry only: EA has the word of EF here and that of EB
// in a stage.
constexpr std::uint32_t kEventWords[kObjectCategoryCount] = {0x220000, 0x210000, 0x420000, 0x410000,
                                                             0x40000,  0x100000, 0x80000,  0x80000};
constexpr std::string_view kNames[kObjectCategoryCount] = {"SC", "SB", "EC", "EB", "MO", "IT", "EF", "EA"};

void showInitializeFailure() { showError("CObjectManager::InitializeListに失敗しました", "Error"); }
}  // namespace

std::string_view categoryName(ObjectCategory c) { return kNames[categoryIndex(c)]; }
std::uint32_t stageCategoryWord(ObjectCategory c) { return kStageWords[categoryIndex(c)]; }
std::uint32_t eventCategoryWord(ObjectCategory c) { return kEventWords[categoryIndex(c)]; }

namespace {
// Whether `p` points into [first, last); std::less orders any two pointers.
bool pointsInto(const CGameObject* p, const CGameObject* first, const CGameObject* last) {
  const std::less<const CGameObject*> before;
  return p != nullptr && !before(p, first) && before(p, last);
}
}  // namespace

// The body runs before the unique_ptr members free the objects, so begin() and end() still bound
// the pool when the player pointer is tested.
CObjectManager::~CObjectManager() {
  // Only the game-wide player pointer can outlive the world that owns this pool.
  if (objects_ && owner != nullptr) {
    CGameObject*& player = owner->context.player.playerObject;
    if (pointsInto(player, begin(), end())) player = nullptr;
  }
}

void CObjectManager::releasePool() {
  if (objects_) {
    // Objects of the other pools and the player status must not keep pointing into this one.
    CGameObject* const first = begin();
    CGameObject* const last = end();
    auto inPool = [&](const CGameObject* p) { return pointsInto(p, first, last); };
    if (owner != nullptr) {
      for (CObjectManager& m : owner->objectManagers) {
        // Links from one object of this pool to another need no clearing, since both ends are
        // freed together.
        if (&m == this) continue;
        for (CGameObject& o : m) {
          if (inPool(o.mother)) o.mother = nullptr;
          if (inPool(o.player)) o.player = nullptr;
        }
      }
      if (inPool(owner->context.player.playerObject)) owner->context.player.playerObject = nullptr;
    }
  }
  objects_.reset();
  freeStack_.reset();
  types_.reset();
  // With a count of 0 and a top of -1, lookups give null, walks visit nothing and Allocate returns
  // -1, so the manager stays usable if no new pool follows.
  count_ = 0;
  top_ = -1;
  typeCount_ = 0;
  typeTableSize_ = 0;
}

// The old pool is gone before the new count is checked, so a refused count or failed allocation
// leaves an empty pool, not the previous one.
void CObjectManager::InitializeList(std::int32_t count) {
  releasePool();
  if (count < 0 || count > kMaxPool) {
    showInitializeFailure();
    return;
  }
  // Zero is a valid size: the pool stays empty and no error is shown.
  if (count == 0) return;
  std::unique_ptr<CGameObject[]> objects(new (std::nothrow) CGameObject[static_cast<std::size_t>(count)]);
  std::unique_ptr<std::int16_t[]> stack(new (std::nothrow) std::int16_t[static_cast<std::size_t>(count)]);
  if (!objects || !stack) {
    showInitializeFailure();
    return;
  }
  // Stored only once both arrays exist, so there is never a pool without its free stack.
  objects_ = std::move(objects);
  freeStack_ = std::move(stack);
  count_ = static_cast<std::int16_t>(count);
  for (std::int32_t i = 0; i < count; ++i) {
    CGameObject& o = objects_[static_cast<std::size_t>(i)];
    o.Reset();
    o.manager = this;
    // Objects hold their own copy of the queue and owner pointers. Allocate copies them again, so
    // a later change in the manager reaches newly allocated objects but not those already living.
    o.drawQueue = drawQueue;
    o.owner = owner;
    o.index = static_cast<std::int16_t>(i);
    // Filled in reverse so that low slots go out first: for a count of 4 the stack is 3, 2, 1, 0
    // and the first Allocate pops slot 0.
    freeStack_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(count - 1 - i);
  }
  top_ = static_cast<std::int16_t>(count - 1);
}

// An existing table is kept at its size even though the reported count changes. After 10 and then
// 20, typeCount() is 20 but type(15) is still null, because lookups are bounded by typeTableSize_.
// A new size takes effect only after InitializeList has dropped the table.
void CObjectManager::setPatternMax(std::int32_t count) {
  typeCount_ = arith::trunc16(count);
  if (types_) return;
  if (typeCount_ < 0) {
    showInitializeFailure();
    return;
  }
  if (typeCount_ == 0) return;
  types_.reset(new (std::nothrow) ObjectType[static_cast<std::size_t>(typeCount_)]);
  if (!types_) {
    showInitializeFailure();
    return;
  }
  typeTableSize_ = typeCount_;
}

CGameObject* CObjectManager::object(std::int32_t index) {
  return index >= 0 && index < count_ ? &objects_[static_cast<std::size_t>(index)] : nullptr;
}
const CGameObject* CObjectManager::object(std::int32_t index) const {
  return index >= 0 && index < count_ ? &objects_[static_cast<std::size_t>(index)] : nullptr;
}
ObjectType* CObjectManager::type(std::int32_t t) {
  return t >= 0 && t < typeTableSize_ ? &types_[static_cast<std::size_t>(t)] : nullptr;
}
const ObjectType* CObjectManager::type(std::int32_t t) const {
  return t >= 0 && t < typeTableSize_ ? &types_[static_cast<std::size_t>(t)] : nullptr;
}

std::int32_t CObjectManager::Allocate() {
  if (top_ == -1) return -1;
  const std::int32_t index = freeStack_[static_cast<std::size_t>(top_)];
  if (index < 0 || index >= count_) {
    // This box has no icon; the dialog sink offers none, so it shows the plain information one.
    dialogs().show(Dialog{"オブジェクト生成でエラーが発生しました", "Error", DialogIcon::None});
    return -1;
  }
  CGameObject& o = objects_[static_cast<std::size_t>(index)];
  o.Reset();
  o.manager = this;
  o.drawQueue = drawQueue;
  o.owner = owner;
  o.index = static_cast<std::int16_t>(index);
  o.alive = 1;
  o.inUse = 1;
  // Taken entries are marked -1, a value that the range check above rejects if it is ever popped.
  freeStack_[static_cast<std::size_t>(top_)] = -1;
  --top_;
  return index;
}

std::int32_t CObjectManager::CreateObject(std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t angle,
                                          std::int32_t channel) {
  return create(nullptr, type, x, y, angle, channel);
}

std::int32_t CObjectManager::CreateChild(CGameObject* mother, std::int32_t type, std::int32_t x, std::int32_t y,
                                         std::int32_t angle, std::int32_t channel) {
  return create(mother, type, x, y, angle, channel);
}

// Every refusal comes before the slot is taken, so a failed creation uses up nothing and leaves
// the mother's child count alone.
std::int32_t CObjectManager::create(CGameObject* mother, std::int32_t typeNumber, std::int32_t x, std::int32_t y,
                                    std::int32_t angle, std::int32_t channel) {
  // Type numbers are 16-bit and name no type when negative. A type the table does not hold
  // (the file defined fewer, or none) is created with the defaults of an undefined type.
  if (typeNumber < 0 || typeNumber > 0x7FFF) return -1;
  static const ObjectType kUndefinedType{};
  const ObjectType* t = type(typeNumber);
  if (t == nullptr) t = &kUndefinedType;
  // Positions are held in 1/256 pixel: pixel 100 becomes 25600.
  const std::int32_t fx = arith::mul32(x, 256);
  const std::int32_t fy = arith::mul32(y, 256);
  // In a bounded category, an object of activity class 0 to 2 is not created outside the camera's
  // area. Classes from 3 up are let through, matching UpdateAll, which moves them wherever they
  // are.
  if (t->activityClass < 3 && hasCategory(categoryWord, kCategoryBounded) && owner != nullptr &&
      !owner->camera.isInside(fx, fy))
    return -1;
  const std::int32_t index = Allocate();
  if (index < 0) return -1;

  CGameObject& o = objects_[static_cast<std::size_t>(index)];
  o.previousX = o.currentX = fx;
  o.previousY = o.currentY = fy;
  // A full turn is 512 steps, and the mask also wraps negative angles: -1 becomes 511 and 600
  // becomes 88.
  o.angle = static_cast<std::int16_t>(angle & 511);
  o.spriteNumber = t->spriteNumber;
  o.drawKey = t->drawKey;
  o.motionNumber = t->motionNumber;
  for (std::size_t i = 0; i < t->initialRegisters.size(); ++i) o.registers[i] = t->initialRegisters[i];
  o.activityClass = t->activityClass;
  o.lifetime = t->lifetime;
  o.maxLife = t->maxLife;
  o.life = t->life;
  o.attack = t->attack;
  o.defense = t->defense;
  o.shock = t->shock;
  o.endurance = t->endurance;
  o.recovery = t->recovery;
  o.impact = t->impact;
  o.weight = t->weight;
  o.sputter = t->sputter;
  o.gravity = t->gravity;
  o.friction = t->friction;
  o.defeat = t->defeat;
  o.hitClass = t->hitClass;
  o.reactionTable = t->reactionTable;
  o.imageDirections = t->imageDirections;
  o.solidSides = t->solidSides;
  o.shapeKind = t->shapeKind;
  o.pointCount = t->shapeKind == 1 ? 4 : 0;
  o.attractionRadius = t->attractionRadius;
  for (std::size_t i = 0; i < o.corners.size(); ++i) o.corners[i] = ObjectPoint{t->cornerX[i], t->cornerY[i]};
  o.score = t->score;
  o.dropType = t->dropType;
  o.vanishEffectType = t->vanishEffectType;
  o.defeatEffectType = t->defeatEffectType;
  o.attracts = t->attracts;
  o.attractable = t->attractable;
  o.channel = arith::trunc16(channel);

  o.mother = mother;
  // Kill takes this back. While the count is not zero Reap leaves the mother's slot alone, so the
  // child's pointer cannot end up at a different object reusing it.
  if (mother != nullptr) mother->children = arith::trunc16(mother->children + 1);

  // The upper half is the category and the lower half the type: 0x220000 with type 5 gives
  // 0x220005. The limit of 0x7FFF above keeps the type from carrying into the category bits.
  o.categoryWord = (categoryWord & 0xFFFF0000u) + static_cast<std::uint32_t>(typeNumber);

  // Runs last because the script may read or change any of the fields set above, including the
  // registers and the link to the mother.
  RunConstructor(o);
  return index;
}

// The destructor block runs while the object still counts as alive and linked to its mother.
// `alive` is not tested here, so call this once per object: a second call would run the block
// again and take another child off the mother.
void CObjectManager::Kill(std::int32_t index) {
  CGameObject* o = object(index);
  if (o == nullptr) return;
  RunDestructor(*o);
  if (o->mother == nullptr) {
    o->alive = 0;
    return;
  }
  if (o->mother->children <= 0) {
    showError("CObjectManager::Kill() 子供の数が足りない", "Error");
    return;
  }
  o->mother->children = arith::trunc16(o->mother->children - 1);
  o->alive = 0;
}

void CObjectManager::UpdateVisibility() {
  if (owner == nullptr) return;
  for (CGameObject& o : *this) {
    o.inside = owner->camera.isInside(o.previousX, o.previousY) ? 1 : 0;
    o.nearby = owner->camera.isNear(o.previousX, o.previousY) ? 1 : 0;
  }
}

void CObjectManager::UpdateAll() {
  // Indexed on purpose: scripts may create objects in this pool while it is being walked, and
  // those in later slots are visited in the same pass.
  for (std::int32_t i = 0; i < count_; ++i) {
    CGameObject& o = objects_[static_cast<std::size_t>(i)];
    if (!o.inUse || !o.alive) continue;
    // Near the camera every class moves; class 2 also moves when inside, and 3 and up move
    // anywhere. DrawAll asks for class 4 when an object is not near, so a distant class 3 object
    // moves without being drawn.
    if (o.nearby || o.activityClass >= 3 || (o.inside && o.activityClass == 2)) o.Move();
  }
}

void CObjectManager::BeginContacts() {
  for (CGameObject& o : *this)
    if (o.inUse && o.alive) o.BeginContacts();
}

void CObjectManager::EndTicks() {
  for (std::int32_t i = 0; i < count_; ++i) {
    CGameObject& o = objects_[static_cast<std::size_t>(i)];
    if (o.inUse && o.alive) o.EndTick();
  }
}

void CObjectManager::DrawAll() {
  for (CGameObject& o : *this)
    if (o.inUse && o.alive && (o.nearby || o.activityClass >= 4)) o.Draw();
}

void CObjectManager::KillDefeated() {
  // Player objects are not ended here when their life runs out.
  if (hasCategory(categoryWord, kCategoryPlayer)) return;
  for (std::int32_t i = 0; i < count_; ++i) {
    CGameObject& o = objects_[static_cast<std::size_t>(i)];
    if (o.inUse && o.alive && o.life <= 0) Kill(i);
  }
}

void CObjectManager::Reap() {
  for (std::int32_t i = 0; i < count_; ++i) {
    CGameObject& o = objects_[static_cast<std::size_t>(i)];
    // A slot is returned only when its object is dead, has no children left and is not retained;
    // otherwise it is looked at again on the next call.
    if (!o.inUse || o.alive || o.children != 0 || o.retained) continue;
    // A top of count_ - 1 means the stack is full, and another push would write past its end.
    if (top_ == count_ - 1) continue;
    ++top_;
    freeStack_[static_cast<std::size_t>(top_)] = static_cast<std::int16_t>(i);
    // Clearing this keeps the slot from being pushed twice. The last slot pushed is reused first:
    // after freeing 2 and then 5, Allocate returns 5.
    o.inUse = 0;
  }
}

void CObjectManager::Shift(std::int32_t dx, std::int32_t dy) {
  for (CGameObject& o : *this) {
    if (!o.inUse || !o.alive) continue;
    // Previous and current positions move by the same amount, so the distance covered in the tick
    // is unchanged. The offsets are in 1/256 pixel.
    o.previousX = arith::add32(o.previousX, dx);
    o.currentX = arith::add32(o.currentX, dx);
    o.previousY = arith::add32(o.previousY, dy);
    o.currentY = arith::add32(o.currentY, dy);
  }
}

}  // namespace pendulum
