// Type tables: rows, block pointers, allocation.  Everything per table comes
// from the rows of tables.def; what differs by kind of index (bad-index
// reports, closing a kind) is asked of the kind's descriptor.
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

static_assert(std::size(tabledefns) == NUMTABLES + 1);

int table_index_error(int kind1, int i, int kind2, int j, int dflt)
{
    if (i < 0 || i >= numtypes_from_index_type(kind1))
        typekind(kind1).bad_index(i);
    if (j < 0 || j >= numtypes_from_index_type(kind2))
        typekind(kind2).bad_index(j);
    return dflt;
}

void allocate_table(int n, int reset)
{
    if (n < 0 || n >= NUMTABLES) {
        run_warning("Bad table index %d", n);
        return;
    }
    const tabledefn &row = tabledefns[n];
    assert(row.table != nullptr);
    // A reset table gets a new block, sized by the types there are now (more
    // may have been defined since the old one was made); the old one goes.
    if (reset) {
        free(*row.table);
        *row.table = nullptr;
    }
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
    // Data sized by the counts now exists: both kinds are closed.
    typekind(row.index1).close();
    typekind(row.index2).close();
}

void reset_tables()
{
    for (const tabledefn *row = tabledefns; row->name != nullptr; ++row) {
        free(*row->table);
        *row->table = nullptr;
    }
}
