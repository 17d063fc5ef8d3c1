// Image files through stb_image.
#include <stb_image.h>

#include <algorithm>

#include "platform/rendering/rendering.h"

namespace rs {

bool readImageFile(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
                   std::string* error) {
    int n = 0;
    // Asking for 4 channels makes stb_image expand the picture to RGBA, so the buffer holds width
    // * height * 4 bytes; n only receives the file's own channel count.
    unsigned char* px = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!px) {
        if (error) *error = path + ": " + stbi_failure_reason();
        return false;
    }
    rgba.assign(px, px + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace rs
