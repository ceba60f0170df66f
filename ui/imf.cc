// Image families: the registry, imf.dir and family files, image choice,
// derived images, emblems, colour keys and cut-outs from pictures.
#include "ui/imf.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/frontend.h"
#include "core/limits.h"
#include "core/probe.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "ui/gif.h"
#include "ui/ui.h"

// Holds named image families in a global table, fills them from Lisp forms read out of files, and
// turns their data into packed pixel buffers on request. A lookup through get_generic_images reads
// imf.dir once, then the family's own file, whose forms pass through interp_imf_form and
// interp_imf to read_image_clause. Parsed clauses stay with the image as lists; the make_raw
// functions decode them later, and best_image may add halved or doubled images to the family.
// Pixel buffers count against one byte budget, where a refusal leaves a null buffer, and colour
// tables are shared by a holder count. write_imf turns a family back into forms, and reset_imf
// frees the registry and restores the counters.
a_image_family **images = nullptr;
int numimages = 0;
a_image_file *image_files = nullptr;
a_file_image *file_images = nullptr;
int imf_files_opened = 0;
int64_t file_image_decodes = 0;
int64_t image_bytes_limit = max_image_bytes;
// Sum of the sizes asked for in live buffers; the headers ahead of them are not counted.
int64_t image_bytes_used = 0;
void (*image_ui_data_free_hook)(a_image *) = nullptr;

namespace {

// Set after the first attempt to open imf.dir, found or not, so a missing directory file is warned
// about once and not looked for again before a reset.
bool imf_dir_read = false;
bool image_budget_warned = false;

// Records of the registry: zero-filled, freed by the reset.
template <typename T> T *new_record()
{
    void *p = calloc(1, sizeof(T));
    if (p == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    return static_cast<T *>(p);
}

// The copy comes from malloc and belongs to the record it is stored in, which releases it with
// free. Running out of memory ends the program, so callers need no null check.
char *own_copy(const char *text)
{
    size_t n = strlen(text);
    char *copy = static_cast<char *>(malloc(n + 1));
    if (copy == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    memcpy(copy, text, n + 1);
    return copy;
}

// Each image buffer carries its size ahead of it, so that freeing it gives
// back to the budget what it took.
struct alignas(16) data_header {
    // The size asked for, without the header. The 16-byte alignment of the struct makes it 16
    // bytes long, so the data behind it keeps the alignment calloc gave the block.
    int64_t size;
};

}  // namespace

// Returns a zero-filled buffer, or null when the budget has no room for it. Callers must cope with
// null: the pixel helpers below ignore a null buffer. A real shortage of memory ends the program
// instead. The buffer must go back through image_data_free, as the pointer handed out is not the
// start of the block.
void *image_data_alloc(int64_t size)
{
    // Comparing with what is left, rather than adding size to the amount used, keeps a huge size
    // from overflowing the sum. With a limit of 100 and 90 used, 10 is still granted and 11 is
    // refused.
    if (size < 0 || size > image_bytes_limit - image_bytes_used) {
        if (!image_budget_warned) {
            image_budget_warned = true;
            init_warning("Image data over %lld bytes, leaving further images without data",
                         static_cast<long long>(image_bytes_limit));
        }
        return nullptr;
    }
    auto *h = static_cast<data_header *>(calloc(1, sizeof(data_header) + (size_t)size));
    if (h == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    h->size = size;
    image_bytes_used += size;
    return h + 1;
}

void image_data_free(void *data)
{
    if (data == nullptr)
        return;
    // Steps back from the data to the header that image_data_alloc put ahead of it, so a pointer
    // from plain malloc or into the middle of a buffer must not be passed here.
    data_header *h = static_cast<data_header *>(data) - 1;
    image_bytes_used -= h->size;
    free(h);
}

// A colour table's first four integers count its holders.
int32_t *new_color_table()
{
    // Four integers of header are followed by four for each entry: index, red, green, blue. The
    // caller gets a pointer to the first entry and is the first holder, so the count sits at
    // table[-4].
    auto *t = static_cast<int32_t *>(calloc(4 + 4 * color_table_room, sizeof(int32_t)));
    if (t == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    t[0] = 1;
    return t + 4;
}

// Adds a holder and returns the same table, so that sharing can be written as an assignment. Each
// hold needs its own release_color_table; a null table passes through.
int32_t *hold_color_table(int32_t *table)
{
    if (table != nullptr)
        ++table[-4];
    return table;
}

void release_color_table(int32_t *table)
{
    // The block starts four integers before the pointer that holders keep, so that address is what
    // gets freed, once the last holder has let go.
    if (table != nullptr && --table[-4] == 0)
        free(table - 4);
}

// Pixels
// ------

int image_pixel(const uint8_t *buf, int w, int b, int x, int y)
{
    // A missing buffer reads as all zeros, which lets callers work on images whose data were never
    // decoded or were refused by the budget.
    if (buf == nullptr)
        return 0;
    int64_t bit = (int64_t)x * b;
    // Rows are padded to whole bytes and pixels are packed from the high bit down. For b = 1, w =
    // 10, x = 9, y = 1 a row takes 2 bytes, so the pixel is in byte 1 + 2 = 3 and is shifted down
    // by 8 - 1 - 1 = 6. A pixel must not straddle two bytes, which holds for 1, 2, 4 and 8 bits.
    // There is no bounds check on x and y.
    int64_t at = bit / 8 + (int64_t)y * (((int64_t)b * w + 7) / 8);
    return (buf[at] >> (8 - b - (int)(bit % 8))) & ((1 << b) - 1);
}

void set_image_pixel(uint8_t *buf, int w, int b, int x, int y, int value)
{
    if (buf == nullptr)
        return;
    int64_t bit = (int64_t)x * b;
    int64_t at = bit / 8 + (int64_t)y * (((int64_t)b * w + 7) / 8);
    int shift = 8 - b - (int)(bit % 8);
    // The mask covers the pixel's own bits, so its neighbours in the byte survive and a value too
    // large for b bits loses its high bits instead of spilling over.
    int mask = ((1 << b) - 1) << shift;
    buf[at] = (uint8_t)((buf[at] & ~mask) | ((value << shift) & mask));
}

namespace {

// Bytes in a row of w pixels of b bits, rounded up: 10 pixels of 1 bit take 2 bytes, 10 pixels of
// 4 bits take 5. Computed in 64 bits so that large sizes do not overflow.
int64_t row_bytes(int w, int b) { return ((int64_t)w * b + 7) / 8; }
int64_t bitmap_bytes(const a_image *img) { return row_bytes(img->width, 1) * img->height; }
int64_t color_bytes(const a_image *img)
{
    return row_bytes(img->width, img->pixel_size) * img->height;
}

int num_of(a_obj *obj, int dflt) { return numberp(obj) ? obj->v.num : dflt; }

bool symbol_named(a_obj *obj, const char *name)
{
    return symbolp(obj) && strcmp(c_string(obj), name) == 0;
}

// Drops the decoded data but keeps the clauses they came from, so the make_raw functions can
// decode again. The pointers are cleared because the image lives on when start_derived calls this.
void free_image_data(a_image *img)
{
    image_data_free(img->mono_bits);
    image_data_free(img->color_pixels);
    image_data_free(img->mask_bits);
    img->mono_bits = img->color_pixels = img->mask_bits = nullptr;
    release_color_table(img->color_table);
    img->color_table = nullptr;
    img->color_count = 0;
}

void free_image(a_image *img);

// Leaves subimage_count as it was; a caller that keeps the image must set the count again before
// anything walks the array.
void free_subimages(a_image *img)
{
    if (img->subimages != nullptr) {
        for (int i = 0; i < img->subimage_count; ++i)
            free_image(img->subimages[i]);
        free(img->subimages);
        img->subimages = nullptr;
    }
}

void free_image(a_image *img)
{
    if (img == nullptr)
        return;
    free_subimages(img);
    // The hook runs before the pixel data are released, so it can still look at the whole image
    // while it disposes of ui_data.
    if (img->ui_data != nullptr && image_ui_data_free_hook != nullptr)
        image_ui_data_free_hook(img);
    free_image_data(img);
    free(img->embed_name);
    free(img);
}

a_image *new_image(int w, int h)
{
    a_image *img = new_record<a_image>();
    img->width = saturated<int16_t>(w);
    img->height = saturated<int16_t>(h);
    // Minus one marks an embed box that was never given; 0 is a real position. Readers test for >=
    // 0 before using a position.
    img->embed_x = img->embed_y = img->embed_w = img->embed_h = -1;
    img->mono = img->color = img->mask = img->file = lispnil;
    img->palette = img->notes = lispnil;
    img->actual_w = img->width;
    img->actual_h = img->height;
    img->pixel_size = 1;
    img->bbox_w = img->width;
    img->bbox_h = img->height;
    return img;
}

// Replaces a buffer of an image by a new zero-filled one of the size, or by
// none when the budget refuses it.
uint8_t *fresh_buffer(uint8_t **slot, int64_t size)
{
    // The old buffer goes first, so its bytes are back in the budget when the new one is asked
    // for. After a refusal the slot is null and the old data are gone.
    image_data_free(*slot);
    *slot = static_cast<uint8_t *>(image_data_alloc(size));
    return *slot;
}

}  // namespace

// Registry
// --------

int valid_imf_name(const char *name)
{
    // Accepts ASCII letters, digits and hyphens, with no hyphen in front. The test for c < 128
    // comes before isalnum so that the locale cannot let other characters in.
    for (const char *p = name; *p != '\0'; ++p) {
        unsigned char c = (unsigned char)*p;
        bool ok = (c < 128 && (isalnum(c) != 0)) || (c == '-' && p != name);
        if (!ok)
            return 0;
    }
    return 1;
}

a_image_family *find_imf(const char *name)
{
    if (name == nullptr || images == nullptr)
        return nullptr;
    for (int i = 0; i < numimages; ++i)
        if (strcmp(images[i]->name, name) == 0)
            return images[i];
    return nullptr;
}

// Finds the family or makes an empty one. Null comes back for a missing or invalid name, with a
// warning, and without one when the table is full, so callers must check the result.
a_image_family *get_imf(const char *name)
{
    if (name == nullptr) {
        init_warning("can't get an unnamed image family");
        return nullptr;
    }
    if (!valid_imf_name(name)) {
        init_warning("\"%s\" is not a valid image family name", name);
        return nullptr;
    }
    if (images == nullptr) {
        // The array is made at its full size on first use and never grows, so pointers into it
        // stay valid until reset_imf.
        images = static_cast<a_image_family **>(calloc(max_image_families, sizeof(*images)));
        if (images == nullptr) {
            run_error("Memory exhausted!!");
            exit(1);
        }
    }
    if (a_image_family *found = find_imf(name))
        return found;
    if (numimages >= max_image_families)
        return nullptr;
    a_image_family *imf = new_record<a_image_family>();
    imf->name = own_copy(name);
    imf->notes = lispnil;
    images[numimages++] = imf;
    return imf;
}

// Finds or makes the record for a file name, compared as plain text: the same file reached as a
// bare name and through a library path gets two records, each with its own loaded flag.
a_image_file *get_image_file(const char *name)
{
    if (name == nullptr) {
        run_error("can't get an unnamed image file");
        return nullptr;
    }
    for (a_image_file *f = image_files; f != nullptr; f = f->next)
        if (strcmp(f->name, name) == 0)
            return f;
    a_image_file *f = new_record<a_image_file>();
    f->name = own_copy(name);
    f->next = image_files;
    image_files = f;
    return f;
}

// A family's images by (width, height), the order of its list.
struct an_image_size_index {
    std::map<std::pair<int, int>, a_image *> by_size;
};

// Returns the family's image of exactly this size, or makes an empty one and links it in. The
// index and the linked list must stay in step, so new images of a family should be added through
// here.
a_image *get_img(a_image_family *imf, int w, int h)
{
    int64_t steps = 1;
    if (imf->size_index == nullptr) {
        // A family whose list was made by hand is indexed once, in order.
        imf->size_index = new an_image_size_index;
        // emplace keeps the first image of a size, so with duplicates in a list made by hand the
        // earlier one is found from then on.
        for (a_image *img = imf->images; img != nullptr; img = img->next, ++steps)
            imf->size_index->by_size.emplace(std::make_pair(img->width, img->height), img);
    }
    probe_count(PROBE_IMAGE_SIZE_STEPS, steps);
    auto &by_size = imf->size_index->by_size;
    std::pair<int, int> key(w, h);
    // lower_bound gives the first image not below the key in (width, height) order. On a miss it
    // is also where the new image belongs, so one search serves the list link and the map
    // insertion. Given 8x8 and 32x32, a request for 16x16 lands on 32x32, and the new image is
    // linked after 8x8.
    auto at = by_size.lower_bound(key);
    if (at != by_size.end() && at->first == key)
        return at->second;
    a_image *img = new_image(w, h);
    if (at == by_size.begin()) {
        img->next = imf->images;
        imf->images = img;
    } else {
        a_image *before = std::prev(at)->second;
        img->next = before->next;
        before->next = img;
    }
    by_size.emplace_hint(at, key, img);
    // The count stops at the largest 16-bit value instead of wrapping to a negative one; the list
    // itself can go on growing.
    if (imf->image_count < INT16_MAX)
        ++imf->image_count;
    return img;
}

// imf.dir and family files
// ------------------------

namespace {

void warn_unplain(const char *family, const char *file)
{
    init_warning("Image family \"%s\" names the file \"%s\", which is not a plain file name; "
                 "ignoring it",
                 family, file);
}

}  // namespace

// Reads a header line, then lines of a family name, a blank and a file name, up to the line ". .".
// Reaching the end of the file without that line, or a line with no blank, leads to the format
// warning at the bottom; families read before it are kept. The caller opens and closes fp.
void load_image_families(FILE *fp, int load_now, imf_callback callback)
{
    char buf[254];
    bool first = true;
    std::string last = "???";
    while (fgets(buf, sizeof buf, fp) != nullptr) {
        size_t n = strlen(buf);
        // The newline is stripped first and then a carriage return, so files with either line
        // ending compare equal to the fixed strings below.
        if (n > 0 && buf[n - 1] == '\n')
            buf[--n] = '\0';
        if (n > 0 && buf[n - 1] == '\r')
            buf[--n] = '\0';
        if (strcmp(buf, ". .") == 0)
            return;
        if (first) {
            first = false;
            if (strcmp(buf, "ImageFamilyName FileName") != 0) {
                init_warning("File not a valid imf dir, will close and ignore");
                return;
            }
            continue;
        }
        char *blank = strchr(buf, ' ');
        if (blank == nullptr)
            break;
        *blank = '\0';
        const char *file = blank + 1;
        // The name is joined to library paths later, so one that is not a plain file name is
        // refused here, before a family is made for it. The other lines are still read.
        if (!is_plain_file_name(file)) {
            warn_unplain(buf, file);
            continue;
        }
        a_image_family *imf = get_imf(buf);
        if (imf == nullptr)
            continue;
        last = imf->name;
        imf->source_file = get_image_file(file);
        if (load_now) {
            // Several families may name one file. The flag on the shared file record makes the
            // first of them read it and the others skip it. The flag is set even if the file could
            // not be opened, so it is not tried again from here.
            if (!imf->source_file->loaded) {
                load_imf_file(imf->source_file->name, callback);
                imf->source_file->loaded = 1;
            }
        } else if (callback != nullptr) {
            callback(imf, load_now);
        }
    }
    init_warning("Format error in imf dir near %s, will only use part", last.c_str());
}

// Reads the forms of one file up to its end and passes each to interp_imf_form. Returns 0 when the
// file cannot be opened and 1 otherwise, whatever the forms held. The counter goes up for failed
// attempts too.
int load_imf_file(const char *file_name, imf_callback callback)
{
    ++imf_files_opened;
    FILE *fp = fopen(file_name, "r");
    if (fp == nullptr)
        return 0;
    // Warnings while the file is read name it and the lines of its form,
    // and its repeats are counted for the file alone.
    a_module here{};
    here.name = const_cast<char *>(file_name);
    here.start_line = here.end_line = 1;
    a_module *reading = curmodule;
    // curmodule points at a local record while the file is read, so it must be put back before
    // this function returns, or it would be left pointing into a dead stack frame. The inner block
    // ends the warning scope while the record is still current.
    curmodule = &here;
    {
        warning_source_scope source;
        for (;;) {
            a_obj *form = read_form(fp, &here.start_line, &here.end_line);
            if (form == lispeof)
                break;
            interp_imf_form(form, file_name, callback);
        }
    }
    curmodule = reading;
    fclose(fp);
    return 1;
}

void interp_imf_form(a_obj *form, const char *file_name, imf_callback callback)
{
    // Forms that are not (imf ...) are passed over without a warning.
    if (!consp(form) || !symbol_named(car(form), "imf"))
        return;
    a_image_family *imf = interp_imf(form);
    if (imf == nullptr)
        return;
    // Records the name the file was opened under, which replaces a source file set from imf.dir.
    // Marking it loaded lets get_generic_images return the family at once on later calls.
    imf->source_file = get_image_file(file_name);
    imf->source_file->loaded = 1;
    if (callback != nullptr)
        callback(imf, 1);
}

// Looks a family up by name and reads its file if that has not happened yet. Null means the name
// was refused or the table is full; a family that nothing defines comes back empty, so callers
// must also allow for an empty image list.
a_image_family *get_generic_images(const char *name)
{
    a_image_family *imf = get_imf(name);
    if (imf == nullptr)
        return nullptr;
    if (imf->images != nullptr && imf_interp_hook != nullptr)
        imf = imf_interp_hook(imf, nullptr, 0);
    // Images alone are not enough for the quick return: a family that already has some but whose
    // named file is still unread goes on to load it.
    if (imf->images != nullptr && (imf->source_file == nullptr || imf->source_file->loaded))
        return imf;
    if (!imf_dir_read) {
        if (FILE *fp = open_library_file("imf.dir")) {
            load_image_families(fp, 0, nullptr);
            fclose(fp);
        } else {
            init_warning("Cannot open \"%s\", will not use it", "imf.dir");
        }
        imf_dir_read = true;
    }
    imf = get_imf(name);
    if (imf == nullptr)
        return nullptr;
    if (imf->source_file == nullptr)
        return imf;
    // A family file is looked for and read once; a family it does not
    // define stays empty for the run.
    a_image_file *src = imf->source_file;
    if (!src->loaded && !src->read_tried) {
        src->read_tried = 1;
        for (a_library_path *lib = pelko_libs; lib != nullptr && !src->loaded; lib = lib->next) {
            std::string path = make_pathname(lib->path, src->name, nullptr);
            if (load_imf_file(path.c_str(), nullptr))
                src->loaded = 1;
        }
        // The bare name, relative to the current directory, is the last resort after the library
        // directories.
        if (!src->loaded)
            src->loaded = (int16_t)load_imf_file(src->name, nullptr);
    }
    if (imf_interp_hook != nullptr)
        return imf_interp_hook(imf, nullptr, 0);
    return imf;
}

// Choosing an image
// -----------------

namespace {

// Finds the image that is smaller, or larger, in both width and height. Sizes that differ in
// opposite ways, such as 8x32 and 16x16, do not beat each other, so the one met first in the list
// stays.
a_image *extreme_image(a_image_family *imf, bool smaller)
{
    if (imf == nullptr || imf->images == nullptr)
        return nullptr;
    a_image *best = imf->images;
    for (a_image *img = best->next; img != nullptr; img = img->next) {
        bool better = smaller ? (img->width < best->width && img->height < best->height)
                              : (img->width > best->width && img->height > best->height);
        if (better)
            best = img;
    }
    return best;
}

a_image *largest_image(a_image_family *imf) { return extreme_image(imf, false); }

// The derived image d of family imf takes the source's colours and its
// embed box scaled by num / den.
void start_derived(a_image *d, const a_image *s, int num, int den)
{
    // The two arrays pair each field with its source in the same order. The -1 of an unset box is
    // not scaled, since doubling would turn it into -2.
    int16_t *dst[] = {&d->embed_x, &d->embed_y, &d->embed_w, &d->embed_h};
    const int16_t src[] = {s->embed_x, s->embed_y, s->embed_w, s->embed_h};
    for (int i = 0; i < 4; ++i)
        if (src[i] > 0)
            *dst[i] = saturated<int16_t>((int64_t)src[i] * num / den);
    // Must come before the colour table is taken over, as it releases the table the derived image
    // held until now and clears its count.
    free_image_data(d);
    d->pixel_size = s->pixel_size;
    d->palette = s->palette;
    d->color_table = hold_color_table(s->color_table);
    d->color_count = s->color_count;
    // Marks the image so that write_imf leaves it out.
    d->derived = 1;
}

// The source's data, decoded where they can be.
void decode_for_derivation(a_image_family *imf, a_image *s)
{
    // Colour goes first because decoding a picture file can also fill the mask bits and set the
    // pixel size. Mono and mask data that are already decoded are kept.
    if (s->color_pixels == nullptr)
        make_raw_color_data(imf, s);
    make_raw_mono_data(s, 0);
    if (s->mask != lispnil)
        make_raw_mask_data(s, 0);
}

void finish_derived(a_image_family *imf, a_image *d)
{
    // The box depends on the finished mask, and the hook is called last so that it sees the pixels
    // and the box complete.
    compute_image_bbox(d);
    if (imf_interp_hook != nullptr)
        imf_interp_hook(imf, d, 0);
}

}  // namespace

a_image *smallest_image(a_image_family *imf) { return extreme_image(imf, true); }

// Adds an image half as wide and high as the family's smallest one. Returns null for a tile or
// when either side is 8 or less. Odd sizes round down, so 2x + 1 and 2y + 1 below stay inside the
// source: width 9 gives 4, whose last column reads source columns 6 and 7.
a_image *shrink_image(a_image_family *imf)
{
    a_image *s = smallest_image(imf);
    if (s == nullptr || s->tile || s->width <= 8 || s->height <= 8)
        return nullptr;
    a_image *d = get_img(imf, s->width / 2, s->height / 2);
    // Decoding sets the source's pixel size and colour table, which the
    // derived image takes.
    decode_for_derivation(imf, s);
    start_derived(d, s, 1, 2);
    int ps = s->pixel_size;
    // Buffers are made for the kinds of data the source has. If the budget refuses one it stays
    // null and set_image_pixel ignores the writes, so the other kinds are still filled.
    if (s->color_pixels != nullptr)
        fresh_buffer(&d->color_pixels, color_bytes(d));
    if (s->mono_bits != nullptr)
        fresh_buffer(&d->mono_bits, bitmap_bytes(d));
    if (s->mask_bits != nullptr)
        fresh_buffer(&d->mask_bits, bitmap_bytes(d));
    int sw = s->width;
    for (int y = 0; y < d->height; ++y) {
        for (int x = 0; x < d->width; ++x) {
            const int px[4] = {2 * x, 2 * x + 1, 2 * x, 2 * x + 1};
            const int py[4] = {2 * y, 2 * y, 2 * y + 1, 2 * y + 1};
            int chosen = 0;
            if (s->color_pixels != nullptr) {
                int a[4];
                for (int k = 0; k < 4; ++k)
                    a[k] = image_pixel(s->color_pixels, sw, ps, px[k], py[k]);
                // Picks the position of a colour that occurs twice among the four source pixels,
                // testing the later ones first. Values 5, 7, 7, 9 choose position 1 and give 7; 5,
                // 5, 7, 9 find no pair among the last three and choose position 0, giving 5. An
                // average would be meaningless here, as the values are colour indices.
                chosen = (a[1] == a[2] || a[1] == a[3]) ? 1 : a[2] == a[3] ? 2 : 0;
                set_image_pixel(d->color_pixels, d->width, ps, x, y, a[chosen]);
            }
            if (s->mono_bits != nullptr) {
                int set = 0;
                for (int k = 0; k < 4; ++k)
                    set += image_pixel(s->mono_bits, sw, 1, px[k], py[k]);
                // Two or more set pixels out of four set the result, so a line one pixel wide
                // keeps its tone when halved.
                set_image_pixel(d->mono_bits, d->width, 1, x, y, set >= 2);
            }
            // The mask bit comes from the same source pixel as the colour, so a visible pixel does
            // not show a colour taken from a hidden one. Without colour data, chosen is 0 and the
            // top left pixel decides.
            if (s->mask_bits != nullptr)
                set_image_pixel(d->mask_bits, d->width, 1, x, y,
                                image_pixel(s->mask_bits, sw, 1, px[chosen], py[chosen]));
        }
    }
    finish_derived(imf, d);
    return d;
}

// Adds an image twice as wide and high as the family's largest one, repeating each source pixel in
// a 2x2 block. Returns null for a tile or when either side is already 64 or more, so 32x32 becomes
// 64x64 and is not doubled again.
a_image *magnify_image(a_image_family *imf)
{
    a_image *l = largest_image(imf);
    if (l == nullptr || l->tile || l->width >= 64 || l->height >= 64)
        return nullptr;
    a_image *d = get_img(imf, 2 * l->width, 2 * l->height);
    decode_for_derivation(imf, l);
    start_derived(d, l, 2, 1);
    free(d->embed_name);
    // Every image frees its own embed name, so the derived image needs a copy and not the pointer.
    d->embed_name = l->embed_name != nullptr ? own_copy(l->embed_name) : nullptr;
    int ps = l->pixel_size;
    if (l->color_pixels != nullptr)
        fresh_buffer(&d->color_pixels, color_bytes(d));
    if (l->mono_bits != nullptr)
        fresh_buffer(&d->mono_bits, bitmap_bytes(d));
    if (l->mask_bits != nullptr)
        fresh_buffer(&d->mask_bits, bitmap_bytes(d));
    for (int y = 0; y < d->height; ++y) {
        for (int x = 0; x < d->width; ++x) {
            int sx = x / 2, sy = y / 2;
            if (d->color_pixels != nullptr)
                set_image_pixel(d->color_pixels, d->width, ps, x, y,
                                image_pixel(l->color_pixels, l->width, ps, sx, sy));
            if (d->mono_bits != nullptr)
                set_image_pixel(d->mono_bits, d->width, 1, x, y,
                                image_pixel(l->mono_bits, l->width, 1, sx, sy));
            if (d->mask_bits != nullptr)
                set_image_pixel(d->mask_bits, d->width, 1, x, y,
                                image_pixel(l->mask_bits, l->width, 1, sx, sy));
        }
    }
    finish_derived(imf, d);
    return d;
}

// Picks the image to draw in a w by h area. An exact size that is not a tile wins at once, then
// the largest tile, then the largest image that fits. May add derived images to the family, and
// may return null even when the family has images.
a_image *best_image(a_image_family *imf, int w, int h)
{
    if (imf == nullptr || imf->images == nullptr)
        return nullptr;
    a_image *fit = nullptr, *tile = nullptr;
    for (a_image *img = imf->images; img != nullptr; img = img->next) {
        if (img->width == w && img->height == h && !img->tile)
            return img;
        // The first image is taken whatever its size, so fit is set after one step and can be used
        // below without a check. A later one must fit the area and be larger in both directions.
        if (fit == nullptr ||
            (img->width <= w && img->height <= h && img->width > fit->width &&
             img->height > fit->height))
            fit = img;
        if (img->tile && (tile == nullptr || (img->width > tile->width &&
                                              img->height > tile->height)))
            tile = img;
    }
    if (tile != nullptr)
        return tile;
    // At most two halvings are made. For 16x16 out of a single 64x64 image, the first call gives
    // 32x32, and the second starts from that, now the smallest, and gives 16x16.
    if (fit->width > w && fit->height > h) {
        a_image *half = shrink_image(imf);
        if (half == nullptr)
            return nullptr;
        if (half->width > w && half->height > h)
            return shrink_image(imf);
        return half;
    }
    if (fit->width <= w / 2 && fit->height <= h / 2) {
        // Doubling starts from the family's largest image, which need not be fit. If it is
        // refused, fit is drawn at its own size.
        a_image *twice = magnify_image(imf);
        return twice != nullptr ? twice : fit;
    }
    return fit;
}

// Works out where an emblem goes on a unit image drawn w by h. Returns 0, leaving the outputs
// untouched, when the image already carries the named emblem as part of its picture; otherwise
// fills all four and returns 1.
int emblem_position(a_image *uimg, const char *ename, a_image_family *eimf, int w, int h,
                    int *exp, int *eyp, int *ewp, int *ehp)
{
    if (uimg != nullptr && uimg->embed_name != nullptr && ename != nullptr &&
        strcmp(uimg->embed_name, ename) == 0)
        return 0;
    int ew, eh;
    if (uimg != nullptr && uimg->embed_w > 0 && uimg->embed_h > 0) {
        ew = uimg->embed_w;
        eh = uimg->embed_h;
    } else {
        // Without a given size the emblem gets a quarter of each side, at least 8 but no more than
        // the area: 64 gives 16, 20 gives 8 and 6 gives 6. The best emblem image for that size
        // then sets the real one.
        ew = w / 4 > 8 ? w / 4 : 8;
        eh = h / 4 > 8 ? h / 4 : 8;
        if (w < ew)
            ew = w;
        if (h < eh)
            eh = h;
        if (eimf != nullptr) {
            if (a_image *eimg = best_image(eimf, ew, eh)) {
                // A 1x1 image stands for a plain colour, so its own size is of no use and a fixed
                // 8 by 6 patch is used.
                if (eimg->width == 1 && eimg->height == 1) {
                    ew = 8;
                    eh = 6;
                } else {
                    ew = eimg->width;
                    eh = eimg->height;
                }
            }
        }
    }
    int ex, ey;
    if (uimg != nullptr && uimg->embed_x >= 0 && uimg->embed_y >= 0) {
        ex = uimg->embed_x;
        ey = uimg->embed_y;
        if (ex + ew > w)
            ex = w - ew;
        if (ey + eh > h)
            ey = h - eh;
    } else if (uimg != nullptr && uimg->width > 0 && uimg->height > 0 &&
               (uimg->bbox_w != uimg->width || uimg->bbox_h != uimg->height)) {
        // The bounding box is scaled from image size to drawn size. For an image 32 wide drawn at
        // 64, with bbox_x 4 and bbox_w 15, x1 is 8 and bw is 30, so the emblem starts at column
        // 38, just right of the figure.
        int x1 = (int)((int64_t)uimg->bbox_x * w / uimg->width);
        int y1 = (int)((int64_t)uimg->bbox_y * h / uimg->height);
        int bw = (int)((int64_t)uimg->bbox_w * w / uimg->width);
        ex = x1 + bw;
        // With no room to the right, the emblem moves to the right edge and above the figure; the
        // clamps below then pull it back into the area. A box filling a 32x32 image with an 8x8
        // emblem gives x = 24 and y = -8, which becomes 0: the top right corner.
        if (ex + ew > w) {
            ex = w - ew;
            ey = y1 - eh;
        } else {
            ey = y1;
        }
        if (ey + eh > h)
            ey = h - eh;
        if (ex < 0)
            ex = 0;
        if (ey < 0)
            ey = 0;
    } else {
        ex = w - ew;
        ey = 0;
    }
    *exp = ex;
    *eyp = ey;
    *ewp = ew;
    *ehp = eh;
    return 1;
}

// Colour data
// -----------

void make_raw_palette(a_image *img)
{
    int n = 0;
    // Entries past the 256th are dropped. An empty palette returns before anything is released, so
    // an existing table stays.
    for (a_obj *rest = img->palette; consp(rest) && n < 256; rest = cdr(rest))
        ++n;
    if (n == 0)
        return;
    // A new table is made instead of overwriting the old one, because derived images may still
    // hold that one.
    release_color_table(img->color_table);
    img->color_table = new_color_table();
    int i = 0;
    for (a_obj *rest = img->palette; consp(rest) && i < n; rest = cdr(rest), ++i) {
        int idx = 0, r = 0, g = 0, b = 0;
        // The outputs are set to 0 beforehand since an entry that is neither a name nor a number
        // leaves the colour untouched.
        parse_lisp_palette_entry(car(rest), &idx, &r, &g, &b);
        int32_t *e = img->color_table + 4 * i;
        e[0] = idx;
        e[1] = r;
        e[2] = g;
        e[3] = b;
    }
    img->color_count = (int16_t)n;
}

// Paints the pixels outside the mask with the key colour r, g, b, whatever colour that is. The
// key's table entry is found, added, or taken over from another colour, in that order.
void blacken_masked_area(a_image_family *, a_image *img, int r, int g, int b)
{
    if (img->color_table == nullptr)
        make_raw_palette(img);
    if (img->color_table == nullptr) {
        img->color_table = new_color_table();
        img->color_count = 0;
    }
    auto find_key = [&]() {
        for (int i = 0; i < img->color_count; ++i) {
            const int32_t *e = img->color_table + 4 * i;
            if (e[1] == r && e[2] == g && e[3] == b)
                return i;
        }
        return -1;
    };
    int key = find_key();
    // When the table has an entry for each value the depth allows, pixels are repacked at twice
    // the depth to make room. Two colours at 1 bit become 2 bits, so the key can be entry 2. Depth
    // stops at 8 bits, and a refused buffer leaves the pixels as they were and paints nothing.
    if (key < 0 && img->color_count == (1 << img->pixel_size) && img->pixel_size < 8) {
        int old = img->pixel_size, twice = 2 * old;
        uint8_t *repacked = static_cast<uint8_t *>(
            image_data_alloc(row_bytes(img->width, twice) * img->height));
        if (img->color_pixels != nullptr && repacked == nullptr)
            return;
        for (int y = 0; repacked != nullptr && y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                set_image_pixel(repacked, img->width, twice, x, y,
                                image_pixel(img->color_pixels, img->width, old, x, y));
        image_data_free(img->color_pixels);
        img->color_pixels = repacked;
        // write_color_data writes at this older depth, which is the one the colour clause was read
        // with.
        img->old_pixel_size = (int16_t)old;
        img->pixel_size = (int16_t)twice;
    }
    if (key < 0 && img->color_count < (1 << img->pixel_size)) {
        // The table is shared with derived images: they see the new entry
        // too, which lies beyond every value they hold.
        int32_t *e = img->color_table + 4 * img->color_count;
        e[0] = img->color_count;
        e[1] = r;
        e[2] = g;
        e[3] = b;
        key = img->color_count++;
    }
    if (key < 0) {
        // No entry is free, so the one used by the top left pixel is given the key colour. Other
        // pixels with that value change colour with it.
        key = image_pixel(img->color_pixels, img->width, img->pixel_size, 0, 0);
        int32_t *e = img->color_table + 4 * key;
        e[1] = r;
        e[2] = g;
        e[3] = b;
    }
    if (img->color_pixels == nullptr)
        return;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (!image_pixel(img->mask_bits, img->width, 1, x, y))
                set_image_pixel(img->color_pixels, img->width, img->pixel_size, x, y, key);
}

namespace {

void decode_bitmap(a_obj *clause, uint8_t **slot, int64_t size, int redo)
{
    // Data already decoded are kept unless redo is set. A clause shorter than the bitmap leaves
    // the remaining bytes zero, as the buffer starts out zero-filled.
    if (clause == lispnil || (*slot != nullptr && !redo))
        return;
    if (fresh_buffer(slot, size) != nullptr)
        interp_bytes(clause, (int)size, *slot, 0);
}

}  // namespace

void make_raw_mono_data(a_image *img, int redo)
{
    decode_bitmap(img->mono, &img->mono_bits, bitmap_bytes(img), redo);
}

void make_raw_mask_data(a_image *img, int redo)
{
    decode_bitmap(img->mask, &img->mask_bits, bitmap_bytes(img), redo);
}

void make_raw_color_data(a_image_family *imf, a_image *img)
{
    // A colour clause wins over a file clause; with neither, nothing changes. For a file the image
    // is its own target, so it is cut from the origin of its place in the picture.
    if (img->color != lispnil) {
        if (fresh_buffer(&img->color_pixels, color_bytes(img)) != nullptr)
            interp_bytes(img->color, (int)color_bytes(img), img->color_pixels, 0);
    } else if (img->file != lispnil) {
        make_image_from_file_image(imf, img, img, 0);
    }
}

// Pictures cut from files
// -----------------------

a_file_image *get_file_image(const char *name)
{
    for (a_file_image *f = file_images; f != nullptr; f = f->next)
        if (strcmp(f->name, name) == 0)
            return f;
    a_file_image *f = new_record<a_file_image>();
    f->name = own_copy(name);
    f->next = file_images;
    file_images = f;
    return f;
}

int load_file_image(a_file_image *fimg)
{
    if (fimg->loaded)
        return 1;
    // A failure is remembered as well as a success, so a picture is decoded at most once between
    // resets however many images ask for it.
    if (fimg->failed)
        return 0;
    ++file_image_decodes;
    if (!get_gif(fimg)) {
        fimg->failed = 1;
        return 0;
    }
    fimg->loaded = 1;
    return 1;
}

// Cuts a rectangle of the target's size out of the picture at x0, y0. A max_w or max_h of 0 means
// no limit. The target's pixel size becomes 8. If the picture has no transparent colours, the
// target's mask is left alone.
void copy_from_file_image(a_image *target, a_file_image *fimg, int64_t x0, int64_t y0,
                          int max_w, int max_h)
{
    int w = target->width, h = target->height;
    target->pixel_size = 8;
    // Without a colour buffer there is nothing to fill. A refused mask buffer, by contrast, still
    // lets the colours be copied.
    if (fresh_buffer(&target->color_pixels, (int64_t)w * h) == nullptr)
        return;
    uint8_t *mask = nullptr;
    if (fimg->transparent_count > 0)
        mask = fresh_buffer(&target->mask_bits, bitmap_bytes(target));
    uint8_t outside = fimg->transparent_count > 0 ? fimg->transparent_colors[0] : 0;
    auto is_transparent = [&](uint8_t c) {
        for (int k = 0; k < fimg->transparent_count; ++k)
            if (fimg->transparent_colors[k] == c)
                return true;
        return false;
    };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            int64_t px = x0 + j, py = y0 + i;
            bool beyond = (max_w > 0 && j >= max_w) || (max_h > 0 && i >= max_h);
            uint8_t c;
            bool opaque;
            // Past the limit, pixels repeat the target's first pixel and stay out of the mask. The
            // first pixel itself is excluded because it has to be written before it can be
            // repeated.
            if (beyond && (i > 0 || j > 0)) {
                c = target->color_pixels[0];
                opaque = false;
            } else if (px < 0 || py < 0 || px >= fimg->width || py >= fimg->height ||
                       fimg->pixels == nullptr) {
                // Places outside the picture take the first transparent colour, or 0 if there is
                // none, so a rectangle hanging over the edge never reads beyond the pixel array.
                c = outside;
                opaque = false;
            } else {
                c = fimg->pixels[py * fimg->width + px];
                opaque = !is_transparent(c) && !beyond;
            }
            target->color_pixels[(int64_t)i * w + j] = c;
            if (mask != nullptr && opaque)
                set_image_pixel(mask, w, 1, j, i, 1);
        }
    }
}

// Cuts subimage number index of img, or img itself, into target. The file clause is (file NAME
// [symbol] x y), with x and y giving the origin in pixels, or in cells when the symbol is std.
void make_image_from_file_image(a_image_family *imf, a_image *img, a_image *target, int index)
{
    a_obj *data = img->file;
    const char *name = consp(data) && stringp(car(data)) ? c_string(car(data)) : "";
    const char *famname = imf != nullptr ? imf->name : "";
    // The picture record is looked up once and kept in the image; read_image_clause clears it when
    // the file clause changes.
    if (img->file_image == nullptr) {
        if (!is_plain_file_name(name)) {
            warn_unplain(famname, name);
            return;
        }
        img->file_image = get_file_image(name);
    }
    a_file_image *fimg = img->file_image;
    // Read before loading, so that a picture which fails is reported for the first image that
    // wanted it and not again for the rest.
    bool failed_before = fimg->failed;
    if (!load_file_image(fimg)) {
        if (!failed_before)
            init_warning("Could not load file \"%s\" for image family \"%s\", ignoring", name,
                     famname);
        return;
    }
    a_obj *rest = consp(data) ? cdr(data) : lispnil;
    bool std_sheet = false;
    if (symbolp(car(rest))) {
        std_sheet = symbol_named(car(rest), "std");
        rest = cdr(rest);
    }
    int64_t x = num_of(car(rest), 0), y = num_of(cadr(rest), 0);
    int w = img->width, h = img->height;
    if (std_sheet) {
        // A std sheet has a 2-pixel border and 2-pixel gaps between cells. For images 32 wide,
        // cell 3 starts at 3 * 34 + 2 = 104.
        x = x * (w + 2) + 2;
        y = y * (h + 2) + 2;
    }
    a_image *first = img->subimages != nullptr && img->subimage_count > 0 ? img->subimages[0]
                                                                          : nullptr;
    image_data_free(target->color_pixels);
    target->color_pixels = nullptr;
    release_color_table(target->color_table);
    target->pixel_size = 8;
    // The image itself and its first subimage get a table of their own, and later subimages share
    // the first one's. The table is copied from the picture rather than held, so a key colour
    // added by blacken_masked_area does not reach the picture.
    if (target == img || target == first || first == nullptr || first->color_table == nullptr) {
        target->color_count = fimg->color_count;
        target->color_table = new_color_table();
        if (fimg->color_table != nullptr)
            memcpy(target->color_table, fimg->color_table,
                   sizeof(int32_t) * 4 * color_table_room);
    } else {
        target->color_count = first->color_count;
        // If the target already shared this table, the release above only dropped one of several
        // holders, so it is still alive to be held again.
        target->color_table = hold_color_table(first->color_table);
    }
    int max_h = 0;
    int64_t cx = x, cy = y;
    if (target == img || img->subimage_count <= 0) {
        // The image itself at the origin.
    } else if (img->border) {
        // Border pieces lie in 4 columns, with rows closer together than the image is high for the
        // three listed heights. For w = 44, h = 48 and index 6, the piece is at x + 88, y + 37,
        // and max_h = 37 masks off the rows that belong to the piece below.
        int hp = h == 26 ? 20 : h == 48 ? 37 : h == 96 ? 74 : h;
        cx = x + (int64_t)(index % 4) * w;
        cy = y + (int64_t)(index / 4) * hp;
        max_h = hp;
    } else if (img->connection) {
        // Connection pieces lie 8 to a row with 2-pixel gaps: for w = 44, index 10 is column 2 of
        // row 1, at x + 92 and y + h + 2. Transitions below use the same gaps with 4 to a row.
        cx = x + (int64_t)(index % 8) * (w + 2);
        cy = y + (int64_t)(index / 8) * (h + 2);
    } else if (img->transition) {
        cx = x + (int64_t)(index % 4) * (w + 2);
        cy = y + (int64_t)(index / 4) * (h + 2);
    } else if (img->subimage_dx > 0 || img->subimage_dy > 0) {
        // A step given in the x clause moves along both axes at once, so a strip may run across,
        // down or diagonally. With no step, the pieces follow each other across without gaps.
        cx = x + (int64_t)index * img->subimage_dx;
        cy = y + (int64_t)index * img->subimage_dy;
    } else {
        cx = x + (int64_t)index * w;
    }
    copy_from_file_image(target, fimg, cx, cy, 0, max_h);
}

// Reset
// -----

void reset_imf()
{
    for (int i = 0; i < numimages; ++i) {
        a_image_family *imf = images[i];
        for (a_image *img = imf->images; img != nullptr;) {
            a_image *next = img->next;
            free_image(img);
            img = next;
        }
        // The index was made with new, unlike the record around it, so it needs delete before the
        // record is freed.
        delete imf->size_index;
        free(imf->name);
        free(imf);
    }
    free(images);
    images = nullptr;
    numimages = 0;
    while (image_files != nullptr) {
        a_image_file *next = image_files->next;
        free(image_files->name);
        free(image_files);
        image_files = next;
    }
    while (file_images != nullptr) {
        a_file_image *next = file_images->next;
        image_data_free(file_images->pixels);
        release_color_table(file_images->color_table);
        free(file_images->name);
        free(file_images);
        file_images = next;
    }
    // Cleared after the images are gone, because free_image needs the hook to dispose of their
    // ui_data.
    image_ui_data_free_hook = nullptr;
    imf_dir_read = false;
    imf_files_opened = 0;
    file_image_decodes = 0;
    image_budget_warned = false;
    image_bytes_limit = max_image_bytes;
    image_bytes_used = 0;
}

// Forms
// -----

namespace {

// List access that never complains: anything but a list reads as nil.
a_obj *hd(a_obj *obj) { return consp(obj) ? obj->v.cons.car : lispnil; }
a_obj *tl(a_obj *obj) { return consp(obj) ? obj->v.cons.cdr : lispnil; }
// Counts from 0 and gives nil past the end, so callers can ask for optional elements without
// checking the length.
a_obj *nth(a_obj *obj, int n)
{
    while (n-- > 0)
        obj = tl(obj);
    return hd(obj);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Anything that is not a hex digit counts as 0; bad characters are not reported.
    return 0;
}

enum hex_end { HEX_WHOLE, HEX_LIST_ENDED, HEX_NON_STRING };

// Decodes up to n bytes of hex data; answers how many, and why it stopped.
int decode_hex(a_obj *list, int64_t n, uint8_t *buf, hex_end *end)
{
    const char *p = "";
    a_obj *rest = list;
    int64_t i = 0;
    *end = HEX_WHOLE;
    // Strings in the list are read as one run of digits, and p is refilled when the current string
    // ends. Empty strings are just passed over. Bytes of buf beyond the returned count are not
    // touched.
    while (i < n) {
        if (*p == '\0') {
            if (!consp(rest)) {
                *end = HEX_LIST_ENDED;
                break;
            }
            a_obj *elt = rest->v.cons.car;
            rest = rest->v.cons.cdr;
            if (!stringp(elt)) {
                *end = HEX_NON_STRING;
                break;
            }
            p = elt->v.str;
            continue;
        }
        // A slash between bytes marks the end of a row and carries no data: "ff/0a" gives 255 and
        // 10. If the slash is the last character, the loop goes round again to fetch the next
        // string.
        if (*p == '/' && *++p == '\0')
            continue;
        int high = hex_value(*p++);
        int low = 0;
        // A lone digit at the end of a string is the high half of a byte, so "abc" gives ab and
        // c0; it is not joined with the next string.
        if (*p != '\0')
            low = hex_value(*p++);
        buf[i++] = (uint8_t)(16 * high + low);
    }
    return (int)i;
}

// 65280 is 255 * 256, so a component of 255 in a form, scaled by color_component, counts as full
// just as 65535 does.
bool is_full(int c) { return c > 65279; }
bool is_zero(int c) { return c < 255; }

int color_component(a_obj *obj)
{
    if (!numberp(obj))
        return 0;
    int64_t v = obj->v.num;
    // Components below 256 are taken as 8-bit and scaled up, so 128 becomes 32768, while larger
    // ones are used as they are. Negative values end as 0 and those above 65535 are cut to it.
    if (v < 256)
        v *= 256;
    return v < 0 ? 0 : v > 65535 ? 65535 : (int)v;
}

}  // namespace

int interp_bytes(a_obj *datalist, int numbytes, uint8_t *buf, int)
{
    hex_end end;
    int got = decode_hex(datalist, numbytes, buf, &end);
    // Data that merely end early are accepted without a message; the caller sees it from the
    // returned count.
    if (end == HEX_NON_STRING)
        syntax_error(datalist, "Non-string in image data list");
    return got;
}

// Reads (index name) or (index r g b) into 16-bit components. An entry of any other form gets a
// warning and leaves r, g and b as they were, so callers should set them first.
void parse_lisp_palette_entry(a_obj *entry, int *index, int *r, int *g, int *b)
{
    *index = num_of(hd(entry), 0);
    a_obj *color = nth(entry, 1);
    if (symbolp(color) || stringp(color)) {
        const char *name = c_string(color);
        *r = *g = *b = 0;
        if (strcmp(name, "white") == 0) {
            *r = *g = *b = 65535;
        } else if (strcmp(name, "black") == 0) {
        } else if (strcmp(name, "red") == 0) {
            *r = 65535;
        } else if (strcmp(name, "green") == 0) {
            *g = 65535;
        } else if (strcmp(name, "blue") == 0) {
            *b = 65535;
        } else {
            init_warning("No color named \"%s\" found, substituting gray", name);
            *r = *g = *b = 32768;
        }
    } else if (numberp(color)) {
        *r = color_component(color);
        *g = color_component(nth(entry, 2));
        *b = color_component(nth(entry, 3));
    } else {
        init_warning("palette color info is not a name or set of numbers, ignoring");
    }
}

// Names the five colours that parse_lisp_palette_entry can read back, allowing for small
// differences from full and zero. Null means the colour has to be written as numbers.
const char *find_color_name(int r, int g, int b)
{
    if (is_full(r) && is_full(g) && is_full(b))
        return "white";
    if (is_zero(r) && is_zero(g) && is_zero(b))
        return "black";
    if (is_full(r) && is_zero(g) && is_zero(b))
        return "red";
    if (is_zero(r) && is_full(g) && is_zero(b))
        return "green";
    if (is_zero(r) && is_zero(g) && is_full(b))
        return "blue";
    return nullptr;
}

// Finds the smallest box around the set mask bits. bbox_w and bbox_h hold the distance from first
// to last column and row, one less than the number covered: a plain 32x32 image gets 31 and 31.
// The mask clause is used ahead of decoded bits.
void compute_image_bbox(a_image *img)
{
    int bpr = (int)row_bytes(img->width, 1);
    int64_t n = (int64_t)bpr * img->height;
    std::string text;
    const uint8_t *bytes;
    if (img->mask != lispnil) {
        text.assign((size_t)n, '\0');
        hex_end end;
        // A mask clause with too few bytes is reported and the old box is kept.
        if (decode_hex(img->mask, n, reinterpret_cast<uint8_t *>(text.data()), &end) < n) {
            syntax_error(img->mask, "garbage in image data list");
            return;
        }
        bytes = reinterpret_cast<const uint8_t *>(text.data());
    } else if (img->mask_bits != nullptr) {
        bytes = img->mask_bits;
    } else {
        img->bbox_x = 0;
        img->bbox_y = 0;
        img->bbox_w = saturated<int16_t>(bpr * 8 - 1);
        img->bbox_h = saturated<int16_t>(img->height - 1);
        return;
    }
    int minx = 1 << 30, maxx = -1, miny = -1, maxy = -1;
    for (int y = 0; y < img->height; ++y) {
        const uint8_t *row = bytes + (int64_t)y * bpr;
        int first = 0;
        while (first < bpr && row[first] == 0)
            ++first;
        // Blank rows are skipped, which also guarantees a non-zero byte for the scan from the
        // right and for the bit counts below, whose result is undefined for 0.
        if (first == bpr)
            continue;
        int last = bpr - 1;
        while (row[last] == 0)
            --last;
        // The byte is widened to 32 bits, hence the 24. For byte 1 holding 0x18, clz is 27, so
        // left is 8 + 3 = 11; ctz is 3, so right is 8 + 7 - 3 = 12.
        int left = first * 8 + __builtin_clz(row[first]) - 24;
        int right = last * 8 + 7 - __builtin_ctz(row[last]);
        if (left < minx)
            minx = left;
        if (right > maxx)
            maxx = right;
        if (miny < 0)
            miny = y;
        maxy = y;
    }
    // A mask with no bit set has no box, so the previous one stays.
    if (maxx < 0)
        return;
    img->bbox_x = saturated<int16_t>(minx);
    img->bbox_y = saturated<int16_t>(miny);
    img->bbox_w = saturated<int16_t>(maxx - minx);
    img->bbox_h = saturated<int16_t>(maxy - miny);
}

void compute_image_bboxes(a_image_family *imf)
{
    for (a_image *img = imf->images; img != nullptr; img = img->next)
        compute_image_bbox(img);
}

a_image_family *interp_imf(a_obj *form)
{
    a_obj *name = nth(form, 1);
    if (!stringp(name)) {
        read_warning("image family name must be a string");
        return nullptr;
    }
    a_image_family *imf = get_imf(c_string(name));
    if (imf == nullptr)
        return nullptr;
    interp_imf_contents(imf, tl(tl(form)));
    return imf;
}

namespace {

// The total may equal the limit: 16 pieces of 1024x1024 or 64 of 512x512 come to exactly 2^24
// pixels and pass.
constexpr int64_t max_subimage_pixels = (int64_t)1 << 24;

bool size_in_range(a_obj *w, a_obj *h)
{
    return numberp(w) && numberp(h) && w->v.num >= 1 && w->v.num <= 1024 && h->v.num >= 1 &&
           h->v.num <= 1024;
}

// One image clause; answers the image it read into, or null when the
// clause was refused.
a_image *read_image_clause(a_image_family *imf, a_obj *size, a_obj *parts)
{
    if (!size_in_range(hd(size), nth(size, 1))) {
        syntax_error(size, "image size out of range");
        return nullptr;
    }
    // The range check above must come first: hd and nth may give something that is not a number,
    // and v.num may be read only once numberp has held.
    int w = hd(size)->v.num, h = nth(size, 1)->v.num;
    a_obj *flag = nth(size, 2);
    int flag_count = symbol_named(flag, "border")       ? 16
                     : symbol_named(flag, "connection") ? 64
                     : symbol_named(flag, "transition") ? 16
                                                        : 0;
    // Checked before get_img, so a refused clause does not leave an empty image in the family.
    if ((int64_t)flag_count * w * h > max_subimage_pixels) {
        syntax_error(size, "too many subimages");
        return nullptr;
    }
    a_image *img = get_img(imf, w, h);
    if (w == 1 && h == 1) {
        img->tile = 1;
        // A 1x1 image is a plain colour. Its parts become palette entry 0, so ((1 1) 255 0 0)
        // gives the palette ((0 255 0 0)). The function returns here, before any flag or property
        // is looked at.
        img->palette = cons(cons(new_number(0), parts), lispnil);
        return img;
    }
    static const char *const flag_names[] = {"tile", "terrain", "connection", "border",
                                             "transition"};
    int16_t *flags[] = {&img->tile, &img->terrain, &img->connection, &img->border,
                        &img->transition};
    // Flags are set and never cleared, so a later form for the same size adds to what earlier ones
    // said.
    for (int i = 0; i < 5; ++i)
        if (symbol_named(flag, flag_names[i]))
            *flags[i] = 1;
    int xcount = 0;
    for (a_obj *rest = parts; consp(rest); rest = tl(rest)) {
        a_obj *clause = hd(rest);
        const char *key = symbolp(hd(clause)) ? c_string(hd(clause)) : "";
        a_obj **slot = nullptr;
        uint8_t **decoded = nullptr;
        if (strcmp(key, "mono") == 0) {
            slot = &img->mono;
            decoded = &img->mono_bits;
        } else if (strcmp(key, "mask") == 0) {
            slot = &img->mask;
            decoded = &img->mask_bits;
        } else if (strcmp(key, "color") == 0) {
            slot = &img->color;
            decoded = &img->color_pixels;
        } else if (strcmp(key, "file") == 0) {
            slot = &img->file;
        }
        if (slot != nullptr) {
            a_obj *data = tl(clause);
            // Lists at the front of a data clause are properties; the first element that is not a
            // list starts the data proper. What is left in data after the loop is stored, so the
            // decoders see just the strings, or the name and position for a file.
            for (; consp(hd(data)); data = tl(data)) {
                a_obj *sub = hd(data);
                a_obj *subkey = hd(sub);
                if (symbol_named(subkey, "actual")) {
                    if (size_in_range(nth(sub, 1), nth(sub, 2))) {
                        img->actual_w = (int16_t)nth(sub, 1)->v.num;
                        img->actual_h = (int16_t)nth(sub, 2)->v.num;
                    } else {
                        syntax_error(sub, "image size out of range");
                    }
                } else if (symbol_named(subkey, "pixel-size")) {
                    int n = num_of(nth(sub, 1), 0);
                    if (n == 1 || n == 2 || n == 4 || n == 8)
                        img->pixel_size = (int16_t)n;
                    else
                        syntax_error(sub, "bad pixel-size");
                } else if (symbol_named(subkey, "palette")) {
                    img->palette = tl(sub);
                } else {
                    char buf[101];
                    sprintlisp(buf, sub, 100);
                    read_warning("unknown image subproperty in \"%s\": %s", imf->name, buf);
                }
            }
            if (*slot != lispnil && !equal(*slot, data)) {
                read_warning("Changing %s data in %dx%d image of \"%s\"", key, w, h, imf->name);
                // What was decoded from the old data goes with it; a new
                // file clause names its own picture.
                if (decoded != nullptr) {
                    image_data_free(*decoded);
                    *decoded = nullptr;
                } else {
                    img->file_image = nullptr;
                }
            }
            *slot = data;
        } else if (strcmp(key, "embed") == 0) {
            a_obj *name = nth(clause, 1);
            if (!stringp(name) && !symbolp(name))
                continue;
            const char *text = c_string(name);
            if (img->embed_name != nullptr && strcmp(img->embed_name, text) != 0)
                read_warning("Changing embed name from \"%s\" to \"%s\" in %dx%d image of \"%s\"",
                            img->embed_name, text, w, h, imf->name);
            free(img->embed_name);
            img->embed_name = own_copy(text);
        } else if (strcmp(key, "embed-at") == 0 || strcmp(key, "embed-size") == 0) {
            bool at = strcmp(key, "embed-at") == 0;
            int16_t *px = at ? &img->embed_x : &img->embed_w;
            int16_t *py = at ? &img->embed_y : &img->embed_h;
            int16_t nx = saturated<int16_t>(num_of(nth(clause, 1), 0));
            int16_t ny = saturated<int16_t>(num_of(nth(clause, 2), 0));
            // A warning is due only when a value already set, meaning not -1, is about to change;
            // reading the same form twice stays quiet.
            if ((*px >= 0 && *px != nx) || (*py >= 0 && *py != ny))
                read_warning("Changing embed %s from %d,%d to %d,%d in %dx%d image of \"%s\"",
                            at ? "x,y" : "w,h", *px, *py, nx, ny, w, h, imf->name);
            *px = nx;
            *py = ny;
        } else if (strcmp(key, "notes") == 0) {
            img->notes = nth(clause, 1);
            if (tl(tl(clause)) != lispnil)
                syntax_error(clause, "extra junk after image notes property");
        } else if (strcmp(key, "x") == 0) {
            int n = num_of(nth(clause, 1), 0);
            // A refused count skips this clause alone, and the rest of the image is still read.
            if (n < 0 || n > 256 || (int64_t)n * w * h > max_subimage_pixels) {
                syntax_error(clause, "too many subimages");
                continue;
            }
            xcount = n;
            if (tl(tl(clause)) != lispnil) {
                img->subimage_dx = saturated<int16_t>(num_of(nth(clause, 2), 0));
                img->subimage_dy = saturated<int16_t>(num_of(nth(clause, 3), 0));
            }
        } else {
            read_warning("unknown image property in \"%s\"", imf->name);
        }
    }
    // A flag's fixed count wins over the x clause. Without a flag the count comes from this form
    // alone, so reading the same size again without an x clause gives 0 and drops the subimages
    // made before.
    int count = img->border ? 16 : img->connection ? 64 : img->transition ? 16 : xcount;
    if (img->subimage_count > 0 && img->subimage_count != count) {
        read_warning("Going from %d to %d subimages in %dx%d image of \"%s\"",
                    img->subimage_count, count, w, h, imf->name);
        free_subimages(img);
    }
    img->subimage_count = (int16_t)count;
    // The array is made when there is none, either for a new image or after the count changed.
    // With an unchanged count the existing subimages are kept.
    if (img->subimages == nullptr && count > 0) {
        img->subimages = static_cast<a_image **>(calloc((size_t)count, sizeof(a_image *)));
        if (img->subimages == nullptr) {
            run_error("Memory exhausted!!");
            exit(1);
        }
        for (int i = 0; i < count; ++i)
            img->subimages[i] = new_image(w, h);
    }
    return img;
}

}  // namespace

void interp_image(a_image_family *imf, a_obj *size, a_obj *parts)
{
    read_image_clause(imf, size, parts);
}

void interp_imf_contents(a_image_family *imf, a_obj *clauses)
{
    // Only the images this form touched can have a new bounding box.
    std::vector<a_image *> touched;
    // A clause that is refused is reported and passed over, so the others still take effect. An
    // image named by two clauses is in touched twice, which just computes its box twice.
    for (a_obj *rest = clauses; consp(rest); rest = tl(rest)) {
        a_obj *clause = hd(rest);
        if (!consp(clause)) {
            syntax_error(clause, "bogus clause");
        } else if (symbol_named(hd(clause), "notes")) {
            imf->notes = nth(clause, 1);
            if (tl(tl(clause)) != lispnil)
                syntax_error(clause, "extra junk after property value");
        } else if (symbolp(hd(clause))) {
            syntax_error(clause, "unknown image family property");
        } else if (consp(hd(clause))) {
            if (a_image *img = read_image_clause(imf, hd(clause), tl(clause)))
                touched.push_back(img);
        } else {
            syntax_error(clause, "not image or image family property");
        }
    }
    for (a_image *img : touched)
        compute_image_bbox(img);
}

// Colour data that only repeats the mono data: a white and black palette
// and the same bytes.
int color_is_mono_copy(a_image *img)
{
    if (img->pixel_size != 1)
        return 0;
    int n, c0[4] = {0, 0, 0, 0}, c1[4] = {1, 0, 0, 0};
    if (img->color_table != nullptr) {
        n = img->color_count;
        for (int k = 0; k < 4 && n >= 1; ++k)
            c0[k] = img->color_table[k];
        for (int k = 0; k < 4 && n >= 2; ++k)
            c1[k] = img->color_table[4 + k];
    } else {
        n = 0;
        // Counting goes one past two entries, so a longer palette ends with n = 3 and is rejected
        // below without being walked to its end.
        for (a_obj *rest = img->palette; consp(rest) && n <= 2; rest = tl(rest), ++n) {
            int *c = n == 0 ? c0 : c1;
            if (n < 2)
                parse_lisp_palette_entry(hd(rest), &c[0], &c[1], &c[2], &c[3]);
        }
    }
    if (n < 1 || n > 2)
        return 0;
    bool white0 = is_full(c0[1]) && is_full(c0[2]) && is_full(c0[3]);
    bool black0 = is_zero(c0[1]) && is_zero(c0[2]) && is_zero(c0[3]);
    // Entry 0 must be white and entry 1, if given, black. A palette with a single black entry for
    // index 0 is accepted too.
    if (!(white0 || (n == 1 && c0[0] == 0 && black0)))
        return 0;
    if (n == 2 && !(is_zero(c1[1]) && is_zero(c1[2]) && is_zero(c1[3])))
        return 0;
    int64_t size = bitmap_bytes(img);
    std::string cbytes((size_t)size, '\0'), mbytes((size_t)size, '\0');
    int64_t cn = size, mn = size;
    hex_end end;
    if (img->color != lispnil)
        cn = decode_hex(img->color, size, reinterpret_cast<uint8_t *>(cbytes.data()), &end);
    else if (img->color_pixels != nullptr)
        memcpy(cbytes.data(), img->color_pixels, (size_t)size);
    else
        return 0;
    if (img->mono != lispnil)
        mn = decode_hex(img->mono, size, reinterpret_cast<uint8_t *>(mbytes.data()), &end);
    else if (img->mono_bits != nullptr)
        memcpy(mbytes.data(), img->mono_bits, (size_t)size);
    else
        return 0;
    // If one clause is shorter, just the bytes both have are compared.
    int64_t common = cn < mn ? cn : mn;
    return memcmp(cbytes.data(), mbytes.data(), (size_t)common) == 0;
}

// Writing
// -------

namespace {

void write_hex_bytes(FILE *fp, const uint8_t *bytes, int64_t count, int64_t row_len)
{
    for (int64_t j = 0; j < count; ++j) {
        // After 32 bytes the string is closed and another opened on the next line; decode_hex
        // reads the two as one. Where a row ends at the same place, the break replaces the slash.
        if (j > 0 && j % 32 == 0)
            fputs("\"\n   \"", fp);
        else if (j > 0 && row_len > 0 && j % row_len == 0)
            fputc('/', fp);
        fprintf(fp, "%02x", bytes[j]);
    }
}

// The bytes of a data clause as read, up to a non-string element.
std::string clause_bytes(a_obj *clause, int64_t size)
{
    std::string bytes((size_t)size, '\0');
    hex_end end;
    int got = decode_hex(clause, size, reinterpret_cast<uint8_t *>(bytes.data()), &end);
    // Data that end early keep their zero padding to the full size, while a non-string element
    // cuts the result off at that point.
    if (end == HEX_NON_STRING)
        bytes.resize((size_t)got);
    return bytes;
}

void write_color(FILE *fp, int r, int g, int b)
{
    if (const char *name = find_color_name(r, g, b))
        fprintf(fp, " %s", name);
    else
        fprintf(fp, " %d %d %d", r, g, b);
}

// A colour written as the numbers a form gives: 8-bit where that is exact.
void write_form_color(FILE *fp, int r, int g, int b)
{
    if (find_color_name(r, g, b) != nullptr) {
        write_color(fp, r, g, b);
        return;
    }
    // Multiples of 256 are written divided by 256, since color_component multiplies them back:
    // 32768 is written as 128, but 33000 stays 33000.
    for (int c : {r, g, b})
        fprintf(fp, " %d", c % 256 == 0 && c / 256 < 256 ? c / 256 : c);
}

void write_palette(FILE *fp, a_image *img)
{
    int count = 0;
    // The palette clause is written in preference to the table, so an entry that
    // blacken_masked_area added to the table is not saved with it.
    if (img->palette != lispnil) {
        for (a_obj *rest = img->palette; consp(rest); rest = tl(rest))
            ++count;
    } else {
        count = img->color_count;
    }
    if (count > 2)
        fputs("\n  ", fp);
    fputs(" (palette", fp);
    a_obj *rest = img->palette;
    for (int i = 0; i < count; ++i) {
        int idx, r = 0, g = 0, b = 0;
        if (img->palette != lispnil) {
            parse_lisp_palette_entry(hd(rest), &idx, &r, &g, &b);
            rest = tl(rest);
        } else {
            const int32_t *e = img->color_table + 4 * i;
            idx = e[0];
            r = e[1];
            g = e[2];
            b = e[3];
        }
        if (count > 2)
            fputs("\n   ", fp);
        fprintf(fp, " (%d", idx);
        write_color(fp, r, g, b);
        fputc(')', fp);
    }
    fputc(')', fp);
}

void write_color_data(FILE *fp, a_image *img)
{
    int w = img->width, h = img->height;
    int aw = img->actual_w > 0 ? img->actual_w : w;
    int ah = img->actual_h > 0 ? img->actual_h : h;
    // A depth doubled by blacken_masked_area is undone in the output, so the depth matches the
    // bytes of a colour clause, which are still those that were read.
    int n = img->old_pixel_size > 0 ? img->old_pixel_size : img->pixel_size;
    fputs("(color", fp);
    if (aw != w || ah != h)
        fprintf(fp, " (actual %d %d)", aw, ah);
    fprintf(fp, " (pixel-size %d)", n);
    if (img->palette != lispnil || (img->color_table != nullptr && img->color_count > 0))
        write_palette(fp, img);
    fputs("\n   \"", fp);
    int64_t row_len = row_bytes(aw, n);
    std::string bytes;
    // Clause bytes are written as they were read, in rows of the actual width. Decoded pixels are
    // packed again into such rows, and places beyond the image's own size stay 0.
    if (img->color != lispnil) {
        bytes = clause_bytes(img->color, row_len * ah);
    } else {
        bytes.assign((size_t)(row_len * ah), '\0');
        auto *out = reinterpret_cast<uint8_t *>(bytes.data());
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x)
                if (x < w && y < h)
                    set_image_pixel(out + y * row_len, aw, n, x, 0,
                                    image_pixel(img->color_pixels, w, img->pixel_size, x, y));
    }
    write_hex_bytes(fp, reinterpret_cast<const uint8_t *>(bytes.data()), (int64_t)bytes.size(),
                    row_len);
    fputs("\")", fp);
}

void write_bitmap(FILE *fp, a_image *img, const char *keyword, a_obj *clause,
                  const uint8_t *bits)
{
    fprintf(fp, "(%s", keyword);
    if (img->width > 16 || img->height > 16)
        fputs("\n  ", fp);
    fputs(" \"", fp);
    int64_t row_len = row_bytes(img->width, 1);
    // The clause is preferred to the decoded bits, which must not be null when there is no clause;
    // write_imf calls this only when one of the two exists.
    if (clause != lispnil) {
        std::string bytes = clause_bytes(clause, bitmap_bytes(img));
        write_hex_bytes(fp, reinterpret_cast<const uint8_t *>(bytes.data()),
                        (int64_t)bytes.size(), row_len);
    } else {
        write_hex_bytes(fp, bits, bitmap_bytes(img), row_len);
    }
    fputs("\")", fp);
}

void write_one_pixel_color(FILE *fp, a_image *img)
{
    // Entry 0 of the table starts with its index, so the colour is in elements 1 to 3. Without a
    // table, a colour given by name is written back under that name even if it is not one of the
    // five known here.
    if (img->color_table != nullptr) {
        write_color(fp, img->color_table[1], img->color_table[2], img->color_table[3]);
        return;
    }
    if (!consp(img->palette))
        return;
    a_obj *entry = hd(img->palette);
    a_obj *color = nth(entry, 1);
    if (stringp(color) || symbolp(color)) {
        fprintf(fp, " %s", printed_symbol(c_string(color)).c_str());
        return;
    }
    int idx, r = 0, g = 0, b = 0;
    parse_lisp_palette_entry(entry, &idx, &r, &g, &b);
    write_form_color(fp, r, g, b);
}

void write_file_clause(FILE *fp, a_obj *data)
{
    a_obj *name = hd(data);
    fputs(" (file ", fp);
    fprintf(fp, " %s",
            printed_string(stringp(name) || symbolp(name) ? c_string(name) : "").c_str());
    a_obj *rest = tl(data);
    if (symbolp(hd(rest))) {
        fprintf(fp, " %s", printed_symbol(c_string(hd(rest))).c_str());
        rest = tl(rest);
    }
    // The position is left out when the clause had none, and reads back as 0, 0.
    if (rest != lispnil)
        fprintf(fp, " %d %d", num_of(hd(rest), 0), num_of(nth(rest, 1), 0));
    fputc(')', fp);
}

}  // namespace

// Writes forms that load_imf_file can read back: one for the family's notes, if any, and one for
// each image. A null file or family writes nothing.
void write_imf(FILE *fp, a_image_family *imf)
{
    if (fp == nullptr || imf == nullptr)
        return;
    if (imf->name == nullptr) {
        fputs("; garbage image family?\n", fp);
        return;
    }
    if (imf->notes != lispnil) {
        fprintf(fp, "(imf \"%s\"", imf->name);
        fputs("\n  (notes ", fp);
        fprintlisp(fp, imf->notes);
        fputs("))\n", fp);
    }
    for (a_image *img = imf->images; img != nullptr; img = img->next) {
        bool one = img->width == 1 && img->height == 1;
        bool has_data = img->mono != lispnil || img->mask != lispnil ||
                        img->color != lispnil || img->file != lispnil ||
                        img->mono_bits != nullptr || img->mask_bits != nullptr ||
                        img->color_pixels != nullptr;
        // Derived images are left out because best_image can make them again. Images with no data
        // are skipped as well, except a 1x1 image, whose colour is in its palette or table.
        if (img->derived || (!has_data && !one))
            continue;
        fprintf(fp, "(imf \"%s\"", imf->name);
        fprintf(fp, " ((%d %d", img->width, img->height);
        // Reading a 1x1 image sets the tile flag by itself, so the word is not written for it.
        if (img->tile && !one)
            fputs(" tile", fp);
        if (img->terrain)
            fputs(" terrain", fp);
        if (img->connection)
            fputs(" connection", fp);
        if (img->border)
            fputs(" border", fp);
        if (img->transition)
            fputs(" transition", fp);
        fputc(')', fp);
        if (img->subimage_count > 0) {
            fprintf(fp, " (x %d", img->subimage_count);
            if (img->subimage_dx > 0 || img->subimage_dy > 0)
                fprintf(fp, " %d %d", img->subimage_dx, img->subimage_dy);
            fputc(')', fp);
        }
        if (img->embed_name != nullptr)
            fprintf(fp, " (embed %s)", printed_string(img->embed_name).c_str());
        if (img->embed_x >= 0 && img->embed_y >= 0)
            fprintf(fp, " (embed-at %d %d)", img->embed_x, img->embed_y);
        if (img->embed_w >= 0 && img->embed_h >= 0)
            fprintf(fp, " (embed-size %d %d)", img->embed_w, img->embed_h);
        if (img->notes != lispnil) {
            fputs("\n  (notes ", fp);
            fprintlisp(fp, img->notes);
            fputs(")\n ", fp);
        }
        if (one) {
            // A file clause comes before colour data because the decoded pixels of such an image
            // were cut from the picture; writing the clause keeps that link instead of a copy of
            // the pixels.
            write_one_pixel_color(fp, img);
        } else if (img->file != lispnil) {
            write_file_clause(fp, img->file);
        } else if ((img->color != lispnil || img->color_pixels != nullptr) &&
                   !color_is_mono_copy(img)) {
            fputs("\n  ", fp);
            write_color_data(fp, img);
        }
        if (img->mono != lispnil || img->mono_bits != nullptr) {
            fputs("\n  ", fp);
            write_bitmap(fp, img, "mono", img->mono, img->mono_bits);
        }
        if (img->mask != lispnil || img->mask_bits != nullptr) {
            fputs("\n  ", fp);
            write_bitmap(fp, img, "mask", img->mask, img->mask_bits);
        }
        fputs("))\n", fp);
    }
}
