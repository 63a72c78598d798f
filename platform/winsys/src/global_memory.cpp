/*
 * Hands out zeroed heap blocks behind opaque handles, with a lock count on each. One process-wide
 * table maps ids to blocks, and every call takes its mutex before touching it. GlobalLock turns a
 * handle into the address of the bytes; while a lock is outstanding, GlobalReAlloc refuses to move
 * them. The mutex covers the table, not the contents of a block.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gdi_table.h"
#include "winsys/gdi.h"

namespace winsys {
namespace {

struct FreeBytes {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<uint8_t, FreeBytes>;

struct Block {
  Bytes data;
  size_t size = 0;
  int locks = 0;
};

struct BlockTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Block> blocks;
  // Starts at 1 because id 0 cast to a handle would be the null that reports failure.
  uintptr_t next = 1;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

// Always zeroed, whatever the flags: nobody reads bytes left over from before.
// calloc takes large blocks zeroed from the system without writing them first.
Bytes NewBytes(size_t bytes) { return Bytes(static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1))); }

// The result points into the table, so use it only while the table's mutex is held.
Block* Find(BlockTable& table, HGLOBAL handle) {
  auto it = table.blocks.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto data = NewBytes(bytes);
  if (!data) return nullptr;
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t id = table.next++;
  table.blocks.emplace(id, Block{std::move(data), bytes, 0});
  return reinterpret_cast<HGLOBAL>(id);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, handle);
  if (!block || block->locks > 0) return nullptr;
  auto data = NewBytes(bytes);
  if (!data) return nullptr;
  // Growing 4 bytes to 10 copies 4 and leaves 6 zeros; shrinking 10 to 4 copies 4.
  std::memcpy(data.get(), block->data.get(), std::min(bytes, block->size));
  block->data = std::move(data);
  block->size = bytes;
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, handle);
  if (!block || block->locks == 0) return FALSE;
  // TRUE means still locked: going from 2 to 1 gives TRUE, from 1 to 0 FALSE, the same as for an
  // unknown or unlocked handle.
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL handle) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = Find(table, handle);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.blocks.erase(reinterpret_cast<uintptr_t>(handle)) ? nullptr : handle;
}

size_t LiveBlockCount() {
  BlockTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.blocks.size();
}

}  // namespace winsys
