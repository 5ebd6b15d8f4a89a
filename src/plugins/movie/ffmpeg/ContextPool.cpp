/*
 * Limits the codec threads held by cached decoder contexts. A Reservation acquires its stream's
 * entry, which may evict older contexts, and releases it at the end of its life, which records the
 * track's context as the most recently used. The map, the list and the thread total change
 * together under one mutex.
 */
#include "FFmpeg/ContextPool.h"

#include "FFmpegHeaders.h"
#include "MovieFFMpegReader.h"

#include <iostream>

namespace ZolMovie {

using namespace FFmpeg;

ContextPool* globalContextPool = nullptr;

ContextPool::Reservation::Reservation(MovieFFMpegReader* reader, int streamIndex)
    : m_reader(reader), m_streamIndex(streamIndex)
{
    if (ContextPool* pool = globalContextPool)
    {
        pool->acquire(reader, streamIndex);
        m_pooled = true;
    }
}

ContextPool::Reservation::~Reservation()
{
    // m_pooled keeps a reservation made while there was no pool from releasing an entry it did not
    // acquire.
    if (ContextPool* pool = globalContextPool)
        if (m_pooled) pool->release(m_reader, m_streamIndex);
}

void ContextPool::flushContext(MovieFFMpegReader* reader, int streamIndex)
{
    if (ContextPool* pool = globalContextPool) pool->flush(reader, streamIndex);
}

// Leaves threadTotal alone: the caller subtracts the entry's threads, and must hold the mutex.
void ContextPool::unlink(Entry* entry)
{
    lru.erase(entry->lruPosition);
    entry->inLru = false;
}

void ContextPool::acquire(MovieFFMpegReader* reader, int streamIndex)
{
    boost::mutex::scoped_lock lock(mutex);
    // The list stores pointers to map entries; they stay valid because std::map does not move its
    // nodes.
    Entry* entry = &entries[Key(reader, streamIndex)];
    entry->reader = reader;
    entry->streamIndex = streamIndex;
    entry->reserved = true;
    if (entry->inLru) lru.splice(lru.begin(), lru, entry->lruPosition);

    // With a limit of 8 and two cached contexts of 4 threads, the total of 8 already evicts the
    // oldest and leaves 4.
    while (threadTotal >= threadLimit && !lru.empty())
    {
        Entry* oldest = lru.back();
        unlink(oldest);
        if (oldest->reserved)
        {
            std::cout << "ERROR: Attempted to reuse reserved context! (" << oldest->reader->filename() << ")"
                      << std::endl;
            // The context stays open but uncounted; its release finds inLru false and adds the
            // threads again.
            if (oldest->codecContext) threadTotal -= oldest->codecContext->thread_count;
        }
        else if (oldest->codecContext)
        {
            threadTotal -= oldest->codecContext->thread_count;
            oldest->codecContext = nullptr;
            // The track owns the context: letting go of it frees it.
            if (oldest->videoTrack) oldest->videoTrack->codecContext.reset();
            if (oldest->audioTrack) oldest->audioTrack->codecContext.reset();
        }
    }
}

void ContextPool::release(MovieFFMpegReader* reader, int streamIndex)
{
    boost::mutex::scoped_lock lock(mutex);
    const auto found = entries.find(Key(reader, streamIndex));
    if (found == entries.end()) return;
    Entry* entry = &found->second;
    entry->reserved = false;

    // The pool learns of a context only here: take the one the track holds now.
    if (!entry->codecContext)
    {
        entry->videoTrack = nullptr;
        entry->audioTrack = nullptr;
        entry->reader->trackFromStreamIndex(entry->streamIndex, entry->videoTrack, entry->audioTrack);
        if (entry->videoTrack)
            entry->codecContext = entry->videoTrack->codecContext.get();
        else if (entry->audioTrack)
            entry->codecContext = entry->audioTrack->codecContext.get();
        if (!entry->codecContext)
        {
            if (entry->inLru) unlink(entry);
            return;
        }
    }
    // An entry already at the front is in place and counted. Otherwise only one new to the list
    // adds its threads, so repeated releases don't count it twice.
    if (entry->inLru && lru.front() == entry) return;
    if (entry->inLru)
        lru.erase(entry->lruPosition);
    else
        threadTotal += entry->codecContext->thread_count;
    lru.push_front(entry);
    entry->lruPosition = lru.begin();
    entry->inLru = true;
}

void ContextPool::flush(MovieFFMpegReader* reader, int streamIndex)
{
    boost::mutex::scoped_lock lock(mutex);
    auto found = entries.find(Key(reader, streamIndex));
    if (found == entries.end()) return;
    Entry& entry = found->second;
    if (entry.inLru)
    {
        // Unlink before the erase below, or the list would keep a pointer to a destroyed entry.
        unlink(&entry);
        if (entry.codecContext) threadTotal -= entry.codecContext->thread_count;
    }
    entries.erase(found);
}

} // namespace ZolMovie
