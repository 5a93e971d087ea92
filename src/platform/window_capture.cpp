// What the windows showed, kept for tests and screenshots: presents counted, painted pixels and
// a short log of what was drawn.
#include "platform/window.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// Keeps a record per window of its presents, its last painted picture and its latest draw entries,
// so that they can be read back with or without a display. Writers find the window under the
// window system's lock and change its record; readers copy out under the same lock. Presenting and
// painting then pass the frame to the back end, but just for native windows on the main thread.
constexpr size_t kDrawnLogLimit = 256;

}  // namespace

bool PresentWindow(WindowHandle window) {
  window_table::WindowSystem& system = window_table::System();
  bool native = false;
  {
    // The lock covers the record alone: native is copied out so that the back end is called after
    // the release. The present counts even when no back end gets it.
    std::lock_guard<std::mutex> guard(system.lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    ++record->presents;
    native = record->native;
  }
  if (native && IsMainThread() && system.backEnd) system.backEnd->Present(window);
  return true;
}

bool PaintWindowPixels(WindowHandle window, const u32* pixels, i32 width, i32 height) {
  constexpr i32 kMaxPictureSide = 16384;
  if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return false;
  window_table::WindowSystem& system = window_table::System();
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(system.lock);
    window_table::WindowRecord* record = window_table::FindLocked(window);
    if (record == nullptr) return false;
    // Rows are packed without padding, so the caller must supply width * height values. Widening
    // before the multiplication keeps the product out of 32-bit arithmetic.
    record->pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    record->pixelsWidth = width;
    record->pixelsHeight = height;
    native = record->native;
  }
  if (native && IsMainThread() && system.backEnd) system.backEnd->PaintPixels(window, pixels, width, height);
  return true;
}

bool GetWindowPixels(WindowHandle window, std::vector<u32>* pixels, i32* width, i32* height) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  // Fails until a first picture is painted, and then leaves the outputs untouched. Null outputs
  // are skipped, so a caller may ask for the size alone.
  if (record == nullptr || record->pixels.empty()) return false;
  if (pixels != nullptr) *pixels = record->pixels;
  if (width != nullptr) *width = record->pixelsWidth;
  if (height != nullptr) *height = record->pixelsHeight;
  return true;
}

u64 PresentCount(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  return record != nullptr ? record->presents : 0;
}

void LogDrawn(WindowHandle window, const char* what) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return;
  record->drawn.emplace_back(what != nullptr ? what : "");
  // Trimming after the append means the 257th entry pushes out the oldest.
  if (record->drawn.size() > kDrawnLogLimit) record->drawn.pop_front();
}

std::vector<std::string> DrawnLog(WindowHandle window) {
  std::lock_guard<std::mutex> guard(window_table::System().lock);
  const window_table::WindowRecord* record = window_table::FindLocked(window);
  if (record == nullptr) return {};
  return std::vector<std::string>(record->drawn.begin(), record->drawn.end());
}

}  // namespace platform
