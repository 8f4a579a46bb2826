// ERI reader on arbitrary bytes: it must fail cleanly or produce a picture of the stated size.
// Small pictures that decode are coded again and must decode to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/eri.h"
#include "media/eri_encoder.h"

using namespace pendulum::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EriLimits limits;
  limits.maxSide = 4096;
  limits.maxPixels = std::uint64_t{1} << 20;
  const std::span<const std::uint8_t> bytes(data, size);
  inspectEri(bytes, limits);
  EriResult r = decodeEri(bytes, limits);
  if (!r.ok()) return 0;
  const Picture& p = r.picture;
  if (p.pixels.size() != p.stride * p.height) std::abort();
  if (toBgra(p).size() != static_cast<std::size_t>(p.width) * p.height * 4) std::abort();

  if (static_cast<std::uint64_t>(p.width) * p.height <= 4096) {
    EriEncodeOptions o;
    o.architecture = r.header.image->architecture;
    o.blockingDegree = static_cast<int>(r.header.image->blockingDegree);
    o.bottomUp = p.bottomUp;
    EriResult again = decodeEri(encodeEri(p, o), limits);
    if (!again.ok() || again.picture.pixels != p.pixels) std::abort();
  }
  return 0;
}
