#pragma once

// The decoders behind Bitmap::Load and GetInfo. Each fills the image (only the
// sizes and depth with infoOnly) and answers a result code.

#include <cstdio>
#include <string>

#include "imaging/imaging.h"

namespace imaging {

using Image = Bitmap::Image;

// A regular file opened for a decoder without waiting (a FIFO or device is
// refused before anything reads it); closed at the end unless handed on.
class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // kSuccess, kErrNotFound, kErrNotRegular or kErrDamaged with the reason.
  int Open(const std::string& path, int flags);
  int Fd() const { return m_fd; }
  uint64_t Size() const { return m_size; }
  // The descriptor for a library that closes it itself.
  int Release();
  // The file as a stream from its start; the stream owns the descriptor.
  FILE* ReleaseAsStream();

 private:
  int m_fd = -1;
  uint64_t m_size = 0;
};

int LoadTiff(ImageFile& file, const std::string& path, Image& image, bool infoOnly, int* format);
int LoadPng(ImageFile& file, Image& image, bool infoOnly);
int LoadJpeg(ImageFile& file, Image& image, bool infoOnly);

// The decoder's message for the next ErrorText of kErrDamaged.
void SetDetail(const std::string& text);
// No message of an earlier failure: a new decode or write begins.
void ClearDetail();
// kErrDamaged with the message.
int Damaged(const std::string& text);
// kErrUnsupported naming what of the format is not supported.
int Unsupported(const std::string& what);

// Stride and buffer of width x height at bpp, checked in 64 bits.
int AllocatePixels(Image& image, uint32_t width, uint32_t height, int bpp);

}  // namespace imaging
