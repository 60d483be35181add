#pragma once
// A typed handle on one of TaskWork's address words (objectPtr, workPtrA,
// workPtrB): the word holds a void*, and the routine that owns the task
// knows what it points at. Reading converts back with static_cast, writing
// stores the pointer itself, so the word is never read through a pointer of
// another type.
template <class T>
class AddressWord {
  public:
    explicit AddressWord(void*& slot) noexcept : slot_(slot) {}
    operator T*() const noexcept { return static_cast<T*>(slot_); }
    T* operator->() const noexcept { return static_cast<T*>(slot_); }
    AddressWord& operator=(T* p) noexcept {
        slot_ = p;
        return *this;
    }
    AddressWord& operator=(const AddressWord& other) noexcept { return *this = static_cast<T*>(other); }

  private:
    void*& slot_;
};
