// How a lower library reaches a higher one. The lower library declares the boundary as an
// interface whose method bodies are the defaults (what the caller does when no one serves
// it), and one slot that holds it; the higher library installs its implementation from its
// registration function at start-up. Callers just call through the slot: it is never empty.
#pragma once

class CServiceSlotBase {
 public:
  constexpr explicit CServiceSlotBase(const char* name) : name_(name) {}
  CServiceSlotBase(const CServiceSlotBase&) = delete;
  CServiceSlotBase& operator=(const CServiceSlotBase&) = delete;

  const char* Name() const { return name_; }
  // False while the default answers.
  bool IsServed() const { return served_; }

 protected:
  const char* name_ = nullptr;
  bool served_ = false;
};

template <class Interface>
class CServiceSlot final : public CServiceSlotBase {
 public:
  constexpr explicit CServiceSlot(const char* name) : CServiceSlotBase(name) {}

  Interface* operator->() const { return current_; }
  Interface& operator*() const { return *current_; }

  // Null restores the default. Answers what served before (null: the default), so a test can
  // put it back. Start-up installs before the logic thread runs; nothing swaps it later.
  Interface* Install(Interface* service) {
    Interface* previous = served_ ? current_ : nullptr;
    current_ = service ? service : &fallback_;
    served_ = service != nullptr;
    return previous;
  }

 private:
  Interface fallback_{};
  Interface* current_ = &fallback_;
};
