// An index from a key to the records of a list that carry it, kept in the
// list's own order.  Each record is entered with its place in the list (a
// number that grows along the list) and may be entered again under another
// key when its key changes; a record carries one key at a time.  Lookups
// answer the first or the last record of a key in list order that the
// caller's test still accepts, so an entry that went stale is passed over
// rather than answered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

template <typename Key, typename Record, typename Hash = std::hash<Key>>
class ordered_key_index {
  public:
    void clear()
    {
        std::unordered_map<Key, std::map<uint64_t, Record *>, Hash>().swap(by_key_);
        std::unordered_map<const Record *, std::pair<Key, uint64_t>>().swap(of_record_);
    }

    bool empty() const { return of_record_.empty(); }

    // Enters the record under the key at its place in the list, replacing
    // what it was entered under before.
    void put(Record *record, const Key &key, uint64_t place)
    {
        remove(record);
        by_key_[key][place] = record;
        of_record_.emplace(record, std::make_pair(key, place));
    }

    // The place the record was entered at; false when it was not entered.
    bool place_of(const Record *record, uint64_t *place) const
    {
        auto it = of_record_.find(record);
        if (it == of_record_.end())
            return false;
        *place = it->second.second;
        return true;
    }

    void remove(const Record *record)
    {
        auto it = of_record_.find(record);
        if (it == of_record_.end())
            return;
        auto bucket = by_key_.find(it->second.first);
        if (bucket != by_key_.end()) {
            bucket->second.erase(it->second.second);
            if (bucket->second.empty())
                by_key_.erase(bucket);
        }
        of_record_.erase(it);
    }

    // The earliest record of the key in list order that valid accepts.
    template <typename Valid>
    Record *first(const Key &key, Valid valid) const
    {
        auto bucket = by_key_.find(key);
        if (bucket == by_key_.end())
            return nullptr;
        for (auto &[place, record] : bucket->second)
            if (valid(record))
                return record;
        return nullptr;
    }

    // The latest record of the key in list order that valid accepts.
    template <typename Valid>
    Record *last(const Key &key, Valid valid) const
    {
        auto bucket = by_key_.find(key);
        if (bucket == by_key_.end())
            return nullptr;
        for (auto it = bucket->second.rbegin(); it != bucket->second.rend(); ++it)
            if (valid(it->second))
                return it->second;
        return nullptr;
    }

  private:
    std::unordered_map<Key, std::map<uint64_t, Record *>, Hash> by_key_;
    std::unordered_map<const Record *, std::pair<Key, uint64_t>> of_record_;
};
