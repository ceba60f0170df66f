// Type tables: two-dimensional tables of 16-bit values indexed by two type
// indices.  A table costs no memory until it is allocated; until then every
// cell reads the table's default.  The first argument of an accessor always
// indexes the row kind, the second the column kind.
#ifndef PELKO_CORE_TABLES_H
#define PELKO_CORE_TABLES_H

#include <cstdint>

#include "core/types.h"

// Number of tables, one per row of tables.def.
constexpr int NUMTABLES = 0
#define DEF_TABLE(key, acc, block, r, c, valtype, dflt, lo, hi, doc) +1
#include "core/tables.def"
#undef DEF_TABLE
    ;

// One table row.  index1 and index2 are the index types of the rows and the
// columns (0 unit, 1 material, 2 terrain, 3 advance); valtype is 1 for a
// table of dice values, else 0.
struct tabledefn {
    const char *name;
    int (*getter)(int, int);
    const char *doc;
    int16_t **table;
    int16_t dflt;
    int16_t lo, hi;
    uint8_t index1, index2;
    uint8_t valtype;
};

// The tables in their fixed order, ended by a row whose name is null.  A
// table is identified by its row index.
extern const tabledefn tabledefns[NUMTABLES + 1];

// Makes sure table n has a block.  With reset not 0 the current values are
// dropped first and every cell is back at the default.  Allocating closes the
// row kind and then the column kind.
void allocate_table(int n, int reset);
// Every table without its block, as at process start; the blocks are freed.
void reset_tables();

// Reports the bad ones of a cell's two indices and answers dflt.
int table_index_error(int kind1, int i, int kind2, int j, int dflt);

// Per table: the block pointer (null until allocated), a constant holding the
// default, and the accessor.  Cell (i, j) lies at i * count(column kind) + j.
#define TABLE_KIND_u UNIT_KIND
#define TABLE_KIND_m MATERIAL_KIND
#define TABLE_KIND_t TERRAIN_KIND
#define TABLE_KIND_a ADVANCE_KIND
#define DEF_TABLE(key, acc, block, r, c, valtype, dflt, lo, hi, doc)                 \
    extern int16_t *block;                                                           \
    inline constexpr int16_t const##block = dflt;                                    \
    inline int acc(int i, int j)                                                     \
    {                                                                                \
        if (i < 0 || i >= num##r##types || j < 0 || j >= num##c##types)              \
            return table_index_error(TABLE_KIND_##r, i, TABLE_KIND_##c, j, const##block); \
        if (block == nullptr)                                                        \
            return const##block;                                                     \
        return block[i * num##c##types + j];                                         \
    }
#include "core/tables.def"
#undef DEF_TABLE

#endif
