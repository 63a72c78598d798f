#pragma once

// Bytes between two pages the process may not touch, flush with one of them:
// a vector load one byte past the end (or before the start) faults, which
// the sanitizers do not see, since they do not instrument the intrinsics.
// And the vector paths a test runs against the scalar one.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orv/vector_path.h"
#include "winsys/winsys.h"

namespace orvtest {

class GuardedBytes {
 public:
  enum class Edge { End, Start };

  GuardedBytes(size_t size, Edge edge) : size_(size) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    mapped_ = ((size + page - 1) / page + 2) * page;
    void* map = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    map_ = static_cast<unsigned char*>(map);
    if (::mprotect(map_, page, PROT_NONE) != 0 || ::mprotect(map_ + mapped_ - page, page, PROT_NONE) != 0)
      std::abort();
    data_ = edge == Edge::End ? map_ + mapped_ - page - size : map_ + page;
  }
  GuardedBytes(const std::vector<unsigned char>& bytes, Edge edge) : GuardedBytes(bytes.size(), edge) {
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { ::munmap(map_, mapped_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  std::vector<unsigned char> Bytes() const { return {data_, data_ + size_}; }

 private:
  size_t size_, mapped_ = 0;
  unsigned char* map_ = nullptr;
  unsigned char* data_ = nullptr;
};

constexpr GuardedBytes::Edge kEdges[] = {GuardedBytes::Edge::End, GuardedBytes::Edge::Start};

// Every vector path this processor runs (empty on one without AVX2).
inline std::vector<orv::VectorPath> VectorPathsHere() {
  std::vector<orv::VectorPath> paths;
  for (orv::VectorPath p : {orv::VectorPath::Avx2, orv::VectorPath::Avx512Vbmi})
    if (p <= winsys::OfferedVectorPath()) paths.push_back(p);
  return paths;
}

}  // namespace orvtest
