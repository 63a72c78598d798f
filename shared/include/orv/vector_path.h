#pragma once

namespace orv {

// The instruction sets the row kernels have a path for, narrowest first.
// Avx512Vbmi needs AVX-512 BW and VBMI besides what Avx2 needs: AVX2 and BMI1.
enum class VectorPath { Scalar, Avx2, Avx512Vbmi };

inline const char* VectorPathName(VectorPath path) {
  return path == VectorPath::Avx512Vbmi ? "AVX-512 VBMI" : path == VectorPath::Avx2 ? "AVX2" : "scalar";
}

}  // namespace orv
