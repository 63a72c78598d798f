#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace iocards {

// The last `capacity` entries of one record; with capacity 0 nothing is kept,
// so a long run costs no memory. Entries keep a sequence number across the
// ring's turns, so an entry can be found again while it is still held.
template <typename T>
class RecordRing {
 public:
  static constexpr uint64_t kNone = UINT64_MAX;

  void SetCapacity(size_t capacity) {
    capacity_ = capacity;
    while (items_.size() > capacity_) Drop();
  }
  size_t Capacity() const { return capacity_; }
  bool On() const { return capacity_ > 0; }
  size_t Size() const { return items_.size(); }

  // The entry's sequence number, or kNone when nothing is kept.
  uint64_t Push(T item) {
    if (capacity_ == 0) return kNone;
    if (items_.size() == capacity_) Drop();
    items_.push_back(std::move(item));
    return first_ + items_.size() - 1;
  }
  T* Find(uint64_t seq) {
    if (seq == kNone || seq < first_ || seq - first_ >= items_.size()) return nullptr;
    return &items_[static_cast<size_t>(seq - first_)];
  }
  std::vector<T> Snapshot() const { return std::vector<T>(items_.begin(), items_.end()); }
  void Clear() {
    first_ += items_.size();
    items_.clear();
    items_.shrink_to_fit();
  }
  template <typename BytesOf>
  size_t Bytes(BytesOf bytesOf) const {
    size_t n = 0;
    for (const auto& item : items_) n += sizeof(T) + bytesOf(item);
    return n;
  }

 private:
  void Drop() {
    items_.pop_front();
    ++first_;
  }
  std::deque<T> items_;
  size_t capacity_ = 0;
  uint64_t first_ = 0;
};

}  // namespace iocards
