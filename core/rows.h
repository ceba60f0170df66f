// Name lookup for the static tables of rows (keywords, properties, type
// tables, globals, actions, tasks, goals, plans).  Every table ends in a row
// without a name and a row's index is its position, so one helper serves all
// of them: it indexes the names once and answers the position of the first
// row of a name, as a search of the rows in order would.
#ifndef PELKO_CORE_ROWS_H
#define PELKO_CORE_ROWS_H

#include <string_view>
#include <unordered_map>

// The name of a row: its name field, or the text itself for a table of texts.
template <typename Row>
const char *row_name(const Row &row)
{
    return row.name;
}
inline const char *row_name(const char *const &row) { return row; }

// The number of rows before the ending one.
template <typename Row>
constexpr int count_rows(const Row *rows)
{
    int n = 0;
    while (row_name(rows[n]) != nullptr)
        ++n;
    return n;
}

// Positions of the rows of one table by name; the first row of a name wins.
class row_index {
  public:
    template <typename Row>
    explicit row_index(const Row *rows)
    {
        for (int i = 0; row_name(rows[i]) != nullptr; ++i)
            positions_.emplace(row_name(rows[i]), i);
    }

    // The position of the row named name, or absent.
    int find(const char *name, int absent) const
    {
        if (name == nullptr)
            return absent;
        auto found = positions_.find(std::string_view(name));
        return found == positions_.end() ? absent : found->second;
    }

  private:
    std::unordered_map<std::string_view, int> positions_;
};

// The position of the row named name in rows, or absent.  The index is made
// on the first lookup of each table.
template <const auto *Rows>
int find_row(const char *name, int absent = -1)
{
    static const row_index index(Rows);
    return index.find(name, absent);
}

#endif
