#include "tools/check/guard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOTLOOM_GUARD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DOTLOOM_GUARD_ASAN 1
#endif

#ifdef DOTLOOM_GUARD_ASAN
// AddressSanitizer's own interface: a poisoned canary makes any access to
// it, a read too, a report that names the line of code.
extern "C" void __asan_poison_memory_region(void const volatile* address,
                                            std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address,
                                              std::size_t size);
#endif

namespace check::guard {

namespace {

constexpr unsigned char PATTERN = 0xa5;

// Marks the canaries of a block of `size` pixel bytes inaccessible to a
// sanitized build, or accessible again.
void poison(unsigned char* pixels, std::size_t size, bool on) {
#ifdef DOTLOOM_GUARD_ASAN
  for (unsigned char* canary : {pixels - CANARY_BYTES, pixels + size}) {
    if (on)
      __asan_poison_memory_region(canary, CANARY_BYTES);
    else
      __asan_unpoison_memory_region(canary, CANARY_BYTES);
  }
#else
  (void)pixels, (void)size, (void)on;
#endif
}

// The pixel arrays with canaries, by the address the image holds. A case
// has one; the checker runs on one thread.
constexpr int MAX_GUARDED = 4;
struct Guarded {
  unsigned char* pixels;
  std::size_t size;
};
Guarded guarded[MAX_GUARDED];
int guardedCount = 0;

// The size of the one allocation image() is waiting for, 0 when none.
std::size_t armedSize = 0;

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (armedSize != 0 && size == armedSize && guardedCount < MAX_GUARDED) {
    armedSize = 0;
    auto* block =
        static_cast<unsigned char*>(std::malloc(size + 2 * CANARY_BYTES));
    if (!block) return nullptr;
    std::memset(block, PATTERN, CANARY_BYTES);
    std::memset(block + CANARY_BYTES + size, PATTERN, CANARY_BYTES);
    guarded[guardedCount++] = {block + CANARY_BYTES, size};
    poison(block + CANARY_BYTES, size, true);
    return block + CANARY_BYTES;
  }
  return std::malloc(size);
}

void release(void* p) {
  for (int i = 0; i < guardedCount; ++i) {
    if (guarded[i].pixels != p) continue;
    poison(guarded[i].pixels, guarded[i].size, false);
    std::free(guarded[i].pixels - CANARY_BYTES);
    guarded[i] = guarded[--guardedCount];
    return;
  }
  std::free(p);
}

}  // namespace

Image image(unsigned width, unsigned height) {
  // Disarmed also when the image cannot be made.
  struct Armed {
    explicit Armed(std::size_t size) { armedSize = size; }
    ~Armed() { armedSize = 0; }
  } armed(std::size_t(width) * height * sizeof(rgba8));
  return Image(width, height);
}

std::string touched(const Image& image) {
  const auto* pixels = reinterpret_cast<const unsigned char*>(image.data());
  const auto entry =
      std::find_if(guarded, guarded + guardedCount,
                   [&](const Guarded& g) { return g.pixels == pixels; });
  if (entry == guarded + guardedCount) return "";
  poison(entry->pixels, entry->size, false);
  const auto outside = [&](const std::string& index) {
    return "wrote outside the image through its pixel array: index " + index +
           " (its pixels are 0 to " +
           std::to_string(entry->size / sizeof(rgba8) - 1) + ")";
  };
  // The nearest byte changed on either side, and the pixel it belongs to.
  for (std::size_t d = 1; d <= CANARY_BYTES; ++d)
    if (pixels[-static_cast<std::ptrdiff_t>(d)] != PATTERN)
      return outside("-" + std::to_string((d + 3) / sizeof(rgba8)));
  for (std::size_t k = 0; k < CANARY_BYTES; ++k)
    if (pixels[entry->size + k] != PATTERN)
      return outside(std::to_string((entry->size + k) / sizeof(rgba8)));
  return "";
}

}  // namespace check::guard

// The allocation functions of the whole program, so that image() can put
// canaries around its pixel array.
void* operator new(std::size_t size) {
  void* p = check::guard::allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return check::guard::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return check::guard::allocate(size);
}
void operator delete(void* p) noexcept { check::guard::release(p); }
void operator delete[](void* p) noexcept { check::guard::release(p); }
void operator delete(void* p, std::size_t) noexcept {
  check::guard::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  check::guard::release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  check::guard::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  check::guard::release(p);
}
