#include "engine/sdl/png_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::sdl {

namespace {

// A PNG made in memory first, so that writing it can be checked to the last byte.
bool encodePNG(SDL_Surface* surface, std::vector<unsigned char>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
        auto* bytes = static_cast<std::vector<unsigned char>*>(ops->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? static_cast<Sint64>(bytes->size())
                                                              : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
        auto* bytes = static_cast<std::vector<unsigned char>*>(ops->hidden.unknown.data1);
        const auto* from = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), from, from + size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !out.empty();
}

// Writes the bytes and makes sure every one of them reached the file (a full disk is noticed
// at the write, the flush or the close); a file left half written is removed.
bool writeWhole(const std::filesystem::path& file, const std::vector<unsigned char>& bytes,
                std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    const int why = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok) return true;
    if (error)
        *error = "cannot write " + file.string() + ": " + std::strerror(why ? why : errno) +
                 " (the picture was not written whole)";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

}  // namespace

bool writePNG(SDL_Surface* surface, const std::filesystem::path& file, std::string* error) {
    std::vector<unsigned char> png;
    if (!encodePNG(surface, png)) {
        if (error) *error = "cannot make the picture " + file.string() + ": " + IMG_GetError();
        return false;
    }
    return writeWhole(file, png, error);
}

}  // namespace engine::sdl
