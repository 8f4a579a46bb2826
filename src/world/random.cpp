#include "world/random.h"

#include <array>

namespace pendulum {
namespace {

// Hands a complete MT19937 state to std::mt19937::seed, which takes the 624 words as they come
// and regenerates before its next output: exactly the state this seeding leaves with its index
// at 624. (The engine's own integer seeding uses the later initialisation routine.)
class StateSequence {
 public:
  using result_type = std::uint32_t;
  explicit StateSequence(const std::array<std::uint32_t, 624>& words) : words_(words) {}
  std::size_t size() const { return words_.size(); }
  template <class It>
  void generate(It begin, It end) const {
    for (std::size_t i = 0; begin != end && i < words_.size(); ++begin, ++i) *begin = words_[i];
  }

 private:
  const std::array<std::uint32_t, 624>& words_;
};

}  // namespace

void RandomGenerator::seed(std::uint32_t s) {
  std::array<std::uint32_t, 624> words;
  for (std::uint32_t& word : words) {
    word = s & 0xFFFF0000u;
    s = 69069u * s + 1u;
    word |= (s & 0xFFFF0000u) >> 16;
    s = 69069u * s + 1u;
  }
  StateSequence sequence(words);
  engine_.seed(sequence);
}

}  // namespace pendulum
