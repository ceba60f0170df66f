// Image families: named sets of pictures of one thing at several sizes, the
// registry that holds them, their definition-language forms, the index file
// imf.dir and the family files it names, pictures cut out of GIF files, the
// choice of the image for a cell size, emblem placement and colour-key data
// for front ends.
//
// Bitmaps (mono and mask) hold one bit a pixel, the most significant bit
// leftmost, rows padded to whole bytes, rows from the top; a set mono bit is
// foreground, a set mask bit opaque.  Colour pixels hold pixel_size bits a
// pixel in the same order and select entries of color_table.  Colour
// components are 16-bit (an 8-bit value b stands as b * 256).
#pragma once

#include <cstdint>
#include <cstdio>

struct a_obj;

// Most families the registry holds.
constexpr int max_image_families = 2048;
// Entries a colour table has room for.
constexpr int color_table_room = 257;

struct a_image_file {
    char *name;
    int16_t loaded;
    int16_t read_tried;  // looked for already in this run, found or not
    a_image_file *next;
};

// A decoded picture from which images are cut.
struct a_file_image {
    char *name;
    int16_t loaded;
    int16_t failed;  // could not be decoded; not tried again in this run
    int16_t width, height;
    uint8_t *pixels;  // width * height bytes, one colour index each
    int16_t color_count;
    int32_t *color_table;  // entries of (index, red, green, blue)
    int16_t transparent_count;
    uint8_t transparent_colors[12];
    a_file_image *next;
};

struct a_image {
    int16_t width, height;
    int16_t tile, terrain, connection, border, transition;
    int16_t subimage_count, subimage_dx, subimage_dy;
    char *embed_name;
    int16_t embed_x, embed_y, embed_w, embed_h;
    a_obj *mono, *color, *mask, *file;
    a_file_image *file_image;
    int16_t actual_w, actual_h;
    int16_t pixel_size;
    int16_t old_pixel_size;
    a_obj *palette;
    a_obj *notes;
    int16_t derived;
    uint8_t *mono_bits, *color_pixels, *mask_bits;
    int32_t *color_table;
    int16_t color_count;
    uint16_t red, green, blue;
    int16_t bbox_x, bbox_y, bbox_w, bbox_h;
    void *ui_data;
    a_image **subimages;
    a_image *next;
};

struct an_image_size_index;

struct a_image_family {
    char *name;
    int16_t placeholder;
    a_image_file *source_file;
    a_obj *notes;
    int16_t image_count;
    a_image *images;  // in order of width, then height
    an_image_size_index *size_index;  // the same images by size, made by get_img
};

using imf_callback = void (*)(a_image_family *family, int loaded);

// The registry.
extern a_image_family **images;
extern int numimages;
extern a_image_file *image_files;
extern a_file_image *file_images;

int valid_imf_name(const char *name);
a_image_family *get_imf(const char *name);
a_image_family *find_imf(const char *name);
a_image_file *get_image_file(const char *name);
// The family's image of that size, made and put in size order if new;
// both steps cost a number of size comparisons logarithmic in the family,
// from an index of its sizes made once.
a_image *get_img(a_image_family *family, int w, int h);

// The index file and family files.
void load_image_families(FILE *fp, int load_now, imf_callback callback);
int load_imf_file(const char *file_name, imf_callback callback);
void interp_imf_form(a_obj *form, const char *file_name, imf_callback callback);
a_image_family *get_generic_images(const char *name);
// Family files opened so far since the last reset (for checks).  Each
// family file is looked for and read once per run; what it defines stays.
extern int imf_files_opened;

// Choosing images.
a_image *best_image(a_image_family *family, int w, int h);
a_image *smallest_image(a_image_family *family);
a_image *shrink_image(a_image_family *family);
a_image *magnify_image(a_image_family *family);
int emblem_position(a_image *uimg, const char *ename, a_image_family *efamily, int w,
                    int h, int *exp, int *eyp, int *ewp, int *ehp);

// Colour data for front ends.
void blacken_masked_area(a_image_family *family, a_image *image, int r, int g, int b);
void make_raw_palette(a_image *image);
void make_raw_mono_data(a_image *image, int redo);
void make_raw_mask_data(a_image *image, int redo);
// Decodes the colour pixels from the color clause, else from the file clause.
void make_raw_color_data(a_image_family *family, a_image *image);

// Pictures cut from files.
a_file_image *get_file_image(const char *name);
// Decodes the picture once; one that failed stays failed for the run.
int load_file_image(a_file_image *fimg);
// Decodes tried since the last reset (for checks).
extern int64_t file_image_decodes;
void make_image_from_file_image(a_image_family *family, a_image *image, a_image *target,
                                int index);
void copy_from_file_image(a_image *target, a_file_image *fimg, int64_t x0, int64_t y0,
                          int max_w, int max_h);

// The forms (interp_imf itself is declared in ui/ui.h).
void interp_imf_contents(a_image_family *family, a_obj *clauses);
void interp_image(a_image_family *family, a_obj *size, a_obj *parts);
// Decodes hex data into the zero-filled buffer; answers the bytes decoded.
int interp_bytes(a_obj *datalist, int numbytes, uint8_t *buf, int jump);
void compute_image_bboxes(a_image_family *family);
void compute_image_bbox(a_image *image);
void parse_lisp_palette_entry(a_obj *entry, int *index, int *r, int *g, int *b);
const char *find_color_name(int r, int g, int b);
int color_is_mono_copy(a_image *image);

// Pixel access for every buffer layout: bits per pixel b, width w.  A null
// buffer reads as 0.
int image_pixel(const uint8_t *buf, int w, int b, int x, int y);
void set_image_pixel(uint8_t *buf, int w, int b, int x, int y, int value);

// Image memory.  Every decoded buffer of an image or a picture (and a front
// end's data made for one) is drawn from one budget; past it the data is not
// made (null), after a single warning.
extern int64_t image_bytes_limit;
extern int64_t image_bytes_used;
void *image_data_alloc(int64_t size);
void image_data_free(void *data);
// Colour tables with room for color_table_room entries, zero-filled, shared
// by counting holders: the last release frees one.
int32_t *new_color_table();
int32_t *hold_color_table(int32_t *table);
void release_color_table(int32_t *table);

// Frees what a front end made for an image (its ui_data).  Whoever stores
// ui_data sets it; every image and subimage freed with ui_data set goes
// through it.  The reset frees the images through it, then clears it.
extern void (*image_ui_data_free_hook)(a_image *image);

// Everything above as at process start; every family, image, file record
// and buffer is freed and the budget's count goes back to 0.
void reset_imf();
