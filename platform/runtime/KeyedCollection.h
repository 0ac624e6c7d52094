#pragma once
// KeyedCollection: the collection of the platform. Members keep insertion
// order, positions count from 1, keys are optional and compare without regard
// to letter case. A missing position raises 9, a missing key 5, a duplicate
// key 457, as callers expect.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform {

namespace detail {
// Hash and equality of keys without regard to ASCII letter case, agreeing
// with ILess and IEquals. The index was an ordered map: a load of 20,000
// customers spent more on case-insensitive comparisons of their long common
// prefixes than on anything else it does per member; nothing reads the index
// in order (the members keep their own order).
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : s) {
      h ^= static_cast<unsigned char>(AsciiLower(c));
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return IEquals(a, b); }
};
}  // namespace detail

template <class T>
class KeyedCollection {
 public:
  struct Entry {
    std::string key;  // empty for an unkeyed member
    T value;
  };

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

  // Adds at the end, or before the member at position `before` (1-based).
  void Add(T value, std::string_view key = {}, std::optional<std::size_t> before = std::nullopt) {
    std::string k(key);
    if (!k.empty() && index_.count(k)) vb::RaiseVb(vb::kKeyAlreadyExists);
    std::size_t pos = items_.size();
    if (before) {
      if (*before < 1 || *before > items_.size()) vb::RaiseVb(vb::kSubscriptOutOfRange);
      pos = *before - 1;
    }
    items_.insert(items_.begin() + pos, Entry{k, std::move(value)});
    Reindex(pos);
  }

  // Adds at the end unless the key is held (then false, nothing changes):
  // one look-up of the key, for loads of many members.
  bool TryAdd(T value, std::string_view key) {
    if (key.empty()) {
      items_.push_back(Entry{std::string(), std::move(value)});
      return true;
    }
    auto [it, made] = index_.try_emplace(std::string(key), items_.size());
    if (!made) return false;
    items_.push_back(Entry{it->first, std::move(value)});
    return true;
  }

  T& Item(std::size_t position) {
    if (position < 1 || position > items_.size()) vb::RaiseVb(vb::kSubscriptOutOfRange);
    return items_[position - 1].value;
  }
  const T& Item(std::size_t position) const {
    return const_cast<KeyedCollection*>(this)->Item(position);
  }
  T& Item(std::string_view key) {
    auto it = index_.find(key);
    if (key.empty() || it == index_.end()) vb::RaiseVb(vb::kInvalidProcedureCall);
    return items_[it->second].value;
  }
  const T& Item(std::string_view key) const { return const_cast<KeyedCollection*>(this)->Item(key); }

  bool Exists(std::string_view key) const { return !key.empty() && index_.count(key) != 0; }
  // Position (1-based) of a key, 0 when absent.
  std::size_t PositionOf(std::string_view key) const {
    auto it = index_.find(key);
    return (key.empty() || it == index_.end()) ? 0 : it->second + 1;
  }
  T* Find(std::string_view key) {
    auto it = index_.find(key);
    return (key.empty() || it == index_.end()) ? nullptr : &items_[it->second].value;
  }
  const std::string& KeyAt(std::size_t position) const {
    if (position < 1 || position > items_.size()) vb::RaiseVb(vb::kSubscriptOutOfRange);
    return items_[position - 1].key;
  }

  void Remove(std::size_t position) {
    if (position < 1 || position > items_.size()) vb::RaiseVb(vb::kSubscriptOutOfRange);
    if (!items_[position - 1].key.empty()) index_.erase(items_[position - 1].key);
    items_.erase(items_.begin() + (position - 1));
    Reindex(position - 1);
  }
  void Remove(std::string_view key) {
    std::size_t pos = PositionOf(key);
    if (!pos) vb::RaiseVb(vb::kInvalidProcedureCall);
    Remove(pos);
  }
  // Gives the member at `position` a new key where it stands (an empty key
  // leaves it unkeyed); no other member moves. A key another member holds
  // raises 457 and changes nothing.
  void Rekey(std::size_t position, std::string_view key) {
    if (position < 1 || position > items_.size()) vb::RaiseVb(vb::kSubscriptOutOfRange);
    Entry& e = items_[position - 1];
    if (ILess{}(e.key, key) == false && ILess{}(key, e.key) == false) {
      e.key = std::string(key);
      if (!e.key.empty()) index_[e.key] = position - 1;
      return;
    }
    if (!key.empty() && index_.count(key)) vb::RaiseVb(vb::kKeyAlreadyExists);
    if (!e.key.empty()) index_.erase(e.key);
    e.key = std::string(key);
    if (!e.key.empty()) index_[e.key] = position - 1;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }

  // Range-for over the members themselves.
  struct Iter {
    typename std::vector<Entry>::iterator it;
    T& operator*() const { return it->value; }
    T* operator->() const { return &it->value; }
    Iter& operator++() { ++it; return *this; }
    bool operator!=(const Iter& o) const { return it != o.it; }
    bool operator==(const Iter& o) const { return it == o.it; }
  };
  struct CIter {
    typename std::vector<Entry>::const_iterator it;
    const T& operator*() const { return it->value; }
    const T* operator->() const { return &it->value; }
    CIter& operator++() { ++it; return *this; }
    bool operator!=(const CIter& o) const { return it != o.it; }
    bool operator==(const CIter& o) const { return it == o.it; }
  };
  Iter begin() { return Iter{items_.begin()}; }
  Iter end() { return Iter{items_.end()}; }
  CIter begin() const { return CIter{items_.begin()}; }
  CIter end() const { return CIter{items_.end()}; }
  const std::vector<Entry>& Entries() const { return items_; }

 private:
  void Reindex(std::size_t from) {
    for (std::size_t i = from; i < items_.size(); ++i)
      if (!items_[i].key.empty()) index_[items_[i].key] = i;
  }
  std::vector<Entry> items_;
  std::unordered_map<std::string, std::size_t, detail::KeyHash, detail::KeyEqual> index_;
};

}  // namespace platform
