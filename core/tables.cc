// Type tables: rows, block pointers, allocation.
#include "core/tables.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "core/util.h"

#define DEF_TABLE(key, acc, block, r, c, valtype, dflt, lo, hi, doc) int16_t *block;
#include "core/tables.def"
#undef DEF_TABLE

#define DEF_TABLE(key, acc, block, r, c, valtype, dflt, lo, hi, doc) \
    {key, acc, doc, &block, dflt, lo, hi, TABLE_KIND_##r, TABLE_KIND_##c, valtype},
const tabledefn tabledefns[] = {
#include "core/tables.def"
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
};
#undef DEF_TABLE

static_assert(std::size(tabledefns) == 266 + 1);

static void report_bad_index(int kind, int i)
{
    switch (kind) {
    case 0:
        utype_error(i);
        break;
    case 1:
        mtype_error(i);
        break;
    case 2:
        ttype_error(i);
        break;
    default:
        atype_error(i);
        break;
    }
}

int table_index_error(int kind1, int i, int kind2, int j, int dflt)
{
    if (i < 0 || i >= numtypes_from_index_type(kind1))
        report_bad_index(kind1, i);
    if (j < 0 || j >= numtypes_from_index_type(kind2))
        report_bad_index(kind2, j);
    return dflt;
}

// Closes an index type once data sized by its count exists.
static void close_index_type(int kind)
{
    switch (kind) {
    case 0:
        disallow_more_unit_types();
        break;
    case 1:
        canaddmtype = 0;
        break;
    case 2:
        disallow_more_terrain_types();
        break;
    default:
        canaddatype = 0;
        break;
    }
}

void allocate_table(int n, int reset)
{
    if (n < 0 || n >= static_cast<int>(std::size(tabledefns)) - 1) {
        run_warning("Bad table index %d", n);
        return;
    }
    const tabledefn &row = tabledefns[n];
    assert(row.table != nullptr);
    // A dropped block is not released: the memory lives for the run.
    if (reset)
        *row.table = nullptr;
    if (*row.table != nullptr)
        return;
    int rows = numtypes_from_index_type(row.index1);
    if (rows == 0) {
        run_warning("Can't allocate the %s table, no %s types defined", row.name,
                    index_type_name(row.index1));
        return;
    }
    int cols = numtypes_from_index_type(row.index2);
    if (cols == 0) {
        run_warning("Can't allocate the %s table, no %s types defined", row.name,
                    index_type_name(row.index2));
        return;
    }
    size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    int16_t *block = static_cast<int16_t *>(xmalloc(cells * sizeof(int16_t)));
    if (row.dflt != 0) {
        for (size_t k = 0; k < cells; ++k)
            block[k] = row.dflt;
    }
    *row.table = block;
    close_index_type(row.index1);
    close_index_type(row.index2);
}

void reset_tables()
{
    for (const tabledefn *row = tabledefns; row->name != nullptr; ++row) {
        free(*row->table);
        *row->table = nullptr;
    }
}
