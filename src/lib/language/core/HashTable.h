#ifndef QZ_CORE_HASHTABLE_H
#define QZ_CORE_HASHTABLE_H

#include "exec/Collector.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace Qz {

// The next bucket count of the prime ladder above n; 0 past the last one.
unsigned long nextPrime(unsigned long n);

struct StringTraits
{
    // Over every byte (zero bytes included), each taken as a signed 8-bit value.
    static unsigned long hash(const char* text, size_t length);
    static unsigned long hash(const std::string& text) { return hash(text.data(), text.size()); }
};

// Chained hash table whose bucket count climbs the prime ladder. Entries and
// bucket arrays live on the collected heap. Traits supplies
// `hash(key)` and `equal(value, key)` for every key type the table is probed with.
template <typename T, typename Traits>
class HashTable
{
  public:
    struct Entry
    {
        T value;
        Entry* next;
    };

    HashTable() : m_count(0), m_size(unsigned(nextPrime(0))), m_buckets(newBuckets(m_size)) {}

    // Unlinks every entry and drops the bucket array.
    ~HashTable()
    {
        for (unsigned i = 0; i < m_size; ++i)
        {
            for (Entry* e = m_buckets[i]; e;)
            {
                Entry* next = e->next;
                e->value.~T();
                GC_FREE(e);
                e = next;
            }
        }
        GC_FREE(m_buckets);
    }

    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // The entry holding a value equal to `value`, or a new one holding it.
    Entry* add(const T& value)
    {
        unsigned long h = Traits::hash(value);
        if (Entry* e = probe(value, h)) return e;
        return insert(value, h);
    }

    template <typename Key>
    Entry* find(const Key& key) const
    {
        return probe(key, Traits::hash(key));
    }

    // Drops the entry holding a value equal to the key; false when there is none.
    template <typename Key>
    bool remove(const Key& key)
    {
        for (Entry** at = &m_buckets[Traits::hash(key) % m_size]; *at; at = &(*at)->next)
            if (Traits::equal((*at)->value, key))
            {
                Entry* e = *at;
                *at = e->next;
                e->value.~T();
                GC_FREE(e);
                --m_count;
                return true;
            }
        return false;
    }

    unsigned count() const { return m_count; }
    unsigned size() const { return m_size; }
    Entry* bucket(unsigned i) const { return m_buckets[i]; }

  protected:
    template <typename Key>
    Entry* probe(const Key& key, unsigned long h) const
    {
        for (Entry* e = m_buckets[h % m_size]; e; e = e->next)
            if (Traits::equal(e->value, key)) return e;
        return nullptr;
    }

    // Inserts a value known to be absent, growing the table first when it is full.
    Entry* insert(const T& value, unsigned long h)
    {
        if (m_count++ >= m_size) grow();
        Entry* e = static_cast<Entry*>(GC_MALLOC(sizeof(Entry)));
        if (!e) throw std::bad_alloc();
        new (&e->value) T(value);
        Entry*& head = m_buckets[h % m_size];
        e->next = head;
        head = e;
        return e;
    }

  private:
    static Entry** newBuckets(unsigned n)
    {
        auto buckets = static_cast<Entry**>(GC_MALLOC(n * sizeof(Entry*)));
        if (!buckets) throw std::bad_alloc();
        return buckets;
    }

    void grow()
    {
        unsigned size = unsigned(nextPrime(m_size));
        Entry** buckets = newBuckets(size);
        for (unsigned i = 0; i < m_size; ++i)
        {
            for (Entry* e = m_buckets[i]; e;)
            {
                Entry* next = e->next;
                Entry*& head = buckets[Traits::hash(e->value) % size];
                e->next = head;
                head = e;
                e = next;
            }
        }
        // The old array is left to the collector.
        m_buckets = buckets;
        m_size = size;
    }

    uint32_t m_count;
    uint32_t m_size;
    Entry** m_buckets;
};

} // namespace Qz

#endif
