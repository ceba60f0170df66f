// Image families as SDL surfaces: each image's decoded colour pixels, or
// its mono bitmap and mask, become a 32-bit surface with magenta as the
// transparent colour.
#include "sdl/sdlimf.h"

#include <algorithm>
#include <cstdint>

#include "core/lisp.h"
#include "core/util.h"
#include "sdl/sdlscreen.h"

namespace {

// These masks fix the layout of every pixel written below, so a packed colour such as magenta can
// be stored directly and still equal the key that set_magenta_key maps through the surface's
// format.
constexpr Uint32 red_mask = 0xFF0000, green_mask = 0xFF00, blue_mask = 0xFF;
constexpr Uint32 black = 0x000000, white = 0xFFFFFF, magenta = 0xFF00FF;

// Bytes in one row, rounded up to a whole byte: 10 pixels of 4 bits give (40 + 7) / 8 = 5. The
// widening comes before the multiplication so that the product cannot overflow an int.
int64_t row_bytes(int width, int bits) { return ((int64_t)width * bits + 7) / 8; }

// The surface's pixels are image data (see make_surface).
void free_image_surface(a_image *image)
{
    SDL_Surface *surface = image_surface(image);
    image->ui_data = nullptr;
    if (surface == nullptr)
        return;
    // Read before SDL_FreeSurface, which releases the surface structure. SDL does not free pixels
    // handed to SDL_CreateRGBSurfaceFrom, so they are given back separately.
    void *pixels = surface->pixels;
    SDL_FreeSurface(surface);
    image_data_free(pixels);
}

// A surface of the size over pixels drawn from the image budget, so that
// surfaces count against it like every other image data; null when the
// budget refuses them (after its one warning).
SDL_Surface *make_surface(int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    void *pixels = image_data_alloc((int64_t)w * h * 4);
    if (pixels == nullptr)
        return nullptr;
    SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(pixels, w, h, 32, w * 4, red_mask,
                                                    green_mask, blue_mask, 0);
    // Without a surface nothing else would hold the pixels, so they go back to the budget here.
    if (surface == nullptr)
        image_data_free(pixels);
    return surface;
}

// Calls fill(row, y) for each row of the surface, locked when SDL asks.
template <typename F> void fill_rows(SDL_Surface *surface, F fill)
{
    bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) < 0)
        return;
    // Taken only after the lock, since SDL guarantees the pixel pointer only then. The pitch
    // counts bytes, hence the byte pointer for stepping between rows.
    auto *base = static_cast<Uint8 *>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        fill(reinterpret_cast<Uint32 *>(base + (int64_t)y * surface->pitch), y);
    if (lock)
        SDL_UnlockSurface(surface);
}

void set_magenta_key(SDL_Surface *surface)
{
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                    SDL_MapRGB(surface->format, 255, 0, 255));
}

// The high byte of a 16-bit component.
Uint32 high_byte(int32_t component)
{
    // Clamped so that a component cannot spill into its neighbour when packed: 0x1234 gives 0x12,
    // 0x10000 gives 0xFF and a negative value 0.
    return component < 0 ? 0 : component > 0xFFFF ? 0xFF : (Uint32)component >> 8;
}

}  // namespace

void convert_color_image(a_image_family *family, a_image *image, SDL_Surface *surface)
{
    if (image->color_table == nullptr) {
        // No palette: a zero-filled table, whose entries for the values in
        // use are black, so that the key colour goes past them.
        int highest = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                highest = std::max(highest, image_pixel(image->color_pixels, image->width,
                                                        image->pixel_size, x, y));
        // With a highest value of 5, color_count becomes 6 and entries 0 to 5 get their own number
        // in the first of their four fields.
        image->color_table = new_color_table();
        image->color_count = (int16_t)(highest + 1);
        for (int i = 0; i <= highest; ++i)
            image->color_table[4 * i] = i;
    }
    // Done before the pixel size and the table are read below, so that whatever it changes in the
    // image is picked up. 0xFFFF, 0, 0xFFFF packs to the key colour.
    if (image->mask_bits != nullptr)
        blacken_masked_area(family, image, 0xFFFF, 0, 0xFFFF);
    int bits = image->pixel_size;
    int values = 1 << bits;
    Uint32 packed[256];
    // An entry is found by its position; its first field is not consulted. Red 0xFFFF, green
    // 0x8000 and blue 0 pack to 0xFF8000.
    for (int v = 0; v < values && v < 256; ++v) {
        const int32_t *entry = image->color_table + 4 * v;
        packed[v] = (high_byte(entry[1]) << 16) | (high_byte(entry[2]) << 8) | high_byte(entry[3]);
    }
    // The surface has the size of the parent image, which may differ from a subimage's, so the
    // copy is clipped to the smaller width and height.
    int w = std::min<int>(image->width, surface->w);
    fill_rows(surface, [&](Uint32 *row, int y) {
        if (y >= image->height)
            return;
        for (int x = 0; x < w; ++x)
            row[x] = packed[image_pixel(image->color_pixels, image->width, bits, x, y) & 0xFF];
    });
    set_magenta_key(surface);
}

void convert_mono_image(a_image *image, SDL_Surface *surface)
{
    int w = std::min<int>(image->width, surface->w);
    fill_rows(surface, [&](Uint32 *row, int y) {
        if (y >= image->height)
            return;
        // The mask is tested first, so a masked-out pixel is magenta whatever its mono bit says.
        for (int x = 0; x < w; ++x) {
            if (image->mask_bits != nullptr && !image_pixel(image->mask_bits, image->width, 1, x, y))
                row[x] = magenta;
            else
                row[x] = image_pixel(image->mono_bits, image->width, 1, x, y) ? black : white;
        }
    });
    set_magenta_key(surface);
}

void make_image_surface(a_image_family *family, a_image *image, a_image *subimage, int index,
                        int redo)
{
    // Only the first palette entry is used, and the colour is stored in the parent image even when
    // a subimage was passed.
    if (image->width == 1 && image->height == 1 && consp(image->palette)) {
        int entry = 0, r = 0, g = 0, b = 0;
        parse_lisp_palette_entry(car(image->palette), &entry, &r, &g, &b);
        image->color_count = 1;
        image->red = (uint16_t)r;
        image->green = (uint16_t)g;
        image->blue = (uint16_t)b;
        return;
    }
    // Each image is converted once; only a redo makes its surface again.
    if (subimage->ui_data != nullptr && !redo)
        return;
    int w = image->width, h = image->height;
    if (subimage->color != lispnil && (subimage->color_pixels == nullptr || redo)) {
        // Sized by the parent's dimensions and the subimage's depth: 10 by 4 at 4 bits takes 5 * 4
        // = 20 bytes. If the allocation is refused, color_pixels stays null and the image file,
        // then the mono bitmap, are tried instead.
        int64_t bytes = row_bytes(w, subimage->pixel_size) * h;
        image_data_free(subimage->color_pixels);
        subimage->color_pixels = static_cast<uint8_t *>(image_data_alloc(bytes));
        if (subimage->color_pixels != nullptr)
            interp_bytes(subimage->color, (int)bytes, subimage->color_pixels, 0);
    }
    if (subimage->color_pixels == nullptr && image->file != lispnil)
        make_image_from_file_image(family, image, subimage, index);
    // Both come before the conversion, which reads mask_bits and mono_bits.
    make_raw_mono_data(subimage, redo);
    make_raw_mask_data(subimage, redo);
    // The old surface goes first, so its bytes are back in the budget before the new one is
    // charged. If the new one is refused, ui_data stays null and a later call tries again.
    free_image_surface(subimage);
    SDL_Surface *surface = make_surface(w, h);
    if (surface == nullptr)
        return;
    subimage->ui_data = surface;
    // Lets the image code release a surface together with its pixels when it frees the image.
    image_ui_data_free_hook = free_image_surface;
    // Must precede convert_color_image, which makes an all-black table when it finds none.
    if (subimage->color_table == nullptr)
        make_raw_palette(subimage);
    // Colour wins over mono. The last case draws from the game's generator, so changing which
    // images reach it also shifts the random numbers that follow.
    if (subimage->color_pixels != nullptr)
        convert_color_image(family, subimage, surface);
    else if (subimage->mono_bits != nullptr)
        convert_mono_image(subimage, surface);
    else
        SDL_FillRect(surface, nullptr, random_color(surface));
}

void interp_family_image(a_image_family *family, a_image *image, int redo)
{
    // An image with subimages gets no surface of its own. Empty slots are skipped, but the others
    // keep their slot number as index.
    if (image->subimage_count > 0 && image->subimages != nullptr) {
        for (int i = 0; i < image->subimage_count; ++i)
            if (image->subimages[i] != nullptr)
                make_image_surface(family, image, image->subimages[i], i, redo);
    } else {
        make_image_surface(family, image, image, 0, redo);
    }
}

a_image_family *sdl_interp_imf(a_image_family *family, a_image *image, int redo)
{
    if (family == nullptr)
        return family;
    if (image != nullptr) {
        interp_family_image(family, image, redo);
    } else {
        // No image given: the family's whole linked list is converted, each image under the same
        // redo rule.
        for (a_image *img = family->images; img != nullptr; img = img->next)
            interp_family_image(family, img, redo);
    }
    return family;
}

void describe_sdl_image(a_side *, a_image *image)
{
    if (DebugG && dgfp != nullptr && image_surface(image) != nullptr)
        debugg_printf(" (SDL surface %p)", image->ui_data);
}
