// Writes the seed corpus of the harnesses: small valid files made by the
// library's own writers, and a few hand-made rows and INI texts.
//   make_seeds <folder>   makes <folder>/{sep,colour,bits,ini}

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fastbits/fastbits.h"
#include "fuzz_home.h"
#include "patternio/patternio.h"
#include "winsys/winsys.h"

namespace fs = std::filesystem;

namespace {

bool Save(const fs::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string Plain(DWORD row, DWORD bytes) {
  std::string out(bytes, '\0');
  for (DWORD j = 0; j < bytes; ++j) out[j] = static_cast<char>(j % 3 == 0 ? 0xFF : (row * 31 + j * 7) & 0xFF);
  return out;
}

// A pattern written row by row through the handle API and closed with its
// parameters written back; empty when the library refused.
std::string MakePattern(const std::string& name, DWORD rows, DWORD pixels, WORD flags, DWORD bytesPerRow,
                        bool packBits) {
  const std::string path = orvfuzz::Home() + "/" + name;
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, flags, PUB_GREY8);
  if (!h) return {};
  CBuffer row(2 * bytesPerRow + 16);
  for (DWORD r = 0; r < rows; ++r) {
    const std::string plain = Plain(r, bytesPerRow);
    DWORD length = bytesPerRow;
    if (packBits) {
      ASM_PackBitsEncode(reinterpret_cast<const BYTE*>(plain.data()), bytesPerRow, row.GetData(), row.GetSize(),
                         &length);
    } else {
      std::copy(plain.begin(), plain.end(), row.GetData());
    }
    if (!ORVFILE_WriteRow(h, r, row, length)) {
      ORVFILE_DeleteHandle(h);
      return {};
    }
  }
  if (!ORVFILE_CloseORVEx(h)) return {};
  auto bytes = winsys::ReadWholeFile(path);
  fs::remove(path);
  return bytes ? *bytes : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* kind : {"sep", "colour", "bits", "ini"}) fs::create_directories(out / kind);
  int failures = 0;
  auto keep = [&](const fs::path& path, const std::string& bytes) {
    if (bytes.empty() || !Save(path, bytes)) {
      std::fprintf(stderr, "no seed %s\n", path.c_str());
      ++failures;
    }
  };

  keep(out / "sep" / "plain.SEP", MakePattern("plain.SEP", 6, 40, 0, 5, false));
  keep(out / "sep" / "packed.SEP", MakePattern("packed.SEP", 6, 40, 1, 5, true));
  keep(out / "sep" / "one.SEP", MakePattern("one.SEP", 1, 1, 0, 1, false));

  // The first byte of a colour seed picks the type and the engraver set, as
  // the harness reads it.
  const struct {
    const char* name;
    char type;
    DWORD bytesPerPixel;
  } colours[] = {{"grey.GRT", 0, 1}, {"pal.C08", 1, 1}, {"rgb.C15", 2, 2}, {"rgb.C24", 3, 4}, {"xyz.X24", 4, 4}};
  for (const auto& c : colours) {
    const std::string file = MakePattern(c.name, 4, 6, 0, 6 * c.bytesPerPixel, false);
    keep(out / "colour" / c.name, file.empty() ? file : std::string(1, c.type) + file);
  }

  // Size words (pixels, destination) and a source.
  const std::string bits[] = {
      std::string("\x28\x00\x05\x00\x04\xAA\x55\x00\xFF\x0F", 10),
      std::string("\x28\x00\x05\x00\xFC\x7E", 6),
      std::string("\x40\x00\x08\x00\x80\x02\x01\x02\x03\xFF\x00", 11),
      std::string("\x00\x10\x00\x02\x81\xAB", 6),
  };
  for (size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i)
    keep(out / "bits" / ("row" + std::to_string(i)), bits[i]);

  keep(out / "ini" / "setup.ini", "[Values]\n80=1\n71=640.5\n\n[Texts]\n72=1,2,3\n\n[General]\nLanguage=1\n");
  keep(out / "ini" / "profile.ini", "; comment\r\n[Settings]\r\nDefaultSpeed=0\r\n[settings]\r\nkey=a=b\r\n");
  return failures ? 1 : 0;
}
