#pragma once

// Canary bytes around the pixels of the image a case is drawn on. A
// primitive that writes outside the image through its pixel array
// (data()[-3], one past the last pixel) passes every bounds check and
// may leave the picture right; the canaries tell.
//
// The checker replaces the global allocation functions (guard.cpp): while
// image() makes its image, the allocation of the pixel array gets
// CANARY_BYTES of a known pattern on each side. Every other allocation
// goes to malloc and free as before. Under AddressSanitizer the canaries
// are poisoned as well: any access to them, a read too, is its report,
// naming the line that made it.

#include <cstddef>
#include <string>

#include "common/image.h"

namespace check::guard {

// 64 KiB: 8 rows of the widest case image (2005 pixels) on each side.
constexpr std::size_t CANARY_BYTES = std::size_t(64) << 10;

// A white image whose pixel array lies between canaries.
Image image(unsigned width, unsigned height);

// Empty while the canaries around the pixels of `image` (made by image())
// are as they were (and no longer poisoned after this look); else where the
// nearest write outside it went: "wrote outside the image through its pixel
// array: index -3 (its pixels are 0 to 431)".
std::string touched(const Image& image);

}  // namespace check::guard
