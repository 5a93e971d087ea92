// The store of place records: chunks that are never freed, and a stack of returned records.
#include "objects/object_place.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kPlacesPerChunk = 4096;

struct PlaceStore {
  std::mutex lock;
  std::vector<std::unique_ptr<CObjectPlace[]>> chunks;
  size_t usedInLast = kPlacesPerChunk;
  std::vector<CObjectPlace*> returned;
};

// Never destroyed: objects of static lifetime give their records back after every other
// static is gone.
PlaceStore& Store() {
  static PlaceStore* store = new PlaceStore;
  return *store;
}

}  // namespace

CObjectPlace* AcquireObjectPlace() {
  PlaceStore& store = Store();
  std::lock_guard<std::mutex> hold(store.lock);
  CObjectPlace* place;
  if (!store.returned.empty()) {
    place = store.returned.back();
    store.returned.pop_back();
  } else {
    if (store.usedInLast == kPlacesPerChunk) {
      store.chunks.push_back(std::make_unique<CObjectPlace[]>(kPlacesPerChunk));
      store.usedInLast = 0;
    }
    place = &store.chunks.back()[store.usedInLast++];
  }
  *place = CObjectPlace();
  return place;
}

void ReleaseObjectPlace(CObjectPlace* place) {
  if (!place) return;
  PlaceStore& store = Store();
  std::lock_guard<std::mutex> hold(store.lock);
  store.returned.push_back(place);
}
