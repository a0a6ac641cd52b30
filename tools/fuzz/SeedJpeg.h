#pragma once

#include <cstdint>
#include <vector>

// A baseline JPEG of w x h pixels from their RGB bytes, row by row.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t> &rgb, int w, int h);
